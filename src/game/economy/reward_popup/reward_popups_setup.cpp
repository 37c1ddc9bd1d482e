/*
 * Binds the names written in the prefabs to members of the reward popups and the chest, and sets
 * the folder each popup's prefab is loaded from. InstallRewardPopups does both, passing the prefab
 * library's registry to RegisterRewardPopupComponents. In the bindings a Reference fills a handle,
 * a Field parses an attribute's text and an Action gives a method a name.
 */
#include "game/economy/reward_popup/reward_popups_setup.h"

#include "foundation/utility/text.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/reward_popup/reward_video_popup.h"
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "host/animation/animator_component.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

// The quoted names have to match the prefabs' text exactly. A C++ member can be renamed freely,
// but a changed string needs the same change in each prefab that uses it.
void RegisterRewardPopupComponents(host::prefab::Registry& registry) {
    using host::Node;
    using host::prefab::Attribute;
    using host::render::UiImage;
    using host::text::Label;
    // RewardPopup tests titleImage, gridContainer and rewardDrawerHolder before use, so a prefab
    // may leave these out.
    ui::AddPopupType<RewardPopup>(registry, RewardPopup::kName)
        .Reference<UiImage>("titleImage", &RewardPopup::titleImage)
        .Reference<Label>("titleText", &RewardPopup::titleText)
        .Reference<Label>("titleGradientText", &RewardPopup::titleGradientText)
        .Reference<Node>("claimButton", &RewardPopup::claimButton)
        .Reference<host::controls::GridLayout>("gridContainer", &RewardPopup::gridContainer)
        .Reference<RewardDrawerHolder>("rewardDrawerHolder", &RewardPopup::rewardDrawerHolder)
        .Action("OnClickClaim", [](RewardPopup& p) { p.OnClickClaim(); });
    // A plain component, not a popup type, since it sits inside a popup. parentPopupHandler has no
    // name here, so a chest built from a prefab looks for its popup among its parents unless code
    // sets the handle. Curtain taps need no action either: Start connects them.
    registry.Add<RewardChest>("RewardChest")
        .Reference<RewardDrawerHolder>("rewardHolder", &RewardChest::rewardHolder)
        .Reference<Node>("rewardObject", &RewardChest::rewardObject)
        .Reference<Node>("claimButton", &RewardChest::claimButton)
        .Reference<host::controls::Button>("clickableCurtain", &RewardChest::clickableCurtain)
        .Reference<Node>("tapHint", &RewardChest::tapHint)
        .Reference<host::animation::AnimatorComponent>("animator", &RewardChest::animator)
        .Action("OnClickClaim", [](RewardChest& c) { c.OnClickClaim(); });
    ui::AddPopupType<RewardChestPopup>(registry, RewardChestPopup::kName)
        .Reference<RewardChest>("chest", &RewardChestPopup::chest)
        .Field("chestImages",
               [](RewardChestPopup& p, const Attribute& a) {
                   // Found once the whole prefab exists, as the popup enters.
                   p.chestImagePaths = foundation::SplitList(a.Text(), ',');
               })
        .Field("chestSprites", [](RewardChestPopup& p, const Attribute& a) {
            // Matched to chestImages by position, so both lists need the same order: the second
            // sprite named goes on the second image path. Entries beyond the shorter list are
            // ignored when painting.
            p.chestSprites = foundation::SplitList(a.Text(), ',');
        });
    ui::AddPopupType<VideoShowFailRewardPopup>(registry, VideoShowFailRewardPopup::kName)
        .Reference<RewardDrawer>("drawer", &VideoShowFailRewardPopup::drawer)
        .Action("OnClickOk", [](VideoShowFailRewardPopup& p) { p.OnClickOk(); });
    // `days` is bound as a single node. DrawMarks goes through its children in order and looks up
    // "Received" and "Amount" by name, so their order and names in the prefab matter.
    ui::AddPopupType<RewardVideoPopup>(registry, RewardVideoPopup::kName)
        .Reference<Node>("videoButton", &RewardVideoPopup::videoButton)
        .Reference<Label>("videoButtonText", &RewardVideoPopup::videoButtonText)
        .Reference<Gauge>("gauge", &RewardVideoPopup::gauge)
        .Reference<Node>("days", &RewardVideoPopup::days)
        .Reference<Label>("timerText", &RewardVideoPopup::timerText)
        .Action("OnClickWatch", [](RewardVideoPopup& p) { p.OnClickWatch(); })
        .Action("OnClickQuit", [](RewardVideoPopup& p) { p.OnClickQuit(); });
}

void InstallRewardPopups(host::App& app) {
    RegisterRewardPopupComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The key is the kName given to AddPopupType above, so a new popup needs an entry in both
    // places. RewardChest has none here because it is not opened by name.
    ui::SetPopupPrefabFolder(RewardPopup::kName, "reward_popup");
    ui::SetPopupPrefabFolder(RewardChestPopup::kName, "reward_popup");
    ui::SetPopupPrefabFolder(VideoShowFailRewardPopup::kName, "reward_popup");
    ui::SetPopupPrefabFolder(RewardVideoPopup::kName, "reward_popup");
}

}  // namespace game
