#pragma once
// "DailySpinTutorialPopup": on the home tab, points at the daily spin's button once the wheel has
// been announced; its tap opens the wheel as usual, and the tutorial closes as the wheel opens.
// With no button it closes at once. Seen once, it is not offered again.

#include <string>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace game {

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

void RegisterDailySpinTutorial(host::prefab::Registry& registry);

}  // namespace game
