/*
 * Connects the attribute and action names used by the play popups' prefabs to C++ members and
 * handlers. RegisterPopups covers the popups themselves and RegisterParts the components that sit
 * on them; both write into the registry they are given. InstallPlayPopups runs that registration
 * first and then sets what lives outside the registry: the heart store hook, the prefab folder of
 * each popup and the pooled effects. The names are plain strings, so renaming one here means
 * renaming it in the prefabs as well.
 */
#include "game/play/popups/play_popups_setup.h"

#include "foundation/scene/object_pools.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/popups/add_moves.h"
#include "game/play/popups/booster_mask_handler.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/missions_holder.h"
#include "game/play/popups/play_buttons_holder.h"
#include "game/play/popups/ready_popup.h"
#include "game/play/popups/ready_ribbon_popup.h"
#include "game/play/settings/play_mask_handler.h"
#include "game/play/settings/setting_play_scene.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/theme/title_holder.h"

namespace game {
namespace {

using host::prefab::Attribute;
using host::prefab::Registry;

// Handed to SetPopupPrefabFolder for the popups alone. The pooled effects at the end of
// InstallPlayPopups spell out their whole path, so moving the folder means changing those strings
// too.
constexpr const char* kPrefabFolder = "popups/play";

// A list of components taken from the children of the named node, in child order.
template <class C, class T>
auto ChildrenOf(std::vector<host::Handle<T>> C::* member) {
    // The member pointer is captured by value, so the returned setter stays valid after ChildrenOf
    // has returned. C and T are both deduced from it: &FailInfoHolder::failInfos gives
    // FailInfoHolder and FailInfoBase.
    return [member](C& component, const Attribute& attribute) {
        // The node callback holds a handle rather than the reference, so it can test whether the
        // component is still there at the time it runs. It captures nothing from the attribute.
        host::Handle<C> self(&component);
        attribute.BindNode([self, member](host::Node& parent) {
            if (!self) return;
            auto& list = (*self).*member;
            // Filling starts from an empty list, so running the callback again replaces the
            // entries instead of doubling them.
            list.clear();
            for (const auto& child : parent.Children()) {
                // A list of nodes takes each direct child as it is. A list of components takes the
                // children that have a T and skips the rest without leaving a gap, so list
                // positions can differ from child positions: if the first of three children has no
                // T, list[0] is the second child. Deeper descendants are not walked.
                if constexpr (std::is_same_v<T, host::Node>) {
                    list.emplace_back(child.Get());
                } else if (T* found = child->GetComponent<T>()) {
                    list.emplace_back(found);
                }
            }
        });
    };
}

// Puts the pools of these popups under one shared third argument, so the calls below differ just
// in the item name and the prefab path.
void RegisterPrefabPool(const std::string& item, const std::string& prefab) {
    foundation::Pool::RegisterPrefabPool(item, prefab, "PlayPopups");
}

// The level's title and the frame images that take the level's theme.
template <class C>
void TitledFrame(Registry::Builder<C>& type) {
    // C must have these five members, its own or inherited; FailPopup, for one, declares none of
    // them itself. The word template is required after the dot because the builder's type depends
    // on C, and without it the angle bracket would be read as a comparison.
    type.template Reference<ui::TitleHolder>("titleHolder", &C::titleHolder)
        .template Reference<host::render::UiImage>("popupBG", &C::popupBG)
        .template Reference<host::render::UiImage>("popupInnerBG01", &C::popupInnerBG01)
        .template Reference<host::render::UiImage>("popupInnerBG02", &C::popupInnerBG02)
        .template Reference<host::render::UiImage>("closeButton", &C::closeButton);
}

// Each popup here is added under a literal name, while InstallPlayPopups uses the class's kName
// for the prefab folder. The two spellings have to agree, as "FailPopup" does in both places. A
// new popup whose prefab lies in the same folder needs an entry in both functions.
void RegisterPopups(Registry& registry) {
    {
        // The builder is kept in a local because TitledFrame takes it by non-const reference. The
        // braces let every such popup call its builder type.
        auto type = ui::AddPopupType<ReadyPopup>(registry, "ReadyPopup");
        // No play action is bound on the popup: the play tap belongs to PlayButtonsHolder, which
        // RegisterParts registers with its own OnClickPlay.
        type.Reference<MissionsHolder>("missionsHolder", &ReadyPopup::missionsHolder)
            .Reference<PlayButtonsHolder>("playButtonsHolder", &ReadyPopup::playButtonsHolder)
            .Reference<host::Node>("goTutorial", &ReadyPopup::goTutorial)
            .Reference<BoosterHolder>("boosterHolder", &ReadyPopup::boosterHolder)
            .Reference<host::Node>("popupBadgeA", &ReadyPopup::popupBadgeA)
            .Reference<host::render::UiImage>("popupBadge", &ReadyPopup::popupBadge)
            .Reference<host::text::Label>("popupBadgeTitleText", &ReadyPopup::popupBadgeTitleText)
            .Reference<host::text::Label>("popupBadgeDescText", &ReadyPopup::popupBadgeDescText)
            .Reference<host::text::Label>("popupBadgeDescAText", &ReadyPopup::popupBadgeDescAText)
            .Reference<host::Node>("dragonBadge", &ReadyPopup::dragonBadge)
            .Reference<host::render::UiImage>("dragonThumbImage", &ReadyPopup::dragonThumbImage)
            .Reference<host::render::UiImage>("dragonAbilityImage", &ReadyPopup::dragonAbilityImage)
            .Reference<host::text::Label>("dragonAbilityText", &ReadyPopup::dragonAbilityText)
            .Action("OnClickQuit", [](ReadyPopup& c) { c.OnClickQuit(); })
            .Action("OnClickTutorialDone", [](ReadyPopup& c) { c.OnClickTutorialDone(); });
        TitledFrame(type);
    }
    {
        auto type = ui::AddPopupType<ClearPopup>(registry, "ClearPopup");
        // quitButton is a node of this popup and separate from closeButton, the image that
        // TitledFrame adds below. Both names can appear on the same popup.
        type.Reference<host::animation::AnimatorComponent>("starAnimator", &ClearPopup::starAnimator)
            .Reference<host::text::Label>("scoreText", &ClearPopup::scoreText)
            .Reference<host::text::Label>("bonusCoinCount", &ClearPopup::bonusCoinCount)
            .Reference<host::Node>("magicPower", &ClearPopup::magicPower)
            .Reference<host::Node>("collectBlockRoot", &ClearPopup::collectBlockRoot)
            .Reference<host::render::UiImage>("collectBlockImage", &ClearPopup::collectBlockImage)
            .Reference<host::text::Label>("collectBlockCount", &ClearPopup::collectBlockCount)
            .Reference<host::Node>("quitButton", &ClearPopup::quitButton)
            .Reference<host::Node>("raceBanner", &ClearPopup::raceBanner)
            .Reference<host::Node>("nextButton", &ClearPopup::nextButton)
            .Reference<host::Node>("extrasRow", &ClearPopup::extrasRow)
            .Reference<host::render::UiImage>("starBG", &ClearPopup::starBG)
            .Reference<host::render::UiImage>("starGlow", &ClearPopup::starGlow)
            .Action("OnClickNext", [](ClearPopup& c) { c.OnClickNext(); })
            .Action("OnClickQuit", [](ClearPopup& c) { c.OnClickQuit(); });
        TitledFrame(type);
    }
    // No TitledFrame here, so this popup gets no title or themed frame attributes, just its
    // animator.
    ui::AddPopupType<LevelCompletePopup>(registry, "LevelCompletePopup")
        .Reference<host::animation::AnimatorComponent>("characterAnimator",
                                                       &LevelCompletePopup::characterAnimator);
    {
        auto type = ui::AddPopupType<ContinuePopup>(registry, "ContinuePopup");
        // The names do not tell the types apart: continue1stButtonRoot and
        // multipleContinueButtonRoot are nodes, but continue1stPlayButtonRoot and
        // continue1stVideoButtonRoot are images. Each Reference type has to match the member's
        // handle.
        type.Reference<host::Node>("missionFailHolder", &ContinuePopup::missionFailHolder)
            .Reference<MissionsHolder>("missionsHolder", &ContinuePopup::missionsHolder)
            .Reference<FailInfoHolder>("failInfoHolder", &ContinuePopup::failInfoHolder)
            .Reference<host::text::Label>("playOnMultiplePriceText", &ContinuePopup::playOnMultiplePriceText)
            .Reference<host::text::Label>("playOnFirstPriceText", &ContinuePopup::playOnFirstPriceText)
            .Reference<host::text::Label>("addMovesDescriptionText", &ContinuePopup::addMovesDescriptionText)
            .Reference<host::Node>("continue1stButtonRoot", &ContinuePopup::continue1stButtonRoot)
            .Reference<host::Node>("multipleContinueButtonRoot", &ContinuePopup::multipleContinueButtonRoot)
            .Reference<host::Node>("bonus1", &ContinuePopup::bonus1)
            .Reference<host::Node>("bonus2", &ContinuePopup::bonus2)
            .Reference<host::Node>("bonus3", &ContinuePopup::bonus3)
            .Reference<host::Node>("bonus4", &ContinuePopup::bonus4)
            .Reference<host::render::UiImage>("continue1stPlayButtonRoot",
                                              &ContinuePopup::continue1stPlayButtonRoot)
            .Reference<host::render::UiImage>("continue1stVideoButtonRoot",
                                              &ContinuePopup::continue1stVideoButtonRoot)
            .Reference<host::Node>("watchAdButtonOn", &ContinuePopup::watchAdButtonOn)
            .Reference<host::Node>("watchAdButtonOff", &ContinuePopup::watchAdButtonOff)
            .Action("OnClickPlayOn", [](ContinuePopup& c) { c.OnClickPlayOn(); })
            .Action("OnClickPlayOnVideo", [](ContinuePopup& c) { c.OnClickPlayOnVideo(); })
            .Action("OnClickQuit", [](ContinuePopup& c) { c.OnClickQuit(); });
        TitledFrame(type);
    }
    // Binds no action of its own. continueAddMovesBadge points at an AddMovesBadgeHandler, a
    // component with its own entry in RegisterParts.
    ui::AddPopupType<ContinueWatchADRewardPopup>(registry, "ContinueWatchADRewardPopup")
        .Reference<host::Node>("item0", &ContinueWatchADRewardPopup::item0)
        .Reference<host::Node>("item1", &ContinueWatchADRewardPopup::item1)
        .Reference<host::Node>("item2", &ContinueWatchADRewardPopup::item2)
        .Reference<host::Node>("mergedItem", &ContinueWatchADRewardPopup::mergedItem)
        .Reference<AddMovesBadgeHandler>("continueAddMovesBadge",
                                         &ContinueWatchADRewardPopup::continueAddMovesBadge);
    // A list cannot go through Reference, which binds one handle, so items is set by ChildrenOf
    // from the children of the node the attribute names.
    ui::AddPopupType<ContinueWatchADPopup>(registry, "ContinueWatchADPopup")
        .Field("items", ChildrenOf(&ContinueWatchADPopup::items))
        .Action("OnClickWatchAd", [](ContinueWatchADPopup& c) { c.OnClickWatchAd(); });
    {
        auto type = ui::AddPopupType<FailPopup>(registry, "FailPopup");
        // OnClickQuit is the single action on the popup, the way out without playing. Trying again
        // goes through PlayButtonsHolder::OnClickPlay, which finds this popup among its parents
        // and closes it by name with goToLevel true.
        type.Reference<MissionsHolder>("missionsHolder", &FailPopup::missionsHolder)
            .Reference<PlayButtonsHolder>("playButtonsHolder", &FailPopup::playButtonsHolder)
            .Reference<BoosterHolder>("boosterHolder", &FailPopup::boosterHolder)
            .Reference<host::Node>("defaultItem", &FailPopup::defaultItem)
            .Reference<host::Node>("popupRoot", &FailPopup::popupRoot)
            .Reference<host::Node>("raceBanner", &FailPopup::raceBanner)
            .Action("OnClickQuit", [](FailPopup& c) { c.OnClickQuit(); });
        TitledFrame(type);
    }
    ui::AddPopupType<ReadyRibbonPopup>(registry, "ReadyRibbonPopup")
        .Reference<host::render::UiImage>("abilityIcon", &ReadyRibbonPopup::abilityIcon)
        .Reference<host::Node>("dragonRoot", &ReadyRibbonPopup::dragonRoot);
}

// These components are added with registry.Add rather than ui::AddPopupType, as they sit on a
// popup or in the play scene and are not opened as popups. It runs after RegisterPopups, whose
// bindings already mention several of these types.
void RegisterParts(Registry& registry) {
    // missionsParent is the one that matters for the list: without it UpdateMissions returns at
    // once and MissionViewCount gives 0.
    registry.Add<MissionsHolder>("MissionsHolder")
        .Reference<host::render::UiImage>("missionHolderBG", &MissionsHolder::missionHolderBG)
        .Reference<host::Node>("missionsParent", &MissionsHolder::missionsParent);
    // OnClickPlay does not always close the popup. With the heart system on and no life to use, it
    // opens the heart store instead and leaves the popup open.
    registry.Add<PlayButtonsHolder>("PlayButtonsHolder")
        .Reference<host::render::UiImage>("playButtonImage", &PlayButtonsHolder::playButtonImage)
        .Reference<host::text::Label>("playButtonText", &PlayButtonsHolder::playButtonText)
        .Action("OnClickPlay", [](PlayButtonsHolder& c) { c.OnClickPlay(); });
    // animation is a plain bool, so it is read from the attribute on the spot and needs no node to
    // be bound.
    registry.Add<AddMovesBadgeHandler>("AddMovesBadgeHandler")
        .Reference<host::text::Label>("moveText", &AddMovesBadgeHandler::moveText)
        .Field("animation", [](AddMovesBadgeHandler& c, const Attribute& a) { c.animation = a.Bool(); })
        .Reference<host::Node>("gainEffect", &AddMovesBadgeHandler::gainEffect);
    registry.Add<ContinueWatchADItem>("ContinueWatchADItem")
        .Reference<host::Node>("background", &ContinueWatchADItem::background)
        .Reference<host::Node>("line01", &ContinueWatchADItem::line01)
        .Reference<host::Node>("line02", &ContinueWatchADItem::line02)
        .Reference<host::animation::AnimatorComponent>("animator", &ContinueWatchADItem::animator);
    // The order of the children decides the order in which the fail pages are offered. A child
    // without a FailInfoBase is left out of failInfos and so never becomes a page.
    registry.Add<FailInfoHolder>("FailInfoHolder")
        .Field("failInfos", ChildrenOf(&FailInfoHolder::failInfos))
        .Reference<host::Node>("infoBox", &FailInfoHolder::infoBox)
        .Reference<host::Node>("character", &FailInfoHolder::character);
    registry.Add<HeartFailInfo>("HeartFailInfo")
        .Reference<host::Node>("heartRoot", &HeartFailInfo::heartRoot);
    // The page itself does not touch these three in HasInfo or SetInfo; both go by the page name
    // "Quest" alone, and the features at stake do the filling.
    registry.Add<QuestFailInfo>("QuestFailInfo")
        .Reference<host::render::UiImage>("collectBlockImage", &QuestFailInfo::collectBlockImage)
        .Reference<host::text::Label>("collectBlockCount", &QuestFailInfo::collectBlockCount)
        .Reference<host::render::UiImage>("winStreakImage", &QuestFailInfo::winStreakImage);
    // Nothing to bind, since RaceFailInfo has no handles and works through its page name. It is
    // still added so that a prefab can name the component.
    registry.Add<RaceFailInfo>("RaceFailInfo");
    registry.Add<PlayMaskHandler>("PlayMaskHandler")
        .Action("OnClickMiddleBackground", [](PlayMaskHandler& c) { c.OnClickMiddleBackground(); });
    // The card on the mask that names the armed booster (the main page's widgets).
    registry.Add<BoosterMaskHandler>("BoosterMaskHandler")
        .Reference<host::Node>("boosterRoot", &BoosterMaskHandler::boosterRoot)
        .Reference<host::render::UiImage>("boosterImage", &BoosterMaskHandler::boosterImage)
        .Reference<host::text::Label>("boosterName", &BoosterMaskHandler::boosterName)
        .Reference<host::text::Label>("description", &BoosterMaskHandler::description);
    // This component and SettingPlaySceneMaskHandler point at each other, through
    // settingMaskHandler here and settingRoot there. Each also has a canvas of its own under the
    // same attribute name.
    registry.Add<SettingPlaySceneHandler>("SettingPlaySceneHandler")
        .Reference<host::render::Canvas>("canvas", &SettingPlaySceneHandler::canvas)
        .Reference<host::Node>("buttonRoot", &SettingPlaySceneHandler::buttonRoot)
        .Field("buttons", ChildrenOf(&SettingPlaySceneHandler::buttons))
        .Reference<SettingPlaySceneMaskHandler>("settingMaskHandler",
                                                &SettingPlaySceneHandler::settingMaskHandler)
        .Reference<host::Node>("settingIcon", &SettingPlaySceneHandler::settingIcon)
        .Reference<host::Node>("musicOff", &SettingPlaySceneHandler::musicOff)
        .Reference<host::Node>("soundOff", &SettingPlaySceneHandler::soundOff)
        .Reference<host::Node>("hapticOff", &SettingPlaySceneHandler::hapticOff)
        .Action("OnClickMusic", [](SettingPlaySceneHandler& c) { c.OnClickMusic(); })
        .Action("OnClickSound", [](SettingPlaySceneHandler& c) { c.OnClickSound(); })
        .Action("OnClickHaptic", [](SettingPlaySceneHandler& c) { c.OnClickHaptic(); })
        .Action("OnClickSettingButton", [](SettingPlaySceneHandler& c) { c.OnClickSettingButton(); })
        .Action("OnClickQuit", [](SettingPlaySceneHandler& c) { c.OnClickQuit(); });
    // settingRoot is typed as the SettingPlaySceneHandler component, not as a node, unlike
    // buttonRoot in the entry above.
    registry.Add<SettingPlaySceneMaskHandler>("SettingPlaySceneMaskHandler")
        .Reference<host::render::UiImage>("curtain", &SettingPlaySceneMaskHandler::curtain)
        .Reference<host::render::Canvas>("canvas", &SettingPlaySceneMaskHandler::canvas)
        .Reference<SettingPlaySceneHandler>("settingRoot", &SettingPlaySceneMaskHandler::settingRoot)
        .Action("OnClickMiddleBackground",
                [](SettingPlaySceneMaskHandler& c) { c.OnClickMiddleBackground(); });
}

}  // namespace

// Does the registry half on its own, without the hook, folders and pools. Code that calls just
// this has to set those itself if it means to open the popups by name.
void RegisterPlayPopupComponents(Registry& registry) {
    RegisterPopups(registry);
    RegisterParts(registry);
}

void InstallPlayPopups(Registry& registry) {
    RegisterPlayPopupComponents(registry);
    // A coin continue today takes the heart store's video life away.
    HeartStoreHooks::Instance().continuedWithCoinsToday = &ContinuePopup::DidContinueCoinToday;
    // The braced list is deduced as one element type, so each kName has to be a const char* like
    // FailPopup's; a std::string_view among them would not compile. ContinueWatchADRewardPopup and
    // ReadyRibbonPopup belong here as much as the popups with a frame.
    for (const char* name : {ReadyPopup::kName, ClearPopup::kName, LevelCompletePopup::kName,
                             ContinuePopup::kName, ContinueWatchADPopup::kName,
                             ContinueWatchADRewardPopup::kName, FailPopup::kName, ReadyRibbonPopup::kName})
        ui::SetPopupPrefabFolder(name, kPrefabFolder);
    // The landing of a gained move or piece, under both of the names that ask for it.
    RegisterPrefabPool("AbilityGet", "popups/play/effects/ability_get");
    // Maps to the same prefab path as the entry above, so a change of path has to be made in both.
    RegisterPrefabPool("abilityget", "popups/play/effects/ability_get");
    RegisterPrefabPool("CombineContinueIcon", "popups/play/effects/combine_continue_icon");
}

}  // namespace game
