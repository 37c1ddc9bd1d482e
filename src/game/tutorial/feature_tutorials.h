#pragma once
// The feature tutorials of the collect-block week and of teams. The main page's tutorial chain
// opens each by its class name once its feature is open and it is not done yet; each closes itself
// on its last tap.
//
// - "CollectBlockTutorialPopup": on the home tab, points at the week's banner; its tap marks the
//   tutorial done (stored "collect_block_tutorial_clear" = 1) and opens the event as usual. With
//   no banner to point at, it marks itself done and closes, so it is not offered again.
// - "WinStreakTutorialPopup": on the home tab, points at the win-streak button; its tap marks the
//   tutorial done and opens the streak's popup as usual. With no button it marks itself done too.
// - "DailySpinTutorialPopup": on the home tab, points at the daily spin's button once the wheel
//   has been announced; its tap opens the wheel as usual, and the tutorial closes as the wheel
//   opens. With no button it closes at once. Seen once, it is not offered again.
// - "TeamTutorialPopup": points at the Team tab's button, then, inside the tab, at the join
//   button. Teams are not in the game yet, so the chain never opens it.

#include <string>

#include "game/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace host::render {
class SpriteRenderer;
}

namespace game {

class CollectBlockBannerButton;

class CollectBlockTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "CollectBlockTutorialPopup";
    static constexpr const char* kClearKey = "collect_block_tutorial_clear";
    static constexpr float kPanelY = -300;

    host::Handle<host::Node> maskRoot;
    // The week's banner on the home tab; it sets itself here when it starts.
    static inline host::Handle<CollectBlockBannerButton> collectBlockButton;

    // Done only when the stored flag holds 1.
    static bool IsClear();
    static void SetIsClear(bool clear);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickButton();

  private:
    void Step1();
};

class WinStreakButton;

class WinStreakTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "WinStreakTutorialPopup";
    static constexpr float kPanelY = -300;

    host::Handle<host::Node> maskRoot;
    // The side bar's win-streak button; it sets itself here when it starts.
    static inline host::Handle<WinStreakButton> winStreakButton;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickButton();

  private:
    void Step1();
};

class DailySpinButton;

class DailySpinTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "DailySpinTutorialPopup";
    static constexpr float kPanelY = -300;

    // The side bar's daily spin button; it sets itself here when it starts.
    static inline host::Handle<DailySpinButton> dailySpinButton;

    // Never shown, and the wheel is open and can be spun today.
    static bool NeedShow();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;

  private:
    void Step1();
    host::Task<> OnClickButton();
};

class TutorialButtonAssignor;

class TeamTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "TeamTutorialPopup";
    static constexpr const char* kClearKey = "team_tutorial_clear";
    static constexpr double kTabComeInSeconds = 0.7;
    static constexpr float kJoinHandDrop = 0.353f;  // world units below the join marker

    host::Handle<host::render::SpriteRenderer> maskRoot;  // the join button moves under it
    // The markers of the Team tab's button and of the join button inside the tab.
    static inline host::Handle<TutorialButtonAssignor> teamTab;
    static inline host::Handle<TutorialButtonAssignor> joinButton;

    static bool IsClear();
    static void SetIsClear(bool clear);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickTeamTab();
    void OnClickJoinButton();

  private:
    void Step1();
    host::Task<> Step2();
    // A target that is not there: the tutorial counts as done and closes.
    void GiveUp(const char* target);
};

void RegisterFeatureTutorials(host::prefab::Registry& registry);

}  // namespace game
