#pragma once
// Raw touch input as events, and keypad patterns drawn with the finger.
//
// InputManager turns the first touch into down, press (once a frame while held), drag and up
// events, with screen positions in pixels from the bottom left. Nothing happens while the time
// scale is 0. The back key is debounced only where the device has one; on a desktop the input
// system's back key goes to EscapeButtonHandler instead, and onEscape is never raised.
//
// InputPatternManager lays a three-by-three grid, numbered like a keypad (7 8 9 at the top), over
// the camera's view and calls the callback of a registered pattern when a stroke through the
// cells is released on a cell.

#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>

#include "foundation/scene/singleton_component.h"
#include "host/core/signal.h"

namespace host::render {
class Camera;
}

namespace foundation {

class InputManager : public SingletonComponent<InputManager> {
  public:
    host::Signal<glm::vec3> onMouseDown, onMouseUp, onMousePress, onMouseDrag;
    host::Signal<> onEscape;
    static constexpr float kTimeEscapeInterval = 0.6f;

  protected:
    void Init() override;
    void Update() override;

  private:
    host::Subscription events_;
    bool buttonDown_ = false;
    glm::vec3 mousePosition_{0};
    // What came in since the last frame.
    bool wentDown_ = false, wentUp_ = false, held_ = false;
    int touches_ = 0;
    glm::vec3 pointer_{0};
};

class InputPatternManager : public SingletonComponent<InputPatternManager> {
  public:
    using Callback = std::shared_ptr<const std::function<void()>>;

    host::render::Camera* viewCamera = nullptr;  // the main camera when empty

    // A second registration of a pattern is ignored. Empty patterns and missing callbacks are
    // assertions.
    static void RegisterPattern(const std::string& pattern, Callback callback);
    // Removes `pattern` only when it is registered with this very callback.
    static void UnRegisterPattern(const std::string& pattern, const Callback& callback);

    // The keypad cell under a screen position (pixels from the bottom left), or -1.
    int CellAt(glm::vec3 screen) const;
    const std::string& Pattern() const noexcept { return pattern_; }

    void OnMouseDown(glm::vec3 screen);
    void OnMouseDrag(glm::vec3 screen);
    void OnMouseUp(glm::vec3 screen);

  protected:
    void Start() override;

  private:
    int patternIndex_ = -1;
    std::string pattern_;
    std::map<std::string, Callback> map_;
    host::Subscriptions subscriptions_;
};

}  // namespace foundation
