#pragma once
// The race screen of a player in a group: five lanes, each racer flying from where the player
// last saw it to where its score puts it now, the season's time left and a line of text. A
// finished race with a reward brings the claim button; the claim plays the ending (the top grows,
// the rank's chest comes up, the player taps it), pays the reward once (VardaRaceManager) and
// hands on to the chest popup; a finished race without reward, or one already paid, is
// confirmed at once.
//
// - "VardaRaceProgressPopup" is opened by name with the race data; it always draws from a fresh
//   fetch, under the screen lock.
// - A lane keeps the score it showed last in stored preferences, by its place (lane 0 is the
//   player's), so a racer starts where it was last seen. Closing the popup stops the flights
//   where they are; the lanes still store their new scores.

#include <optional>
#include <string>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "game/competitive/race_rules.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class CanvasGroup;
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace ui {
class TimerHolder;
}

namespace game {

class RewardPreviewer;

class VardaRaceProgressPopupPlayer : public host::Component {
  public:
    host::Handle<host::text::Label> userNameTMP;
    void SetUserName(const std::string& name);
};

class VardaRaceProgressPopupRacer : public host::Component {
  public:
    host::Handle<host::text::Label> progressTMP;
    host::Handle<host::Node> progressBg;
    host::Handle<host::render::UiImage> rankImage;
    host::Handle<host::animation::AnimatorComponent> car;
    host::Handle<host::render::UiImage> body;  // the racer's picture, the player's own on lane 0

    void SetScore(int score);
    void SetRank(int rank);
    void SetHide();
    void SetHideAnimation();
    void SetRankAnimation(int rank);
    void ScoreAnimation(int startScore, int endScore, float duration);
    void Dash();
    void Idle();
};

class VardaRaceProgressPopupRankButton : public host::Component {
  public:
    static constexpr const char* kPoolName = "VardaRaceProgressPopupRankButton";

    host::Handle<RewardPreviewer> rewardPreviewer;
    host::Handle<host::render::UiImage> rankImage;
    host::Handle<host::animation::AnimatorComponent> animator;

    // The rank's trophy, none outside 1 to 3.
    static std::string RankImageName(int rank);
    VardaRaceProgressPopupRankButton& SetRank(int rank);
    VardaRaceProgressPopupRankButton& SetReward(const RewardList& list);
    void OnClicked();
    host::Task<> GetRewardAnimation();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::CancellationSource cts_;
};

class VardaRaceProgressPopupRewardItem : public host::Component {
  public:
    host::Handle<host::render::UiImage> rewardItemImage;
    host::Handle<host::text::Label> rewardItemCountTMP;
    void SetRewardItem(const host::render::Sprite* sprite, int count);
};

class VardaRaceProgressPopupRaceLine : public host::Component {
  public:
    host::Handle<host::Node> startPosition;
    host::Handle<host::Node> beforeFinishPosition;
    host::Handle<host::Node> afterFinishPosition;
    host::Handle<host::Node> rankButtonPosition;
    host::Handle<VardaRaceProgressPopupPlayer> player;
    host::Handle<VardaRaceProgressPopupRacer> racer;

    // Draws the row (none hides the lane) and flies its racer on from where it was last shown.
    host::Task<> SetData(host::Ref<VardaRaceItemData> row, std::optional<RankingDocument> doc, int index,
                         host::Handle<host::Node> parent);
    // The world x of a score: the start marker at 0, the marker before the finish at goal - 1,
    // beyond the finish from the goal on.
    float RacerX(int score, int maxScore) const;
    void SetRacerStartPosition(int maxScore);
    glm::vec3 GetRacerNextPosition(int score, int maxScore) const;
    host::Task<> MoveNextPositionAsync(host::Ref<VardaRaceItemData> row);

    int LastShownScore() const;
    void SetLastShownScore(int score) const;
    int LineIndex() const noexcept { return lineIndex_; }
    bool HoldsRankButton() const noexcept { return static_cast<bool>(raceRankButton_); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ReleaseRankButton();
    host::Lease<foundation::Recycler> raceRankButton_;
    host::CancellationSource cts_;
    int lineIndex_ = 0;
};

class VardaRaceProgressPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VardaRaceProgressPopup";
    static constexpr const char* DescriptionProgressText =
        "Clear {0} levels before other magicians\nand get amazing rewards!";
    static constexpr const char* DescriptionFinishRewardText =
        "Congratulations!\nGet amazing rewards waiting for you!";
    static constexpr const char* DescriptionFinishNotRewardText =
        "Cheer up! You will win the next race! Try again!";
    static constexpr const char* DescriptionEndNotRewardText = "Cheer up! You will win the next race!";

    host::Handle<ui::TimerHolder> timer;
    host::Handle<host::text::Label> descriptionTMP;
    std::vector<host::Handle<VardaRaceProgressPopupRaceLine>> raceLineList;
    host::Handle<host::render::CanvasGroup> raceArea;
    host::Handle<host::controls::Button> quitButton;
    host::Handle<host::controls::Button> infoButton;
    host::Handle<host::Node> racerHolder;
    host::Handle<host::Node> loadingIndicator;
    host::Handle<host::Node> topBg;
    host::Handle<host::Node> topUi;
    host::Handle<host::Node> bottom;
    host::Handle<host::Node> chest;
    host::Handle<host::Node> tapToOpen;
    host::Handle<host::animation::AnimatorComponent> chestAnimator;
    host::Handle<host::render::ParticleSystem> conffetiParticle;
    host::Handle<host::controls::Button> claimButton;
    host::Handle<host::render::UiImage> claimRank;
    host::Handle<host::render::UiImage> chestImage;
    host::Handle<host::Node> debug;
    float topBgMoveDownDuration = 0.5f;
    float topBgScalUpDuration = 0.5f;
    float topUiDuration = 0.5f;
    float bottomDuration = 0.8f;
    float topBgInterval = 0.3f;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    bool CanEscape() const override;

    host::Task<> SetData(host::Ref<VardaRaceData> data);
    // The player's row first, the others after it in their order.
    static std::vector<host::Ref<platform::varda::VardaItemData>> SortItemList(
        const std::vector<host::Ref<platform::varda::VardaItemData>>& rows);
    void ShowClaimButton(bool animating);
    void OnClickClaim();
    void OnClickOpen() { clickedOpen_ = true; }
    void OnClickInfo();
    void OnClickQuit();
    void OnClickSubmitCheat();
    static bool NeedShowInputNamePopup();
    const host::Ref<VardaRaceData>& RaceData() const noexcept { return raceData_; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    host::Task<> Enter(host::CancellationToken token);
    host::Task<> Claim(host::CancellationToken token);
    host::Task<> ShowEndingAsync(int rank, RewardList rewardInfos, host::CancellationToken token);
    host::Task<> ExpandTopBg(host::CancellationToken token);
    host::Task<> SubmitCheat();
    host::Task<> PlayRaceCompleteSound(double afterSeconds);
    host::Task<> OfferNameAfterLeaving();

    host::CancellationSource cts_;
    host::Ref<VardaRaceData> raceData_;
    bool clickedOpen_ = false;
    host::Subscriptions buttons_;
};

}  // namespace game
