#pragma once
// The banner over the play scene's dimming that names the in-level booster the player has armed
// and says what it does: it drops in from above the screen while one is armed and goes when it is
// released. It follows the booster bar's selection by itself while it is shown.

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "ui/screen/mask_handler.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class BoosterMaskHandler : public host::Component {
  public:
    static constexpr float kStartY = 270;
    static constexpr float kRestY = -10;
    static constexpr float kSlideSeconds = 0.3f;

    host::Handle<host::Node> boosterRoot;
    host::Handle<host::render::UiImage> boosterImage;
    host::Handle<host::text::Label> boosterName;
    host::Handle<host::text::Label> description;

    // Names `type` and drops the banner in.
    void Setup(ui::BoosterType type);
    void Hide();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Follow();
    host::Subscription selection_;
};

}  // namespace game
