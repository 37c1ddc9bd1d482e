#pragma once
// The cheat panel's views:
// - CheatView, the "Cheat" tab: one button per cheat of every registered object, rebuilt each
//   time the tab shows.
// - MainPageCheatView, the main page's tab: lives, coins, unlimited lives, a level jump, the
//   account id and the popup-tutorial switch.
// - TimeUtilityCheatView, the clock tab: the client clock, jumps forward by minutes and a reset;
//   the time listeners (the lives' refill) hear of each change.

#include <memory>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::text {
class Label;
}
namespace host::controls {
class Button;
class Dropdown;
class TextField;
class Toggle;
}  // namespace host::controls
namespace host::prefab {
class Registry;
}

namespace devtools {

class CheatPadButton;
class CheatPadInputField;
class CheatPadToggle;

class CheatView : public host::Component {
  public:
    static constexpr const char* kButtonPrefab = "devtools/cheat_pad_button";
    host::Handle<host::Node> cheatParent;
    std::vector<host::Handle<CheatPadButton>> buttons;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class MainPageCheatView : public host::Component {
  public:
    static constexpr const char* kUseSkipPopupTutorialKey = "USE_SKIP_POPUP_TUTORIAL";
    static constexpr int kCoinStep = 10000;
    static constexpr int kInfiniteHeartMinutes = 60;

    host::Handle<host::text::Label> orlim_id;
    host::Handle<host::controls::Toggle> useSkipTutorial;
    host::Handle<host::controls::Button> plusHeart, minusHeart, plusCoin, minusCoin, plusInfiniteHeart,
        minusInfiniteHeart, selectLevel, copyOrlimId;
    host::Handle<host::controls::TextField> levelInputField;
    host::Handle<host::controls::Dropdown> dataSetDropdown, logDropdown;
    host::Handle<host::text::Label> dataSetDisplay;

    // The data sets by postfix in file order, then "Default" (the set the player's share gives).
    static std::vector<std::string> DataSetOptions();
    // Picks option `index` of DataSetOptions and rebuilds the booster data; answers the postfix now.
    static std::string ChooseDataSet(int index);
    static const std::vector<std::string>& LogLevelOptions();
    // False, logged, for a position outside the list.
    static bool ChooseLogLevel(int index);

    static bool UseSkipPopupTutorial();
    static void SetUseSkipPopupTutorial(bool on);

    static void OnClickPlusHeart();
    static void OnClickMinusHeart();
    static void OnClickPlusCoin();
    static void OnClickMinusCoin();
    static void OnClickPlusInfiniteHeart();
    static void OnClickMinusInfiniteHeart();
    // Sets the highest cleared level so that the main page plays level `text` next; only on the
    // main page. False, logged, for text that is no whole number.
    static bool JumpToLevel(const std::string& text);
    void OnClickSelectLevel();
    void OnCopyOrlimIdToClipboard();

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowDataSet();
    host::Subscriptions bound_;
    host::Subscriptions choices_;
};

// Told when the developer clock jumps or goes back to the real time.
class ITimeCheatListener {
  public:
    virtual ~ITimeCheatListener() = default;
    virtual void OnChangeTime() = 0;
    virtual void OnResetTime() = 0;
};

class TimeUtilityCheatView : public host::Component {
  public:
    host::Handle<host::text::Label> dateText;
    host::Handle<host::controls::TextField> jumpMinutesInput;

    // The listeners of the running app, in the order they were added.
    static std::vector<std::shared_ptr<ITimeCheatListener>>& Listeners();
    static void OnClickJumpTime(int minutes);
    void OnClickJumpTimeOnInput();
    static void OnClickReset();
    // "2026-12-29 Tue 18:21:38": the client clock in local time.
    static std::string DateLine();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    static host::Task<> Clock(host::Handle<TimeUtilityCheatView> view);
    host::TaskScope tasks_{"TimeUtilityCheatView"};
};

void RegisterCheatViews(host::prefab::Registry& registry);

}  // namespace devtools
