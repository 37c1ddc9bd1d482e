/*
 * Dresses a result popup's four frame images through the shared PopupThemeImages helper.
 */
#include "game/play/popups/result_popup.h"

#include "game/economy/popups/popup_parts.h"

namespace game {

void ResultPopup::ApplyFrameTheme(const ui::Theme* theme) const {
    PopupThemeImages{popupBG, popupInnerBG01, popupInnerBG02, closeButton}.Apply(theme);
}

}  // namespace game
