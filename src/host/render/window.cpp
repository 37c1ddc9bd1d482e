/*
 * Wraps an SDL window with an OpenGL ES 3 context, and translates between SDL's events and the
 * platform's own. Opening picks a video driver, starts SDL's video subsystem, then makes the
 * window and its context; a step that fails undoes those before it. Pointer positions leave
 * PollEvents in drawable pixels, while SDL gives the mouse in window units, so a pixel density
 * links the two, and Inject applies it the other way. Clipboard text and key names are free
 * functions that work without a window.
 */
#include "host/render/window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/core/log.h"
#include "host/render/renderer.h"

namespace host::render {

// Owns the SDL objects and one start of the video subsystem. It is created only after that start
// succeeded, so its destructor's quit always has a start to match.
struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Native() {
        // The context goes before its window, and the subsystem last. Either pointer may be null
        // when Open failed halfway.
        if (context) {
            SDL_GL_DeleteContext(context);
            StartContextGeneration();
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// Works on SDL keycodes, which follow the keyboard layout, not the place of the key. Both Enter
// keys give one code, and the back button of a phone counts as Escape.
KeyCode ToKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_F1:
            return KeyCode::F1;
        case SDLK_F2:
            return KeyCode::F2;
        case SDLK_F3:
            return KeyCode::F3;
        case SDLK_F4:
            return KeyCode::F4;
        case SDLK_F5:
            return KeyCode::F5;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LGUI:
            return KeyCode::LeftCommand;
        case SDLK_RGUI:
            return KeyCode::RightCommand;
        default:
            // Letters and digits are mapped by offset, so KeyCode must keep A to Z and Alpha0 to
            // Alpha9 in unbroken runs: SDLK_c is 2 past SDLK_a and gives A + 2.
            if (key >= SDLK_a && key <= SDLK_z)
                return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
            if (key >= SDLK_0 && key <= SDLK_9)
                return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
            return KeyCode::Unknown;
    }
}

// The shared libraries loaded now, by path.
std::set<std::string> LoadedLibraries() {
    std::set<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The main program is listed with an empty name and is left out.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        &paths);
    return paths;
}

// The display and graphics driver's libraries that opening a window brought in stay loaded until
// the process exits. The driver keeps some allocations for the process's life; were its library
// unloaded with the last context, what it keeps could no longer be told apart from a leak of
// ours, and reopening a window would load and initialise the whole driver again.
void KeepLoadedToExit(const std::set<std::string>& before) {
    for (const auto& path : LoadedLibraries()) {
        // What was loaded before the window opened is not touched.
        if (before.contains(path)) continue;
        // Only raises the library's flags: it is loaded already and its count is given back.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }
}

}  // namespace

// Returns a null Ref on failure, with the reason in `error` when one is given. The order matters:
// hints come before SDL's video start, GL attributes before the window, and the window before its
// context.
Ref<Window> Window::Open(const WindowOptions& options, std::string* error) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // The environment can ask for offscreen as well as the options; the rest of the function
    // treats both alike.
    const bool offscreen = options.offscreen || (requested && std::strcmp(requested, "offscreen") == 0);
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return Ref<Window>();
    };
#if defined(__linux__) && !defined(__ANDROID__)
    // With neither an X nor a Wayland display there is nothing to probe, and probing prints the
    // display libraries' own complaints before ours.
    const auto unset = [](const char* name) {
        // A variable set to nothing counts as unset.
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    if (!offscreen && !requested && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        return fail("no display found (set DISPLAY, or run with --offscreen)");
    // Only X is offered: trying Wayland as well would print its own complaints when X fails.
    if (!offscreen && !requested && unset("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
#if defined(__GLIBC__)
    // Textures are large blocks that come and go as screens are drawn and left. The allocator's
    // own threshold rises to the size of each large block freed, after which such blocks come from
    // the heap and, freed, no longer go back to the system: a fixed threshold keeps them mapped.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // Taken before SDL starts video, since that already loads display libraries; a later snapshot
    // would count them as old.
    const auto loadedBefore = LoadedLibraries();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    // Without a display SDL quietly falls back to its offscreen driver; a player would see nothing.
    if (!offscreen && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
        // No Native exists yet to do this, so the subsystem is stopped by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display found (set DISPLAY, or run with --offscreen)");
    }
    // SDL chooses the window's pixel format from these when it creates the window, so setting them
    // later would not affect it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Ref<Window> window(new Window());
    // From here on, an early return destroys the window object, and Native's destructor releases
    // whatever was made so far.
    window->native_ = std::make_unique<Native>();
    window->offscreen_ = offscreen;
    // With high DPI allowed, the drawable can have more pixels than the window has units;
    // PixelDensity gives the ratio.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window->native_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window->native_->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    window->native_->context = SDL_GL_CreateContext(window->native_->window);
    // The message is built before the window object is destroyed, so cleaning up cannot replace
    // SDL's error text.
    if (!window->native_->context) return fail(std::string("no OpenGL ES 3 context: ") + SDL_GetError());
    // Done once the context exists, so that libraries loaded for the window and for the context
    // are both in the new list.
    KeepLoadedToExit(loadedBefore);
    // Native calls this again after deleting the context, so both ends of a context's life are
    // marked.
    StartContextGeneration();
    // This acts on the current context, which SDL_GL_CreateContext has just set. Offscreen there
    // is no display to wait for, so vsync is left off there whatever the options say.
    SDL_GL_SetSwapInterval(options.vsync && !offscreen ? 1 : 0);
    return window;
}

// Defined here because destroying the pointer to Native needs its full type, which this file alone
// defines.
Window::~Window() = default;

// In window units, which are not pixels on a high DPI display. The size is asked of SDL at each
// call, so it is current after a resize.
int Window::Width() const noexcept {
    int w = 0, h = 0;
    SDL_GetWindowSize(native_->window, &w, &h);
    return w;
}
int Window::Height() const noexcept {
    int w = 0, h = 0;
    SDL_GetWindowSize(native_->window, &w, &h);
    return h;
}
// In pixels, the measure that pointer events and the safe area use.
int Window::DrawableWidth() const noexcept {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    return w;
}
int Window::DrawableHeight() const noexcept {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    return h;
}
// A window 800 units wide with 1600 pixels gives 2. A width of zero gives 1 instead of a division
// by zero.
float Window::PixelDensity() const noexcept {
    const int w = Width();
    return w > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(w) : 1.0f;
}
// The whole drawable, with no inset for notches or rounded corners.
SafeArea Window::GetSafeArea() const noexcept {
    return {0, 0, DrawableWidth(), DrawableHeight()};
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(native_->window, width, height);
}

// Empties SDL's queue and returns the translated events in their order. Inside the switches,
// `break` leads to the push at the bottom and `continue` drops the event.
std::vector<PlatformEvent> Window::PollEvents() {
    std::vector<PlatformEvent> events;
    SDL_Event event;
    const float density = PixelDensity();
    while (SDL_PollEvent(&event)) {
        PlatformEvent out;
        switch (event.type) {
            case SDL_QUIT:
                out.type = PlatformEvent::Type::Quit;
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    // SDL sends this for resizes by the user and by Resize alike. Its RESIZED
                    // event comes in addition, so handling that too would report one change twice.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.type = PlatformEvent::Type::Resized;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.type = PlatformEvent::Type::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.type = PlatformEvent::Type::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        out.type = PlatformEvent::Type::Hidden;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        out.type = PlatformEvent::Type::Shown;
                        break;
                    default:
                        continue;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID) continue;  // the finger event says it
                out.type = event.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Type::PointerDown
                                                             : PlatformEvent::Type::PointerUp;
                // SDL gives the mouse in window units: (100, 50) at density 2 becomes (200, 100)
                // pixels.
                out.x = static_cast<float>(event.button.x) * density;
                out.y = static_cast<float>(event.button.y) * density;
                // -1 marks the mouse; fingers carry SDL's finger id instead.
                out.pointer = -1;
                out.button = event.button.button;
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) continue;
                out.type = PlatformEvent::Type::PointerMove;
                out.x = static_cast<float>(event.motion.x) * density;
                out.y = static_cast<float>(event.motion.y) * density;
                out.pointer = -1;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                out.type = event.type == SDL_FINGERDOWN ? PlatformEvent::Type::PointerDown
                           : event.type == SDL_FINGERUP ? PlatformEvent::Type::PointerUp
                                                        : PlatformEvent::Type::PointerMove;
                // Fingers come as fractions of the window, so they are scaled by the pixel size
                // and not by the density: 0.5 of 1600 is 800.
                out.x = event.tfinger.x * static_cast<float>(DrawableWidth());
                out.y = event.tfinger.y * static_cast<float>(DrawableHeight());
                out.pointer = event.tfinger.fingerId;
                // A finger reports the same button number as the left mouse button.
                out.button = 1;
                break;
            case SDL_MOUSEWHEEL:
                out.type = PlatformEvent::Type::Wheel;
                // For the wheel, x and y are scroll amounts and not a position, so no density is
                // applied.
                out.x = event.wheel.preciseX;
                out.y = event.wheel.preciseY;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.type =
                    event.type == SDL_KEYDOWN ? PlatformEvent::Type::KeyDown : PlatformEvent::Type::KeyUp;
                out.key = static_cast<int>(ToKey(event.key.keysym.sym));
                // Drops the repeats of a held key, which leaves one KeyDown per press. Text events
                // are separate and do not pass here.
                if (event.key.repeat) continue;
                break;
            case SDL_TEXTINPUT:
                // Text arrives as UTF-8 with the layout and input method already applied, which
                // key codes cannot give.
                out.type = PlatformEvent::Type::Text;
                out.text = event.text.text;
                break;
            default:
                continue;
        }
        events.push_back(std::move(out));
    }
    return events;
}

// Queues a pointer event as if the mouse had made it, to come out of a later PollEvents. Other
// event types are refused with false. The pointer id is not carried over: the event comes back
// with -1.
bool Window::Inject(const PlatformEvent& event) {
    SDL_Event out{};
    const float density = PixelDensity();
    switch (event.type) {
        case PlatformEvent::Type::PointerDown:
        case PlatformEvent::Type::PointerUp:
            out.type =
                event.type == PlatformEvent::Type::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            out.button.windowID = SDL_GetWindowID(native_->window);
            // Must differ from SDL_TOUCH_MOUSEID, or PollEvents would discard the event.
            out.button.which = 0;
            // An unset button becomes 1, the left one.
            out.button.button = static_cast<Uint8>(event.button > 0 ? event.button : 1);
            out.button.state = event.type == PlatformEvent::Type::PointerDown ? SDL_PRESSED : SDL_RELEASED;
            out.button.clicks = 1;
            // Back from pixels to whole window units, which loses fractions: 201 at density 2
            // becomes 100, and PollEvents then reports 200.
            out.button.x = static_cast<int>(event.x / density);
            out.button.y = static_cast<int>(event.y / density);
            break;
        case PlatformEvent::Type::PointerMove:
            out.type = SDL_MOUSEMOTION;
            out.motion.windowID = SDL_GetWindowID(native_->window);
            out.motion.x = static_cast<int>(event.x / density);
            out.motion.y = static_cast<int>(event.y / density);
            break;
        default:
            return false;
    }
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error.
    return SDL_PushEvent(&out) == 1;
}

void Window::Present() {
    SDL_GL_SwapWindow(native_->window);
    // An offscreen surface has no real swap, and the swap is what hands a frame's queued drawing to
    // the driver: without a flush the driver keeps every frame's commands and buffers.
    if (offscreen_) glFlush();
}

namespace {
// Text kept inside the process, created at the first call and shared by the two clipboard
// functions below.
std::string& LocalClipboard() {
    static std::string text;
    return text;
}
bool HasDesktopClipboard() {
    // The check for a running video subsystem must come first: without one the driver name is
    // null, and strcmp cannot take that.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0;
}
}  // namespace

void SetClipboardText(const std::string& text) {
    // Stored even when a desktop clipboard exists, so the text can still be read here after the
    // window has closed.
    LocalClipboard() = text;
    if (HasDesktopClipboard()) SDL_SetClipboardText(text.c_str());
}

std::string ClipboardText() {
    // With a desktop clipboard, that one is read instead, so text copied in other programs is
    // seen.
    if (!HasDesktopClipboard()) return LocalClipboard();
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL hands over ownership of the buffer, so it is copied first and then freed with SDL's own
    // function.
    SDL_free(text);
    return copy;
}

const char* KeyName(KeyCode key) {
    // Indexed by KeyCode's value, so the names must stand in the order of the enumerators. Some
    // differ from them: Enter is "Return" and Left is "LeftArrow".
    static constexpr const char* kNames[] = {"None",
                                             "Escape",
                                             "Return",
                                             "Backspace",
                                             "Tab",
                                             "LeftArrow",
                                             "RightArrow",
                                             "UpArrow",
                                             "DownArrow",
                                             "Space",
                                             "F1",
                                             "F2",
                                             "F3",
                                             "F4",
                                             "F5",
                                             "A",
                                             "B",
                                             "C",
                                             "D",
                                             "E",
                                             "F",
                                             "G",
                                             "H",
                                             "I",
                                             "J",
                                             "K",
                                             "L",
                                             "M",
                                             "N",
                                             "O",
                                             "P",
                                             "Q",
                                             "R",
                                             "S",
                                             "T",
                                             "U",
                                             "V",
                                             "W",
                                             "X",
                                             "Y",
                                             "Z",
                                             "Alpha0",
                                             "Alpha1",
                                             "Alpha2",
                                             "Alpha3",
                                             "Alpha4",
                                             "Alpha5",
                                             "Alpha6",
                                             "Alpha7",
                                             "Alpha8",
                                             "Alpha9",
                                             "LeftBracket",
                                             "RightBracket",
                                             "Comma",
                                             "Period",
                                             "Delete",
                                             "LeftShift",
                                             "RightShift",
                                             "LeftControl",
                                             "RightControl",
                                             "LeftAlt",
                                             "RightAlt",
                                             "LeftCommand",
                                             "RightCommand"};
    // Catches a key added or removed on one side only; it compares counts, so two swapped names
    // would pass.
    static_assert(std::size(kNames) == static_cast<std::size_t>(KeyCode::RightCommand) + 1);
    // A negative value wraps to a huge index, so the one comparison below catches values out of
    // range at both ends.
    const auto index = static_cast<std::size_t>(key);
    return index < std::size(kNames) ? kNames[index] : "None";
}

}  // namespace host::render
