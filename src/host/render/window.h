#pragma once
// The game's window and its OpenGL ES 3 context. With SDL_VIDEODRIVER=offscreen (or `offscreen`
// set) it draws with no display at all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/counted.h"

namespace host::render {

struct WindowOptions {
    std::string title = "Glimmerfall";
    int width = 450;  // points; the reference screen is 720x1280 units
    int height = 800;
    bool offscreen = false;  // draw with no display (tests, screenshots, CI)
    bool vsync = true;
};

// What the platform reports; the input layer turns these into pointer and key events.
struct PlatformEvent {
    enum class Type {
        Quit,
        Resized,
        FocusGained,
        FocusLost,
        Hidden,
        Shown,
        PointerDown,
        PointerMove,
        PointerUp,
        Wheel,
        KeyDown,
        KeyUp,
        Text,
    };
    Type type = Type::Quit;
    float x = 0, y = 0;        // pointer position in window pixels, y down; wheel amounts
    std::int64_t pointer = 0;  // -1 for the mouse, else a touch finger id
    int button = 0;            // 1 left, 2 middle, 3 right
    int key = 0;               // a host key code (see KeyCode)
    std::string text;
};

// Keys that the game reads. Escape is the back key.
enum class KeyCode {
    Unknown = 0,
    Escape,
    Enter,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Space,
    F1,
    F2,
    F3,
    F4,
    F5,
    // Letters, the digit row, punctuation and the modifiers: the developer tools' shortcuts.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    LeftBracket,
    RightBracket,
    Comma,
    Period,
    Delete,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    LeftCommand,  // the Meta, Apple or Windows key
    RightCommand,
};
// The key's name as the developer tools list it ("LeftAlt", "Alpha1", "RightBracket").
const char* KeyName(KeyCode key);

struct SafeArea {
    int x = 0, y = 0, width = 0, height = 0;  // drawable pixels, y down
};

class Window : public Counted {
  public:
    // Opens the window and its context; on failure answers null and says why in one line.
    static Ref<Window> Open(const WindowOptions& options, std::string* error);
    ~Window() override;

    int Width() const noexcept;  // points
    int Height() const noexcept;
    int DrawableWidth() const noexcept;  // pixels
    int DrawableHeight() const noexcept;
    float PixelDensity() const noexcept;  // drawable pixels per point
    SafeArea GetSafeArea() const noexcept;
    bool IsOffscreen() const noexcept { return offscreen_; }
    void Resize(int width, int height);

    std::vector<PlatformEvent> PollEvents();
    // Puts a mouse button or mouse motion event into the platform's own event queue, as the
    // desktop would deliver it, so that PollEvents reads it back through the same translation. Pointer
    // positions are window pixels, y down. Answers false for other events or when the queue refuses.
    bool Inject(const PlatformEvent& event);
    void Present();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

  private:
    Window() = default;
    struct Native;
    std::unique_ptr<Native> native_;
    bool offscreen_ = false;
};

// The desktop's clipboard while a window is open (a real one: an offscreen window has none), else
// a copy that lives with the process, so that headless runs read back what they put there.
void SetClipboardText(const std::string& text);
std::string ClipboardText();

}  // namespace host::render
