#pragma once
// The race's smaller screens and the pieces its layouts carry:
// - "VardaRaceRewardChestPopup" (a Parameter of rank and rewards): the rank's chest opens on a
//   tap and shows the rewards; its leaving flies them to the counters. The rewards were paid
//   with the race's paid mark before it opened (VardaRaceManager::PayReward), so closing it by
//   any way, or the app stopping meanwhile, neither loses nor repeats them.
// - "VardaRaceSearchingPopup": shown while a new group fills; it closes itself after 2 s.
// - "HowToPlayRacePopup": the race's rules in three pictures, from the enter and progress popups'
//   info buttons.
// - "VardaRaceRewardPopup" (the race data): a chest of the server's reward items for the rank,
//   and a Claim that confirms the race. The race's own flow pays through the chest popup; this
//   one grants nothing.
// - `VardaRaceGainHandler`: the race button's "+N" badge, the icon's punch and the rank text.
// - `VardaRaceButtonTweener` (press shrink), `VardaRaceCustomScaleAnimation` (a popup's curtain
//   and scale), `VardaRaceRotate` (a steady turn) and `VardaRaceTimer` (a count-down text in days,
//   or in hours, minutes and seconds).

#include <map>
#include <string>
#include <vector>

#include "game/competitive/race_rules.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/cancellation.h"
#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_animation.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class RewardChest;

class VardaRaceRewardChestPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VardaRaceRewardChestPopup";
    struct Parameter {
        int rank = 0;
        RewardList rewardInfos;
    };

    std::vector<host::Handle<RewardChest>> rewardChests;  // ranks 1, 2 and 3

    // Chest 1 for rank 1, chest 2 for rank 2, chest 3 for any other rank.
    static int ChestIndexOf(int rank);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    bool CanEscape() const override { return false; }
    void OnEscape() override {}
    void OnClickCurtain() override {}

  private:
    host::Task<> OpenChest(host::Handle<RewardChest> chest, RewardList rewards);
    RewardList rewardInfos_;
};

// The race explained; its finish picture tells the goal of the season the player last saw.
class HowToPlayRacePopup : public BaseHowToPlayPopup {
  public:
    static constexpr const char* kName = "HowToPlayRacePopup";
    static constexpr const char* GoalText =
        "Clear {0} levels before the other four magicians reach the finish.";

    host::Handle<host::text::Label> goalText;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
};

class VardaRaceSearchingPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VardaRaceSearchingPopup";
    static constexpr double kShowSeconds = 2;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    bool CanEscape() const override { return false; }
    void OnEscape() override {}
    void OnClickCurtain() override {}

  private:
    host::Task<> CloseLater();
};

class VardaRaceGainHandler : public EventGainHandler {
  public:
    host::Handle<host::text::Label> rank;
    host::Handle<host::Node> raceIcon;

    void IconAnimation() override;
    host::Task<> GainWithAnimation() override;
};

class VardaRaceRewardPopupItemDrawer : public host::Component {
  public:
    host::Handle<host::render::UiImage> rewardImage;
    host::Handle<host::text::Label> rewardCount;
    void DrawReward(const std::string& rewardId, int count);
};

class VardaRaceRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VardaRaceRewardPopup";
    static constexpr const char* DescriptionText = "Congratulations!\nYou finished {0} in the race!";

    std::vector<host::Handle<VardaRaceRewardPopupItemDrawer>> rewardDrawers;
    host::Handle<host::Node> rewardObject;
    host::Handle<host::controls::Button> claimButton;
    host::Handle<host::text::Label> descriptionTMP;
    host::Handle<host::controls::Button> clickableCurtain;
    host::Handle<host::animation::AnimatorComponent> chestAnimator;

    std::string ClassName() const override { return kName; }
    void OnDidEnter(const ui::HandlerParam& param) override;
    void SetData(const VardaRaceData& data);
    void OnClickChestCurtain();
    void OnClickClaim();
    const std::map<std::string, int>& RewardDictionary() const noexcept { return rewardDictionary_; }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> AnimateChestOn(std::map<std::string, int> rewards);
    host::Task<> AnimateChestOpen();
    host::Task<> Claim();
    void SetCurtainInteractable(bool interactable);

    std::map<std::string, int> rewardDictionary_;
    std::vector<glm::vec3> originRewardItemPositions_;
    host::Subscriptions buttons_;
};

class VardaRaceButtonTweener : public host::Component {
  public:
    float scaleDownRatio = 0.94f;
    float duration = 0.01f;

    void ButtonDown();
    void ButtonUp();

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    void TweenButton();
    std::string TweenId() const;
    glm::vec3 onUpScale_{1};
    glm::vec3 onDownScale_{1};
    glm::vec3 tweenTargetScale_{1};
    bool internalTweenInProgress_ = false;
    host::Subscriptions pointer_;
};

class VardaRaceCustomScaleAnimation : public host::Component, public ui::IPopupAnimation {
  public:
    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::Node> root;
    float inCurtainAlpha = 0.75f;
    float inCurtainDuration = 0.2f;
    float inAfterCurtainDelay = 0;
    glm::vec3 inStartScale{0.98f};
    float inDuration = 0.25f;
    float inAmplitude = 10;
    float outCurtainDuration = 0;
    float outBeforeCurtainDelay = 0;
    float outDuration = 0;
    float outAmplitude = 1;

    host::Task<> AnimationIn() override;
    host::Task<> AnimationOut() override;

  private:
    host::Task<> PlayFadeAnim(bool inAnim);
};

class VardaRaceRotate : public host::Component {
  public:
    glm::vec3 speed{0};  // degrees per second about the node's own axes

  protected:
    void Update() override;
};

class VardaRaceTimer : public host::Component {
  public:
    host::Handle<host::text::Label> timerTMP;
    std::string finishText = "Finished";
    host::Signal<> OnTimerFinished;

    void SetFinishTime(host::DateTime finish) { finishDateTime_ = finish; }
    void SetRemainTime(host::TimeSpan remain);
    void SetFinishText(std::string text) { finishText = std::move(text); }
    void UpdateTimerText();
    // "3 Days", "1 Day", else "05:07:09".
    static std::string TimeFormatFunc(host::TimeSpan span);

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    host::DateTime finishDateTime_ = host::DateTime::UtcNow();
    host::TimeSpan cachedTimeSpan_;
    double sinceUpdate_ = 0;
};

}  // namespace game
