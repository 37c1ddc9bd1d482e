#pragma once
// The short show at the start of a level in which the selected dragon hands over its ability:
// the ability's icon pops up, flies to its target on the board and the gain is booked there (a
// dragon that adds moves gives the level one more move as the icon reaches the counter). A tap
// on the curtain plays the rest four times faster; the back key does nothing. When the show ends
// the popup closes itself, and only itself.
//
// Opened with {the running controller, the target tile or null} as a std::vector<std::any>.

#include <any>
#include <string>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class UiImage;
}
namespace custom {
class CustomPlayGameController;
}
namespace kestrova {
class Tile;
}

namespace game {

class ReadyRibbonPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ReadyRibbonPopup";
    static constexpr double kSkipTimeScale = 4;

    host::Handle<host::render::UiImage> abilityIcon;
    host::Handle<host::Node> dragonRoot;

    // Whether the dragon feature is open and a dragon is selected.
    static bool CanShow();

    std::string ClassName() const override { return kName; }
    bool IsSkipable() const noexcept { return isSkipable_; }

    // The popup keeps its own canvas's sorting.
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnEscape() override {}
    // A tap anywhere, on the dragon too, speeds the rest of the show up while the dragon is on
    // screen.
    bool PanelHoldsTaps() const override { return false; }
    void OnClickCurtain() override;

    host::Task<> DragonAppearAsync(host::Ref<custom::CustomPlayGameController> controller,
                                   host::Lease<kestrova::Tile> tile);

  protected:
    void OnDisable() override;

  private:
    host::Task<> Run(ui::HandlerParam param);
    void GainAbilityAnimation(custom::CustomPlayGameController& controller, kestrova::Tile* tile);
    bool isSkipable_ = false;
    host::Sequence appear_, fly_;
};

}  // namespace game
