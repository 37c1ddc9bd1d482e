#pragma once
// The collect-block event's popups, all opened by name:
// - "CollectBlockPopup": the week's block, the current step's gauge, rewards and countdown, and
//   the 25 steps as a list (the last step on top); once the track is complete, the claim. The
//   claim grants the last step's reward and records it (or, for a past week, resets the event)
//   in one write before the presentation plays, so a quit at any moment after the tap keeps it.
// - "CollectBlockOpenPopup": the week's announcement; with true, the opening of the final claim.
// - "CollectBlockRewardAllPopup": the final rewards with the dragon.
// - "CollectBlockRewardPopup": the rewards of the steps a gain completed on the main page.

#include "game/economy/reward_view/reward_drawer.h"
#include "game/events/collect_block/collect_block_banner.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class SpriteRenderer;
}
namespace ui {
class TableView;
}

namespace game {

class CollectBlockItem : public host::Component {
  public:
    enum class Status { Locked = 0, Progressing = 1, Completed = 2 };
    static constexpr const char* kPoolName = "CollectBlockItem";

    host::Handle<RewardDrawer> rewardDrawer;
    host::Handle<host::Node> chest;
    host::Handle<host::Node> progressLineTop;
    host::Handle<host::Node> progressLineTopFilled;
    host::Handle<host::Node> progressLineBottom;
    host::Handle<host::Node> progressLineBottomFilled;
    host::Handle<host::render::UiImage> levelBg;
    host::Handle<host::text::Label> levelText;
    host::Handle<host::render::UiImage> progressIcon;
    host::Handle<host::animation::AnimatorComponent> pot;
    host::Handle<host::Node> completed;
    host::Handle<host::Node> locked;

    int index = 0;
    Status status = Status::Locked;

    void Setup(int stepIndex);

  private:
    void SetStatus();
    void DrawProgress();
    void DrawRewardHolder();
};

class CollectBlockPopup : public ui::BasePopupHandler, public IEventView {
  public:
    static constexpr const char* kName = "CollectBlockPopup";
    static constexpr const char* kGrantPlace = "event_glimmerpotion";
    static constexpr float ItemWidth = 600;
    static constexpr float ItemHeight = 160;

    host::Handle<host::render::UiImage> blockImage;
    host::Handle<host::render::UiImage> storyImage;
    host::Handle<host::Node> claimButton;
    host::Handle<host::Node> closeButton;
    host::Handle<CollectBlockRewardHolder> rewardHolder;
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<GaugeWithText> gauge;
    host::Handle<ui::TableView> tableView;
    std::vector<host::Handle<host::render::UiImage>> dimdImages;
    std::vector<host::Handle<host::text::Label>> dimdTexts;

    CollectEventController::Status Status = CollectEventController::Status::NOT_AVAILABLE_LEVEL;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    bool CanEscape() const override;
    void Redraw() override;
    void OnClickClaim();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void DrawNormal();
    void DrawClaim();
    void DrawFinished();
    void InitColor();
    void DimdColor();
    void CustomLog();
    host::Task<> Claim();
    host::Subscription released_;
    bool claiming_ = false;
};

class CollectBlockOpenPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "CollectBlockOpenPopup";
    host::Handle<host::Node> title;
    host::Handle<host::Node> description;
    host::Handle<host::Node> dragonBG;
    host::Handle<host::Node> continueButton;
    host::Handle<host::render::UiImage> dragonBody;
    host::Handle<host::animation::AnimatorComponent> animator;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;

  private:
    host::Task<> PlayClaimOpening();
};

// The dragon's turn in the open popup's animation.
class CollectBlockDragonChangeEventHandler : public host::Component {
  public:
    host::Handle<host::Node> dragonBG;
    host::Handle<host::render::UiImage> dragonBody;
    host::Handle<host::Node> dragonRoot;
    void OnChangeDragon();

  private:
    host::Task<> ChangeDragon();
};

class CollectBlockRewardAllPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "CollectBlockRewardAllPopup";
    host::Handle<host::Node> dragonRoot;
    host::Handle<host::Node> continueButton;
    host::Handle<host::Node> rewardRoot;  // the drawers are its children, in order
    std::vector<host::Handle<RewardDrawer>> rewardDrawers;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;

  private:
    host::Task<> Present(RewardList rewards);
};

class CollectBlockRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "CollectBlockRewardPopup";
    host::Handle<host::Node> rewardRoot;  // the drawers are its children, in order
    std::vector<host::Handle<RewardDrawer>> rewardDrawers;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void DrawRewards(const RewardList& rewards);
    bool CanEscape() const override { return false; }
};

}  // namespace game
