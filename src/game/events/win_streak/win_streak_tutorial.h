#pragma once
// "WinStreakTutorialPopup": on the home tab, points at the win-streak button; its tap marks the
// tutorial done and opens the streak's popup as usual. With no button it marks itself done too.
// The main page's tutorial chain opens it once the streak is open and it is not done yet.

#include <string>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace game {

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

void RegisterWinStreakTutorial(host::prefab::Registry& registry);

}  // namespace game
