#pragma once
// The reward chest: a chest that comes up with the rewards inside, opens on a tap and closes the
// popup that holds it with the reward list as that popup's result. It shows and never grants: the
// caller grants the list once the popup has closed.
//
// Its animator plays "ready" while it waits, "on" as it comes up (its event "PlayOpenBoxSound"
// gives the jump sound) and "open1", "open2", ... by the number of rewards as the lid flies off;
// more rewards than it has openings for take its largest ("open3" for six).

#include <cstddef>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "foundation/scene/screen_lock.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
struct Sprite;
}  // namespace host::render

namespace game {

class RewardDrawerHolder;

// Plays the opening "open<N>" for `rewards` rewards, or the largest one below it that `animator`
// has; false when it has none.
bool PlayChestOpening(host::animation::AnimatorComponent& animator, std::size_t rewards);

class RewardChest : public host::Component {
  public:
    host::Handle<RewardDrawerHolder> rewardHolder;  // the drawers, inside rewardObject
    host::Handle<host::Node> rewardObject;
    host::Handle<host::Node> claimButton;
    host::Handle<host::controls::Button> clickableCurtain;
    // Tells the player to tap the chest while it waits closed; gone once it opens.
    host::Handle<host::Node> tapHint;
    host::Handle<host::animation::AnimatorComponent> animator;
    // The popup that holds the chest; the first popup above it unless set.
    host::Handle<ui::BasePopupHandler> parentPopupHandler;

    // Ends once the chest has come up with the rewards and takes taps.
    host::Task<> OpenRewardAsync(RewardList rewardInfos);
    // A tap on the chest: opens it, or claims once the claim button shows.
    void OnClickCurtain();
    // Closes the parent popup with the reward list.
    void OnClickClaim();

    const RewardList& Rewards() const noexcept { return rewards_; }
    bool IsOpened() const;

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    host::Task<> Open();
    host::Task<> PlayOpenBoxSound();
    void SetCurtainInteractable(bool interactable);
    ui::BasePopupHandler* ParentPopup();

    RewardList rewards_;
    host::Subscription curtainClicked_;
    bool started_ = false;
};

// A popup that holds only a chest: opened with a RewardList, it closes with that list.
//
//   auto result = co_await ui::PopupManager::Instance().ShowAsync(RewardChestPopup::kName,
//                                                                 ui::HandlerParam(rewards));
//   if (auto* list = std::any_cast<RewardList>(&result)) { grant, then IapRewardPopup::Show }
class RewardChestPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RewardChestPopup";

    host::Handle<RewardChest> chest;
    std::vector<std::string> chestImagePaths;  // below the popup's root
    std::vector<std::string> chestSprites;     // sprite i for image i

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    void OnEscape() override {}
    void OnClickCurtain() override {}

  private:
    host::Task<> Present(RewardList rewards);

    std::vector<host::Handle<host::render::UiImage>> chestImages_;
    foundation::ScreenMultiLock::Guard lock_;
};

// The images at `paths` below `root`, in order; an unset one for a path that names none.
std::vector<host::Handle<host::render::UiImage>> FindImages(host::Node& root,
                                                            const std::vector<std::string>& paths);
// Paints each chest image with the sprite of the same place in `sprites`.
void PaintChest(const std::vector<host::Handle<host::render::UiImage>>& images,
                const std::vector<std::string>& sprites);

}  // namespace game
