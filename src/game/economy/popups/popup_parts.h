#pragma once
// Small pieces shared by the level's popups: button feedback, sounds, themed sprites, optional
// scene references, and closing a popup by its own name once no other popup change runs.

#include <string>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/node.h"
#include "ui/page/handler.h"

namespace host::render {
class UiImage;
struct Sprite;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace ui {
struct Theme;
}

namespace game {

// "btn_click" and the button pulse, as every button of these popups gives before it acts.
void ButtonFeedback();
// A sound effect by name, not looped, at most once per 0.02 s.
void PlaySound(const std::string& name);

// The sprite of that name in the app's atlases, or null (quietly) when none has it.
const host::render::Sprite* FindSprite(const std::string& name);

// Each does nothing for a reference that the scene left unset.
void SetSprite(const host::Handle<host::render::UiImage>& image, const host::render::Sprite* sprite);
void SetText(const host::Handle<host::text::Label>& label, std::string text);
void SetShown(const host::Handle<host::Node>& node, bool shown);
bool IsShown(const host::Handle<host::Node>& node);

// The theme's four shared popup sprites on the images of the same names.
struct PopupThemeImages {
    host::Handle<host::render::UiImage> popupBG;
    host::Handle<host::render::UiImage> popupInnerBG01;
    host::Handle<host::render::UiImage> popupInnerBG02;
    host::Handle<host::render::UiImage> closeButton;
    void Apply(const ui::Theme* theme) const;
};

// Closes the popup named `popupName` with `param` once no popup change runs, and only while that
// popup is still stacked: a timed close never takes another popup with it, and one that was
// dismissed already does nothing.
host::Task<> CloseOwnPopup(std::string popupName, ui::HandlerParam param = {});
// A short message that rises over the screen and fades.
void ShowToast(const std::string& message);
// Whether a popup of that name is on the stack.
bool IsPopupStacked(const std::string& popupName);
// The lives and coins over a popup of the level's end, and back under it as it leaves; the play
// page shows no counters of its own, so there they go with the popup.
void ShowStatusOverPopup();
void HideStatusUnderPopup();

}  // namespace game
