#pragma once
// The editor's input as its board and palette read it: polled once a frame, like the play
// board's pointer. The three mouse buttons with their edges, the wheel, the pointer's position
// and the keys that went down this frame. A press that an interface element spent on a click (a
// toolbar button, a panel's field) is not the board's and shows no edges here.
//
// Beside it, the shortcut helpers: which modifiers are held, and whether the keyboard belongs to
// a text field just now (typing a level number must not paint, save or step levels).

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <set>
#include <vector>

#include "host/core/signal.h"
#include "host/render/window.h"

namespace devtools {

class EditorInput {
  public:
    enum Button { kLeft = 0, kRight = 1, kMiddle = 2 };

    EditorInput();
    static EditorInput& Instance();

    bool ButtonDown(Button button) const { return down_[button]; }
    bool ButtonHeld(Button button) const { return held_[button]; }
    bool ButtonUp(Button button) const { return up_[button]; }
    bool AnyButtonHeld() const { return held_[0] || held_[1] || held_[2]; }
    // Wheel steps this frame, up positive.
    float Wheel() const { return wheel_; }
    glm::vec2 MousePosition() const { return mouse_; }  // window pixels, y down
    bool KeyDown(host::render::KeyCode key) const { return keysDown_.count(key) > 0; }

    void Roll();

  private:
    std::vector<host::render::PlatformEvent> pending_;
    std::array<bool, 3> down_{}, held_{}, up_{};
    std::set<host::render::KeyCode> keysDown_;
    float wheel_ = 0;
    glm::vec2 mouse_{0, 0};
    host::Subscriptions subscriptions_;
};

namespace keys {

// Control, or the system key (Command) as desktops that have one use it.
bool ControlHeld();
bool ShiftHeld();
// Control, Command, Shift or Alt.
bool AnyModifierHeld();
// Any key at all held, or any mouse button.
bool AnyKeyHeld();
bool TypingInField();

}  // namespace keys

}  // namespace devtools
