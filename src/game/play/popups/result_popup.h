#pragma once
// A popup at a level's end that closes with a result for the play page: the clear, continue and
// fail popups. Each shows the level's title in a frame dressed in the level's theme, and the
// back key and the curtain close it with a result too, never with nothing.

#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class UiImage;
}
namespace ui {
class TitleHolder;
struct Theme;
}  // namespace ui

namespace game {

class ResultPopup : public ui::BasePopupHandler {
  public:
    host::Handle<ui::TitleHolder> titleHolder;
    host::Handle<host::render::UiImage> popupBG;
    host::Handle<host::render::UiImage> popupInnerBG01;
    host::Handle<host::render::UiImage> popupInnerBG02;
    host::Handle<host::render::UiImage> closeButton;

    // What the back key and the curtain close the popup with.
    ui::HandlerParam DefaultCloseParam() const override = 0;

  protected:
    // The theme's frame sprites on the frame's images; nothing for no theme.
    void ApplyFrameTheme(const ui::Theme* theme) const;
};

}  // namespace game
