#pragma once
// The pointer as the board reads it: polled once a frame, not sent as events. PointerFrame
// gathers the platform's pointer events and, at the start of every frame, turns them into the
// touches of that frame with their phase, the mouse button's edges and the pointer position.
//
// A press and release inside one frame are seen on two frames (began, then ended), so a quick
// tap is never lost. The pointer position follows the mouse and every touch, as touch screens
// move the mouse with the finger.
//
// A press that an interface element spent on a click (a button that closed a popup or changed
// the page) is not the world's: when its press has not been shown yet it never is, and when it
// has, the touch ends as cancelled and so does the mouse button, with no release edge. Either way
// nothing polling the frame takes it for a tap on what lay beneath.

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "host/core/signal.h"
#include "host/render/window.h"

namespace kestrova::view {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int64_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0, 0};  // window pixels, y down
};

class IPointerInput {
  public:
    virtual ~IPointerInput() = default;
    // Active touches of this frame, first pressed first.
    virtual const std::vector<Touch>& Touches() const = 0;
    virtual glm::vec2 MousePosition() const = 0;
    // The left button: pressed this frame, held, released this frame.
    virtual bool MouseButtonDown() const = 0;
    virtual bool MouseButton() const = 0;
    virtual bool MouseButtonUp() const = 0;
    // The left button went up this frame on a click that the interface took: no release.
    virtual bool MouseButtonCanceled() const = 0;
};

class PointerFrame : public IPointerInput {
  public:
    // Listens to the app's input system and rolls at the start of every frame.
    PointerFrame();

    const std::vector<Touch>& Touches() const override { return touches_; }
    glm::vec2 MousePosition() const override { return mouse_; }
    bool MouseButtonDown() const override { return buttonDown_; }
    bool MouseButton() const override { return buttonHeld_; }
    bool MouseButtonUp() const override { return buttonUp_; }
    bool MouseButtonCanceled() const override { return buttonCanceled_; }

    void Feed(const host::render::PlatformEvent& event);
    // The pointer's current press was spent on a click.
    void Spend(std::int64_t pointer);
    // Makes what was fed since the last roll the state of the new frame.
    void Roll();

  private:
    std::vector<host::render::PlatformEvent> pending_;
    std::vector<std::int64_t> spent_;  // shown presses to take back at the next roll
    std::vector<Touch> touches_;
    glm::vec2 mouse_{0, 0};
    bool buttonDown_ = false;
    bool buttonHeld_ = false;
    bool buttonUp_ = false;
    bool buttonCanceled_ = false;
    host::Subscriptions subscriptions_;
};

}  // namespace kestrova::view
