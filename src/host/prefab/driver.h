#pragma once
// The test driver: runs the app frame by frame, finds nodes by path, taps them through the real
// input path (platform events fed to the input system, exactly as the window's are), waits for
// screens to appear and saves screenshots. Tests use it as a library; glimmerfall-drive runs it
// from a script.
//
// With no window it runs headless on the reference screen (720x1280): nothing draws, but
// collection, picking and taps work the same. With a window (offscreen, or a real one under a
// display) every frame draws and presents, and screenshots are possible.
//
// Steps that can fail answer false and leave the reason in Error().

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/app.h"
#include "host/core/handle.h"
#include "host/render/renderer.h"
#include "host/render/window.h"
#include "host/scene/node.h"

namespace host::drive {

class Driver {
  public:
    // Makes and owns an app on the virtual clock (the options' clock setting is overridden).
    explicit Driver(AppOptions options = {});
    // Drives an app that already runs. Frames step it by its fixed delta whatever its clock.
    explicit Driver(App& app);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    App& GetApp() noexcept { return *app_; }

    // Opens a window (offscreen unless `options.offscreen` is false) and a renderer, so that
    // frames draw. False with the reason in Error() when there is no display or no GL.
    bool OpenWindow(const render::WindowOptions& options);
    render::Window* GetWindow() const noexcept { return window_.Get(); }
    // The screen in pixels: the window's drawable size, else the reference screen.
    glm::ivec2 ScreenSize() const;

    // A scene with a camera (of `background`) and a canvas over the screen; answers the canvas,
    // under which prefabs can be placed. Made once; later calls answer the same canvas.
    Node& Stage(glm::vec4 background = {0.16f, 0.1f, 0.36f, 1});
    // Places an instance of the named prefab on the stage (centred, as its anchors default to)
    // and runs a frame; null with the prefab's errors, by file and line, in Error().
    Node* Show(std::string_view prefab);

    // One frame: window events into the input system, the app's frame, drawing and presenting.
    void Frame();
    void Frames(int count);
    // Frames for `seconds` at the fixed delta (at least one).
    void Seconds(double seconds);

    // A node of the loaded scenes by path ("Canvas/Popup/Continue") or, for a plain name, the
    // first active one of that name; inactive nodes are found by path too.
    Node* Find(std::string_view path) const;
    // Steps frames until the node exists and is active in the hierarchy; false on time-out.
    bool WaitFor(std::string_view path, double maxSeconds = 5);

    // Presses and releases the pointer on the middle of the node. Fails when the node is missing,
    // inactive, off screen, or covered by another element at that point.
    bool Tap(std::string_view path);
    bool TapAt(glm::vec2 pixel);
    // The same with press and release in one frame, as a quick mouse click arrives.
    bool QuickTap(std::string_view path);
    // Presses at `from`, moves to `to` over `frames` frames and releases there.
    bool Drag(glm::vec2 from, glm::vec2 to, int frames = 10);
    // The back key (Escape).
    void Back();
    // Presses `key` while the `held` keys are down, releases them all and runs a frame.
    void PressKey(render::KeyCode key, std::initializer_list<render::KeyCode> held = {});
    // Puts a mouse button (1 left, 3 right) down or up at a screen pixel, without a frame.
    void MouseButton(int button, bool down, glm::vec2 pixel = {0, 0});
    // Puts a finger (id 0 and up) down or up at a screen pixel, without a frame.
    void Finger(std::int64_t id, bool down, glm::vec2 pixel);
    // Hands any platform event to the input system as the window would (the wheel, a pointer
    // moving with no button held), without a frame.
    void Send(const render::PlatformEvent& event) { Feed(event); }
    void Type(std::string_view text);
    // A click through the window's own event queue, as a desktop delivers it; needs a window.
    // When the node carries a Button, fails unless that button reports the click.
    bool Click(std::string_view path);

    // Draws the current frame and saves it as a PNG; needs a window.
    bool Screenshot(const std::string& path);
    // The current frame's pixels, top row first; needs a window.
    bool Capture(render::Image& image);

    // The screen pixel (y down) at the middle of the node: its rectangle's centre for interface
    // nodes, else its world position.
    glm::vec2 ScreenPoint(const Node& node) const;

    const std::string& Error() const noexcept { return error_; }

  private:
    bool Fail(std::string message);
    int FramesFor(double seconds) const;
    bool Reachable(std::string_view path, Node*& node, glm::vec2& pixel);
    void Feed(const render::PlatformEvent& event);
    void Settle();

    std::unique_ptr<App> owned_;
    App* app_;
    Ref<render::Window> window_;
    Ref<render::Renderer> renderer_;
    Handle<Node> stage_;
    render::DrawList scratch_;
    std::string error_;
};

// Line scripts, one step a line; blank lines and lines starting with '#' are skipped:
//   frames N          run N frames               seconds S      run S seconds of game time
//   wait PATH [S]     until the node shows (5 s)  expect PATH    the node is shown now
//   tap PATH          tap the node's middle      tapat X Y      tap a screen pixel
//   drag X Y X2 Y2    drag between two pixels    click PATH     a click through the window's queue
//   back              the back key               type TEXT      type the rest of the line
//   load PREFAB       put a prefab on the stage  shot FILE      save a screenshot
//   call HOOK [ARGS]  a hook by Class.Method     answer TEXT    the last call answered the rest
//                     (driver_hooks.h)                          of the line
// One step; false with the reason in `error`.
bool RunStep(Driver& driver, std::string_view line, std::string& error);
// Every step of `in` until the first that fails, reporting one line per step ("name:line: step:
// ok", or "...: FAILED: why" with `ok` false). False when a step failed.
bool RunScript(Driver& driver, std::istream& in, std::string_view name,
               const std::function<void(const std::string& line, bool ok)>& report);

}  // namespace host::drive
