#pragma once
// The main page's nest tab: once dragons are open, the list of dragons with the chosen one large
// in its nest, whose light glows while a dragon sits there; before that, what unlocks them.

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "ui/list/tab_swiper.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::text {
class Label;
}

namespace game {

class DragonSelectionTableHandler;
class SelectedDragonDisplayHandler;
class DragonInfo;

class NestTab : public ui::Tab {
  public:
    host::Handle<DragonSelectionTableHandler> dragonTable;
    host::Handle<SelectedDragonDisplayHandler> dragonDisplay;
    host::Handle<host::Node> lockDisplay;
    host::Handle<host::animation::AnimatorComponent> lightAnimator;
    host::Handle<host::text::Label> unlockDescText;

    ui::TabType GetTabType() const override;
    void Initialize(ui::TabSwiper& parent) override;
    void OnWillLoad() override;
    host::Task<bool> OnDidLoad() override;
    void OnDidUnload() override;

    void CallbackOnSelected(const DragonInfo& theSelected);
    void ShowNestLight(bool isOn);
    void ShowNestLightIdle(bool isOn);
    static bool IsDragonUnlockedLevel();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription selected_;
};

}  // namespace game
