#pragma once
// Where the player meets the race outside its progress screen:
// - `VardaRaceButton`, the side bar's race icon: hidden, the join count-down and "-" (joinable),
//   or the race count-down and the rank (racing); "OPEN" on the finished background while a
//   reward waits. Back from levels it plays the gain and says a short line (overtaken, in the
//   lead, close to the finish) once nothing covers the page, for 3 s in sight. A tap opens the
//   enter screen or the progress screen.
// - "VardaRaceEnterPopup" (a Parameter of the race data and the place it was opened from): the
//   season has started, a new race can start, or the season has ended. Start joins and hands on
//   to the searching and progress popups; a race already running (or a reward waiting) hands on
//   at once.
// - `VardaRacePopupBanner`, a panel other screens carry: an invitation with Start, the group as a
//   row of small racers before the goal line, or a finished or over panel; it redraws from every
//   race fetch while it is enabled.

#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "game/competitive/competitive_view.h"
#include "game/competitive/race_rules.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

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
namespace ui {
class TimerHolder;
}

namespace game {

class VardaRaceGainHandler;

class VardaRaceButton : public SideBarIcon, public CompetitiveView, public IEventGainHandler {
  public:
    static constexpr const char* kNormalBackground = "btn_mainicon_race_bg";
    static constexpr const char* kOpenBackground = "btn_mainicon_bg02";
    static constexpr const char* kOvertakenText = "Someone overtook you!";
    static constexpr const char* kLeadText = "You took the lead!";
    static constexpr const char* kSpeedUpText = "Speed up!\nFinish soon!";
    static constexpr const char* kCloseText = "Just a little more!\nThe finish is close!";
    static constexpr const char* kOfflineText = "You need an Internet\n connection to join the race";
    // How long the line stays up in the player's sight.
    static constexpr double kTalkSeconds = 3.0;

    host::Handle<host::render::UiImage> background;
    host::Handle<host::text::Label> rankTMP;
    host::Handle<ui::TimerHolder> timer;
    host::Handle<host::Node> talkbox;
    host::Handle<host::text::Label> talkboxText;
    host::Handle<host::Node> animatorNormal;
    host::Handle<host::Node> animatorDash;
    host::Handle<host::Node> animatorWarning;
    host::Handle<host::Node> iconRoot;  // what shows and hides with the icon
    host::Handle<host::controls::Button> button;

    bool CanShow() const override;
    void Redraw() override;
    void SetData(host::Ref<VardaRaceData> data);

    bool CanAnimation() override;
    int GetCurrentProgressInGame() override;
    int GetCurrentProgress() override;
    int GetMaxProgress() override;
    host::Task<> GainAnimation() override;
    void OnComplete() override;

    void OnClickBanner();
    void ClearDraw();
    void SetEventIcon(const host::Handle<host::Node>& icon);
    void ShowEventIcon(const host::Handle<host::Node>& icon);
    // The line the bubble says after a gain, empty for none.
    static std::string TalkLine(bool finished, int prevRank, int rank, int score);
    void SetTalkbox(int rank, int score);
    void CheckOpen(const VardaRaceData& data);

  protected:
    void Start() override;
    // A page that leaves ends the icon's routines, so a line it was saying goes down with them.
    void OnDisable() override;
    void OnDestroy() override;

  private:
    host::Task<> Fetch(host::CancellationToken token);
    host::Task<> ClickBannerAsync();
    host::Task<> AfterGain();
    host::Task<> ShowTalkbox(std::string line);
    void ShowIcon(bool shown);

    host::CancellationSource cts_;
    host::Ref<VardaRaceData> raceData_;
    host::Ref<VardaRaceItemData> myItemData_;
    host::Handle<VardaRaceGainHandler> gainHandler_;
    host::Subscription redraw_;
    host::Subscription clicked_;
    int linesSaid_ = 0;  // the bubble is the latest line's: only it takes the bubble down
};

class VardaRaceEnterPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VardaRaceEnterPopup";
    struct Parameter {
        host::Ref<VardaRaceData> vardaRaceData;
        std::string where;
    };

    static constexpr const char* FirstStartDescription1 = "The Ririv Uvez has started!";
    static constexpr const char* FirstStartDescription2 =
        "Clear {0} levels before other\nmagicians to get amazing rewards!";
    static constexpr const char* RestartDescription1_1 = "Congratulations!";
    static constexpr const char* RestartDescription1_2 = "Cheer up!";
    static constexpr const char* RestartDescription2 = "You can start a new Ririv Uvez!";
    static constexpr const char* CloseRaceDescription1 = "The Ririv Uvez has ended!";
    static constexpr const char* CloseRaceDescription2 = "See you at the next season!";
    static constexpr const char* StartButton = "Start";
    static constexpr const char* CloseButton = "Continue";
    static constexpr const char* JoinFailText = "You need an internet connection\nto join the race! ";

    enum class Mode { None, Open, Restart, Close };

    host::Handle<ui::TimerHolder> timer;
    host::Handle<host::Node> imageOpen;
    host::Handle<host::Node> imageRestart;
    host::Handle<host::Node> imageClose;
    host::Handle<host::render::UiImage> imageRestartImage;
    host::Handle<host::text::Label> descriptionTMP1;
    host::Handle<host::text::Label> descriptionTMP2;
    host::Handle<host::Node> buffering;
    host::Handle<host::controls::Button> confirmButton;
    host::Handle<host::text::Label> confirmButtonTMP;
    host::Handle<host::controls::Button> quitButton;
    host::Handle<host::animation::AnimatorComponent> openAnimator;
    host::Handle<host::animation::AnimatorComponent> flagAnimator;
    host::Handle<host::controls::Button> howToPlayButton;

    // The restart picture of a finishing rank.
    static std::string RestartImageName(int finishedRank);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    bool CanEscape() const override;

    void SetData(const host::Ref<VardaRaceData>& data);
    void ShowOpen();
    void ShowRestart();
    void ShowClose();
    void ShowConnecting(bool connecting);
    void OnClickStartButton();
    void OnClickQuit();
    void OnClickInfo();
    Mode ShownMode() const noexcept { return mode_; }
    bool Interactable() const noexcept { return !connecting_; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void SetupUI(const host::Handle<host::Node>& image);
    void SetConfirm(const char* label, void (VardaRaceEnterPopup::*action)());
    host::Task<> Join(host::CancellationToken token);
    host::Task<> ShowCloseAsync(host::CancellationToken token);
    host::Task<> RedrawAfterLeaving();

    host::CancellationSource cts_;
    std::string where_;
    bool connecting_ = false;
    Mode mode_ = Mode::None;
    host::Subscription confirm_;
    host::Subscriptions buttons_;
};

class VardaRacePopupBannerInfo : public host::Component {
  public:
    host::Handle<host::text::Label> textTMP;
    host::Handle<host::controls::Button> button;
    host::Handle<host::Node> buffering;

    void SetButtonAction(std::function<void()> action);
    void SetText(const std::string& text);
    void ShowConnecting(bool connecting);

  protected:
    void Start() override { ShowConnecting(false); }

  private:
    host::Subscription clicked_;
};

class VardaRacePopupBannerUser : public host::Component {
  public:
    static constexpr const char* ScoreFormat = "{0}/{1}";
    host::Handle<host::text::Label> nameText;
    host::Handle<host::text::Label> scoreText;
    host::Handle<host::Node> me;
    host::Handle<host::Node> meCharacter;
    host::Handle<host::Node> other;
    host::Handle<host::Node> otherCharacter;
    glm::vec4 brown{104 / 255.0f, 83 / 255.0f, 70 / 255.0f, 1};
    glm::vec4 green{3 / 255.0f, 74 / 255.0f, 63 / 255.0f, 1};

    void SetName(const std::string& name);
    void SetScore(int score, int maxScore);
    void SetTheme(bool isMyData);
};

class VardaRacePopupBannerProgress : public host::Component {
  public:
    std::vector<host::Handle<VardaRacePopupBannerUser>> bannerUserList;
    host::Handle<host::Node> goalLine;

    void SetData(const std::optional<LeaderboardData>& leaderboard);

  private:
    float rank1UserPosX_ = 0;
    float rank2UserPosX_ = 0;
    float goalLinePosX_ = 0;
    bool updated_ = false;
};

class VardaRacePopupBanner : public host::Component {
  public:
    static constexpr const char* StartDescription = "Ririv Uvez awaits you!";

    host::Handle<VardaRacePopupBannerInfo> raceStart;
    host::Handle<VardaRacePopupBannerProgress> raceProgress;
    host::Handle<host::Node> raceFinish;
    host::Handle<host::Node> raceOver;
    host::Handle<host::Node> bg;
    host::Handle<host::Node> titleBg;
    host::Handle<host::Node> root;
    std::string where;

    void SetData(host::Ref<VardaRaceData> data);
    void ShowStart();
    void ShowProgress(const std::optional<LeaderboardData>& leaderboard);
    void ShowFinish();
    void ShowOver();
    void HideAll();
    void ShowBannerTween();
    void OnClickStart();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> Fetch(host::CancellationToken token);
    host::Task<> Join(host::CancellationToken token);

    host::CancellationSource cts_;
    host::Subscription called_;
};

}  // namespace game
