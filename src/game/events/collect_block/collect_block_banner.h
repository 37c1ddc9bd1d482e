#pragma once
// The collect-block event on the main page: a banner with the week's colour, the current step's
// gauge, rewards and countdown. Back from a won level it turns the level's blocks into progress:
// the count shows in a large icon over a dimmed page and flies into the banner, then the gauge
// runs one lap per step the gain completed (the holder changing to each next step's rewards),
// and the steps' rewards, granted before any of it plays, follow in their popups.
//
// The locks the banner takes are held by the routine's own guards, so a banner that goes while
// it animates gives the screen back.

#include <vector>

#include "game/economy/reward_view/event_gain_handler.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/quest_button.h"
#include "game/seams/side_bar_icon.h"

namespace game {

class CollectBlockRewardHolder : public host::Component {
  public:
    host::Handle<RewardDrawer> rewardDrawer;
    host::Handle<host::Node> chest;
    host::Handle<host::controls::Button> button;
    host::Handle<host::render::UiImage> emptyGraphic;   // a hit area that follows the button
    host::Handle<host::render::ParticleSystem> effect;  // optional
    host::Handle<RewardPreviewer> previewer;
    host::Handle<RewardPreviewer> customPreviwer;

    void Draw(const RewardList& rewards);
    host::Task<> ChangeAnimationAsync(RewardList rewards);
    void OnClick();

  protected:
    void Start() override;

  private:
    host::Handle<RewardPreviewer> currentPreviwer_;
    host::Subscription click_;
};

// Shows the box behind the period of a double-score reward.
class CollectBlockRewardDrawer : public RewardDrawer {
  public:
    host::Handle<host::Node> textBackground;
    void DrawReward(const RewardInfo& info) override;
};

// The double-score reward's preview: its bubble is laid out in the scene.
class CollectBlockCustomPreviwer : public RewardPreviewer {
  public:
    void Setup(const RewardList&) override {}
};

// The "x2" badge that pops up and jumps onto a gain in a double-score game; pooled.
class CollectBlockDoubleScoreEffector : public host::Component {
  public:
    static constexpr const char* kPoolName = "CollectBlockDoubleScoreEffector";
    host::Handle<host::render::ParticleSystem> particle;

    // A copy under `parent`, or null when the pool has none.
    static CollectBlockDoubleScoreEffector* Create(host::Node& parent);
    // Grows, jumps to its parent's origin, calls `onCompleteJump`, sparkles and goes back to the
    // pool half a second later.
    host::Task<> Show(std::function<void()> onCompleteJump = {});
};

// The week's colour on any image.
class CollectBlockTargetSpriteHandler : public host::Component {
  public:
    host::Handle<host::render::UiImage> icon;

  protected:
    void OnEnable() override;
    void Start() override { OnEnable(); }
};

class CollectBlockBannerButton : public SideBarIcon, public IEventView, public IEventGainHandler {
  public:
    static constexpr const char* kRewardPopup = "CollectBlockRewardPopup";
    static constexpr const char* kOpenPopup = "CollectBlockOpenPopup";
    static constexpr const char* kGrantPlace = "collect_block_claim";
    static constexpr float kLapSeconds = 0.7f;

    host::Handle<host::render::UiImage> icon;
    host::Handle<GaugeWithText> gauge;
    host::Handle<CollectBlockRewardHolder> rewardHolder;
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<host::Node> banner;
    host::Handle<host::render::UiImage> gainAnimationRoot;
    host::Handle<host::render::UiImage> gainIcon;
    host::Handle<host::text::Label> gainCount;
    host::Handle<host::render::ParticleSystem> gainEffect;  // optional
    host::Handle<host::controls::Button> button;            // the banner's tap, the tutorial's target

    static CollectBlockManager& Manager() { return CollectBlockManager::Instance(); }
    host::Node* BannerRoot() const { return banner.Get(); }
    host::controls::Button* ClickButton() const { return button.Get(); }

    bool CanShow() const override { return Manager().CanShow(); }
    void Redraw() override;
    void OnClick();

    // The steps from `currentIndex` on that `progress + progressInGame` reaches.
    static std::vector<const CollectBlockRewardInfo*> GetAchieveds(int currentIndex, int progress,
                                                                   int progressInGame);
    host::Task<> MoveToIcon(int progressInGame);
    host::Task<> ProgressAnimation(int currentIndex, int progress, int progressInGame,
                                   std::vector<int> achievedIndexes);

    // --- what the side bar plays
    bool CanAnimation() override;
    int GetCurrentProgressInGame() override { return Manager().CurrentProgressInGame; }
    int GetCurrentProgress() override { return Manager().GetDisplayProgress(); }
    int GetMaxProgress() override { return Manager().GetDisplayGoalCount(); }
    host::Task<> GainAnimation() override;
    void OnComplete() override {}

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> ShowStepRewards(RewardList rewards);
    bool started_ = false;
};

// The event's side-bar button, where a screen shows the event as a button.
class CollectBlockButton : public QuestButton {
  public:
    CollectEventController& TargetEvent() override { return CollectBlockManager::Instance(); }
    glm::vec3 GainItemOrgScale() const override { return glm::vec3(1); }
    void InitGainIcon(int count, bool isDoubleScore) override;

  protected:
    void BeforeRedraw() override;
    void DrawFinished() override;
    void DrawClaim() override;
    void ShowRelatedPopup() override { StartRoutine(OpenPopupThenPlay(CollectBlockManager::kPopup)); }
};

}  // namespace game
