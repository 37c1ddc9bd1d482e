#pragma once
// The win streak: each first clear of a level raises it by one, up to 3; a lost level (or leaving
// the app in the middle of one) sets it back to 0. The next level started with a streak brings a
// bag of presents onto the board: one more move, from streak 2 a line piece, at 3 a line piece
// and a bomb. It opens for good once 19 levels are cleared and has no schedule.
//
// Everything is stored, nothing cached: the streak and the values each view last showed, so a
// gain not yet animated waits across runs. Views animate from the value they last showed to the
// streak and then record it as shown.
//
// - WinStreakButton: the left side bar's bag with its gauge of three; its gain fills the gauge
//   and turns the bag into the new one. A tap opens "WinStreakPopup"; its Play leads to the
//   next level's ready popup.
// - WinStreakPopup: the three rewards, the current one lit, the gauge filling to the streak.

#include <optional>
#include <string>
#include <vector>

#include "game/economy/reward_view/event_gain_handler.h"
#include "game/seams/side_bar_icon.h"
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
struct Sprite;
class UiImage;
}  // namespace host::render
namespace kestrova {
class Entity;
}
namespace custom {
struct WinStreakReward;
}
namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

struct UserGlobalData;
class GaugeWithText;
class Gauge;

class WinStreakController {
  public:
    static constexpr int kUnlockLevel = 19;  // the level whose clear opens it
    static constexpr int kMaxWinStreak = 3;
    static constexpr const char* kPopup = "WinStreakPopup";
    static constexpr const char* kTutorialPopup = "WinStreakTutorialPopup";

    enum class SpriteType { BagBottomBack = 0, BagBottomFront = 1, BagTopClosed = 2, BagTopOpened = 3 };

    static bool IsAvailableLevel();
    static bool IsAvailable() { return IsAvailableLevel(); }
    static bool IsAvailableTime() { return true; }
    static bool CanShow() { return IsAvailableLevel(); }
    static int MaxWinStreak() { return kMaxWinStreak; }

    // The stored streak while open, else 0 whatever is stored.
    static int CurrentWinStreak();
    static void SetCurrentWinStreak(int value);  // clamped to 0..3
    static int LastShownWinStreakOnPopup();
    static int LastShownWinStreakOnButton();
    static bool NeedShowUpdateProgressOnPopup() { return LastShownWinStreakOnPopup() < CurrentWinStreak(); }
    static bool NeedShowUpdateButton() { return LastShownWinStreakOnButton() < CurrentWinStreak(); }

    static bool HaveEverSeenTutorial();
    static bool NeedShowTutorial() { return !HaveEverSeenTutorial() && CanShow(); }
    static bool DidShowOpenPopup();
    static bool NeedShowOpenPopup() { return !DidShowOpenPopup() && CanShow(); }
    static bool NeedShowPopupForce() { return CanShow() && NeedShowOpenPopup(); }
    static void OnFinishTutorial();
    static void ResetTutorial();
    static void OnShowOpenPopup();

    // A first clear: +1 up to 3, the views to animate from the old value.
    static void AddWinStreak();
    // A lost level: back to 0; only the popup remembers what was lost.
    static void FailWinStreak();
    static void OnAfterUpdatePopup();
    static void OnAfterShowButton();

    // The presents of the current streak: its special pieces (templates) and one move.
    static custom::WinStreakReward GetCurrentReward();
    static std::vector<host::Ref<kestrova::Entity>> GetBoosterEntitiesByStreakCount(int winStreakCount);

    // The bag badge of a streak value (0..3), else an empty name.
    static std::string BadgeSpriteName(int progress);
    static const host::render::Sprite* GetBadgeSprite(int progress);
    static const host::render::Sprite* GetCurrentBadgeSprite() { return GetBadgeSprite(CurrentWinStreak()); }
    static const host::render::Sprite* GetLastBadgeSprite() {
        return GetBadgeSprite(LastShownWinStreakOnButton());
    }
    // The bag on the board for a streak of 1..3, else an empty name.
    static std::string BagSpriteName(int streak, SpriteType type);

    static void SaveData(UserGlobalData& data);
    static void LoadData(const UserGlobalData& data);
    // Developer mode only.
    static void DebugSetCurrentWinStreak(int value);
};

// The streak's analytics: one "Win_Streak" event each time a first clear counts and each time a
// streak is lost, with the stage (the level and its author), "clear" or "fail", the streak after
// and the streak before.
class WinStreakLogger {
  public:
    static constexpr const char* kEventName = "Win_Streak";

    static void SendClearLog(int before) { SendLog(true, before); }
    static void SendFailLog(int before) { SendLog(false, before); }
    static void SendLog(bool isClear, int before);
    // "000_NORMAL/000_NORMAL/<level>@<author>" of the level in play, else of the highest attempted
    // level, with no author.
    static std::string StageName();
};

class WinStreakGainHandler : public EventGainHandler {
  public:
    host::Handle<host::render::UiImage> iconImage;
    host::Task<> GainWithAnimation() override;
    void InitIcon() override;
    void RedrawIcon() override;
    void InitGague() override;
};

class WinStreakButton : public SideBarIcon, public IEventGainHandler {
  public:
    static constexpr double kGainWaitSeconds = 0.6;

    host::Handle<host::render::UiImage> icon;
    host::Handle<host::controls::Button> button;
    host::Handle<GaugeWithText> gauge;
    host::Handle<WinStreakGainHandler> gainHandler;

    bool CanShow() const override { return WinStreakController::CanShow(); }
    void Redraw() override;
    void OnClick();

    bool CanAnimation() override { return WinStreakController::NeedShowUpdateButton(); }
    int GetCurrentProgressInGame() override { return 1; }
    int GetCurrentProgress() override { return WinStreakController::CurrentWinStreak(); }
    int GetMaxProgress() override { return WinStreakController::kMaxWinStreak; }
    host::Task<> GainAnimation() override;
    void OnComplete() override { WinStreakController::OnAfterShowButton(); }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> OpenPopup();
    host::Subscription click_;
};

class WinStreakPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = WinStreakController::kPopup;
    static constexpr float kGaugeSeconds = 0.5f;

    struct DrawInfo {
        host::Handle<host::Node> background;  // lit behind the current step
        host::Handle<host::render::UiImage> box;
        host::Handle<host::render::UiImage> reward;
        host::Handle<host::animation::AnimatorComponent> arrowAnimator;
    };

    host::Handle<Gauge> gauge;
    host::Handle<host::controls::Button> button;
    host::Handle<host::animation::AnimatorComponent> animator;
    // Its children Step1..Step3, each with Background, Box, Reward and Arrow.
    host::Handle<host::Node> steps;
    std::vector<DrawInfo> drawInfos;  // read from `steps` at the first opening
    std::vector<std::string> boxSpriteNames{"img_event_bag_01", "img_event_bag_02", "img_event_bag_03"};
    std::vector<std::string> rewardSpriteNames{"icon_event_win_01", "icon_event_win_02", "icon_event_win_03"};

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // Play: closes with true.
    void OnClickPlay();

  private:
    void DrawSteps(int streak);
    host::Task<> AnimateGauge(int streak);
};

// The bag of the streak hanging from the home tab's ceiling on a rope. The main page plays it as
// it enters: after a win not yet shown it drops in with the bag it showed last and turns into the
// new one (`Appear`); with a streak at stake and nothing new, it drops in with a word that a lost
// level empties it (`ShowWarning`); else it just drops in. Each glow behind it stands for a streak
// value. A tap opens "WinStreakPopup". It is hidden until the feature is open and its tutorial done.
class WinStreakHangingBadge : public host::Component {
  public:
    static constexpr float RefSizeY = 275;  // the hanging height
    static constexpr float kRaisedHeight = -100;
    static constexpr float kDropSeconds = 0.5f;
    static constexpr float kWarningDropSeconds = 0.4f;
    static constexpr float kBubbleSeconds = 0.25f;
    static constexpr float kChangeSeconds = 0.3f;
    // How long the word stays up before it folds away.
    static constexpr double kBubbleShownSeconds = 3.0;

    host::Handle<host::Node> row;  // its height is the rope's length
    host::Handle<host::render::UiImage> icon;
    host::Handle<host::Node> bubbleRoot;
    host::Handle<host::controls::Button> button;
    host::Handle<host::Node> changeParticle;
    // Its children, one glow per streak value from 1.
    host::Handle<host::Node> flares;

    // Shown while the feature is open and its tutorial done.
    static bool IsDue();
    host::Task<> Appear(bool withUpdateBadge);
    host::Task<> ShowWarning();
    // What the page plays as it enters (see above).
    host::Task<> PlayOnEnter();

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> UpdateBadge();
    host::Task<> Drop(float seconds);
    host::Task<> FoldBubble();
    void ActivateParticle(int zeroBasedIndex);
    void SetBadge(const host::render::Sprite* sprite, float scale);
    host::Subscription click_;
};

// The streak's popup by itself once, from the page's second entry of a run, when its tutorial
// is done; Play leads on to the next level.
class WinStreakOpenCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return WinStreakController::kPopup; }
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

void RegisterWinStreakComponents(host::prefab::Registry& registry);
// The streak's views and popup, and the rules' streak source.
void InstallWinStreak(host::App& app);

}  // namespace game
