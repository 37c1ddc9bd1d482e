/*
 * Steps an App frame by frame and feeds it input as a window would. Most input steps build
 * platform events, pass them through Feed to the input system and run Frame so that the app
 * reacts; Click injects into the window's queue instead, which Frame polls. Reachable guards the
 * steps that take a path: it finds the node, refreshes placement and checks that a pick at the
 * node's middle lands on it or a relative. Failing steps keep their reason in error_, which a
 * later success does not clear.
 */
#include "host/prefab/driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/controls/selectable.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"

namespace host::drive {

using render::PlatformEvent;

namespace {

AppOptions OnVirtualClock(AppOptions options) {
    options.virtualClock = true;
    return options;
}

PlatformEvent PointerEventAt(PlatformEvent::Type type, glm::vec2 pixel) {
    PlatformEvent event;
    event.type = type;
    event.x = pixel.x;
    event.y = pixel.y;
    event.pointer = -1;
    event.button = 1;
    return event;
}

std::string Where(glm::vec2 pixel) {
    return fmt::format("({:.0f}, {:.0f})", pixel.x, pixel.y);
}

}  // namespace

// Fields are initialised in the order the class declares them, owned_ before app_, so owned_.get()
// already points at the new app.
Driver::Driver(AppOptions options)
    : owned_(std::make_unique<App>(OnVirtualClock(std::move(options)))), app_(owned_.get()) {
    app_->RunStartup();
}

// owned_ stays empty, so the destructor leaves this app alone. The caller keeps it alive while the
// driver is used, and its startup is not run here.
Driver::Driver(App& app) : app_(&app) {}

Driver::~Driver() {
    // GL objects go while their context is there: an app of our own (its services hold textures),
    // then what was collected, the renderer and last the window.
    owned_.reset();
    scratch_.Clear();
    renderer_ = nullptr;
    window_ = nullptr;
}

// The constant false lets a step store its reason and return in one statement.
bool Driver::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool Driver::OpenWindow(const render::WindowOptions& options) {
    std::string error;
    auto window = render::Window::Open(options, &error);
    if (!window) return Fail(error);
    auto renderer = render::Renderer::Create(&error);
    if (!renderer) return Fail(error);
    // Both are set only once both exist, so a failed call leaves the members as they were.
    window_ = std::move(window);
    renderer_ = std::move(renderer);
    return true;
}

glm::ivec2 Driver::ScreenSize() const {
    if (window_) return {window_->DrawableWidth(), window_->DrawableHeight()};
    return {static_cast<int>(render::kReferenceWidth), static_cast<int>(render::kReferenceHeight)};
}

Node& Driver::Stage(glm::vec4 background) {
    if (stage_) return *stage_;
    auto& scenes = app_->Service<SceneManager>();
    // The builder runs later, during a load, so it captures `background` by value. The colour of
    // the first registration stays, whatever later calls pass.
    if (!scenes.IsRegistered("Stage")) {
        scenes.Register("Stage", [background](Scene& scene) {
            scene.CreateRoot("Camera")->AddComponent<render::Camera>().background = background;
            scene.CreateRoot("Canvas")->AddComponent<render::Canvas>();
        });
    }
    Ref<SceneLoad> load = scenes.Load("Stage", LoadMode::Additive);
    Frame();  // scenes activate at the end of a frame
    stage_ = load->GetScene()->Find("Canvas");
    return *stage_;
}

void Driver::Frame() {
    auto& input = app_->Service<input::InputSystem>();
    if (window_) {
        for (const auto& event : window_->PollEvents()) {
            switch (event.type) {
                // Quit, focus and visibility go to the app and do not reach the input system.
                case PlatformEvent::Type::Quit:
                    app_->Quit();
                    break;
                case PlatformEvent::Type::FocusGained:
                case PlatformEvent::Type::FocusLost:
                    app_->SetFocus(event.type == PlatformEvent::Type::FocusGained);
                    break;
                case PlatformEvent::Type::Hidden:
                case PlatformEvent::Type::Shown:
                    app_->SetPaused(event.type == PlatformEvent::Type::Hidden);
                    break;
                default:
                    input.Feed(event);
                    break;
            }
        }
    }
    // Window input is fed before this, so the frame already reacts to it, and drawing comes after,
    // so it shows the result.
    app_->RunFrame(app_->Options().fixedDelta);
    const glm::ivec2 size = ScreenSize();
    auto& system = app_->Service<render::RenderSystem>();
    // OpenWindow sets renderer_ and window_ together, so there is a window to present.
    if (renderer_) {
        system.Draw(*renderer_, nullptr, size.x, size.y);
        window_->Present();
    } else {
        // Headless: collect anyway, so that screen mapping and picking see this frame.
        system.Collect(scratch_, size.x, size.y);
    }
}

void Driver::Frames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

void Driver::Seconds(double seconds) {
    Frames(std::max(1, FramesFor(seconds)));
}

int Driver::FramesFor(double seconds) const {
    // Counted in frames rather than read off the clock, so a paused or stopped clock cannot hang.
    const double delta = app_->Options().fixedDelta > 0 ? app_->Options().fixedDelta : 1.0 / 60;
    // The 1e-6 keeps a rounding error from adding a frame: a quotient of 30.0000000001 gives 30,
    // not 31. With a delta of 1/60, 0.5 s is 30 frames and 0.51 s (30.6) is 31. Negative seconds
    // count as 0.
    return static_cast<int>(std::ceil(std::max(0.0, seconds) / delta - 1e-6));
}

Node* Driver::Find(std::string_view path) const {
    auto* scenes = SceneManager::Current();
    if (!scenes) return nullptr;
    // A path with a slash is tried in each loaded scene and then in the persistent one. A plain
    // name, or a path found in none of them, is left to FindNode.
    if (path.find('/') != std::string_view::npos) {
        for (Scene* scene : scenes->LoadedScenes()) {
            if (Node* found = scene->Find(path)) return found;
        }
        if (Node* found = scenes->PersistentScene().Find(path)) return found;
    }
    return scenes->FindNode(path);
}

bool Driver::WaitFor(std::string_view path, double maxSeconds) {
    const int frames = FramesFor(maxSeconds);
    // It looks before it steps, so a node already shown costs no frame, and looks again after the
    // last one: 2 frames allow 3 looks. An app that is quitting ends the wait early.
    for (int frame = 0;; ++frame) {
        if (Node* node = Find(path); node && node->IsActiveInHierarchy()) return true;
        if (frame >= frames || app_->IsQuitting()) break;
        Frame();
    }
    return Fail(fmt::format("wait {}: not shown after {:g} s", path, maxSeconds));
}

glm::vec2 Driver::ScreenPoint(const Node& node) const {
    const auto& system = app_->Service<render::RenderSystem>();
    if (node.rect) {
        glm::vec2 corners[4];
        render::WorldCorners(node, corners);
        // Corners 0 and 2 lie on a diagonal, so their mean is the centre, also of a rotated
        // rectangle.
        return system.WorldToScreen((corners[0] + corners[2]) * 0.5f);
    }
    const glm::vec3 world = node.WorldPosition();
    return system.WorldToScreen({world.x, world.y});
}

void Driver::Settle() {
    // Placement under a canvas follows from the screen, which collection fits.
    const glm::ivec2 size = ScreenSize();
    app_->Service<render::RenderSystem>().Collect(scratch_, size.x, size.y);
}

bool Driver::Reachable(std::string_view path, Node*& node, glm::vec2& pixel) {
    node = Find(path);
    if (!node) return Fail(fmt::format("{}: no such node", path));
    if (!node->IsActiveInHierarchy()) return Fail(fmt::format("{}: not active", path));
    // Must come before ScreenPoint, or a node placed or moved since the last frame would be tapped
    // where it was.
    Settle();
    pixel = ScreenPoint(*node);
    const glm::ivec2 size = ScreenSize();
    // Written as a negated whole so that a NaN coordinate fails too, since comparisons with NaN
    // are false. The right and bottom edges are outside: on a screen 720 wide, x stays below 720.
    if (!(pixel.x >= 0 && pixel.y >= 0 && pixel.x < static_cast<float>(size.x) &&
          pixel.y < static_cast<float>(size.y)))
        return Fail(fmt::format("{}: off screen at {}", path, Where(pixel)));
    Node* hit = app_->Service<input::InputSystem>().Pick(pixel);
    if (!hit) return Fail(fmt::format("{}: nothing takes a tap at {}", path, Where(pixel)));
    // The node itself, a part of it, or the element it is drawn on (a label on a button).
    if (!hit->IsChildOf(*node) && !node->IsChildOf(*hit))
        return Fail(fmt::format("{}: covered by {} at {}", path, hit->Path(), Where(pixel)));
    return true;
}

void Driver::Feed(const PlatformEvent& event) {
    app_->Service<input::InputSystem>().Feed(event);
}

bool Driver::Tap(std::string_view path) {
    Node* node = nullptr;
    glm::vec2 pixel{0, 0};
    if (!Reachable(path, node, pixel)) return false;
    return TapAt(pixel);
}

// What lies under the pixel is not checked, so a tap on an empty spot also answers true. The frame
// between press and release lets the app run while the pointer is down.
bool Driver::TapAt(glm::vec2 pixel) {
    Settle();
    Feed(PointerEventAt(PlatformEvent::Type::PointerDown, pixel));
    Frame();
    Feed(PointerEventAt(PlatformEvent::Type::PointerUp, pixel));
    Frame();
    return true;
}

bool Driver::QuickTap(std::string_view path) {
    Node* node = nullptr;
    glm::vec2 pixel{0, 0};
    if (!Reachable(path, node, pixel)) return false;
    // Reachable has settled the placement already. With no frame between the two events, code that
    // polls the held buttons once a frame does not see this press.
    Feed(PointerEventAt(PlatformEvent::Type::PointerDown, pixel));
    Feed(PointerEventAt(PlatformEvent::Type::PointerUp, pixel));
    Frame();
    return true;
}

bool Driver::Drag(glm::vec2 from, glm::vec2 to, int frames) {
    // At least one move, which also keeps the division below from dividing by zero.
    frames = std::max(1, frames);
    Settle();
    Feed(PointerEventAt(PlatformEvent::Type::PointerDown, from));
    Frame();
    for (int i = 1; i <= frames; ++i) {
        // t ends at exactly 1, so the last move lands on `to`: from x 0 to 100 in 4 frames the
        // moves go to 25, 50, 75 and 100. Handlers see a drag only once the path reaches the input
        // system's dragThreshold.
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Feed(PointerEventAt(PlatformEvent::Type::PointerMove, from + (to - from) * t));
        Frame();
    }
    Feed(PointerEventAt(PlatformEvent::Type::PointerUp, to));
    Frame();
    return true;
}

void Driver::Back() {
    PlatformEvent event;
    event.type = PlatformEvent::Type::KeyDown;
    event.key = static_cast<int>(render::KeyCode::Escape);
    Feed(event);
    // The release keeps Escape from staying among the held keys; onBack was already emitted by the
    // press.
    event.type = PlatformEvent::Type::KeyUp;
    Feed(event);
    Frame();
}

void Driver::PressKey(render::KeyCode key, std::initializer_list<render::KeyCode> held) {
    PlatformEvent event;
    event.type = PlatformEvent::Type::KeyDown;
    // The held keys go down first, so a listener that hears `key` finds them in IsKeyHeld. The
    // frame runs with everything still down, and the releases come after it.
    for (const auto modifier : held) {
        event.key = static_cast<int>(modifier);
        Feed(event);
    }
    event.key = static_cast<int>(key);
    Feed(event);
    Frame();
    event.type = PlatformEvent::Type::KeyUp;
    Feed(event);
    for (const auto modifier : held) {
        event.key = static_cast<int>(modifier);
        Feed(event);
    }
}

void Driver::MouseButton(int button, bool down, glm::vec2 pixel) {
    PlatformEvent event;
    event.type = down ? PlatformEvent::Type::PointerDown : PlatformEvent::Type::PointerUp;
    event.pointer = -1;
    // Buttons other than 1 change only the held set and raise onEvent on a press; no node is
    // picked for them.
    event.button = button;
    event.x = pixel.x;
    event.y = pixel.y;
    Feed(event);
}

void Driver::Finger(std::int64_t id, bool down, glm::vec2 pixel) {
    PlatformEvent event;
    event.type = down ? PlatformEvent::Type::PointerDown : PlatformEvent::Type::PointerUp;
    // An id of -1 would be taken for the mouse and would not count as a finger.
    event.pointer = id;
    event.button = 1;
    event.x = pixel.x;
    event.y = pixel.y;
    Feed(event);
}

void Driver::Type(std::string_view text) {
    PlatformEvent event;
    // The whole string travels as one Text event, with no key events, so onKeyDown stays silent.
    event.type = PlatformEvent::Type::Text;
    event.text = std::string(text);
    Feed(event);
    Frame();
}

bool Driver::Click(std::string_view path) {
    if (!window_) return Fail(fmt::format("click {}: needs a window", path));
    Node* node = nullptr;
    glm::vec2 pixel{0, 0};
    if (!Reachable(path, node, pixel)) return false;
    int clicks = 0;
    // Declared after `clicks` and so destroyed before it, which matters because the connected
    // lambda refers to that counter.
    Subscription counting;
    // Only the node itself is asked, not its ancestors: for a label inside a button the click is
    // sent but not checked.
    auto* button = node->GetComponent<controls::Button>();
    if (button) counting = button->onClick.Connect([&clicks] { ++clicks; });
    if (!window_->Inject(PointerEventAt(PlatformEvent::Type::PointerDown, pixel)))
        return Fail(fmt::format("click {}: the window's event queue refused the press", path));
    // This frame polls the queue and so delivers the press; the release needs a frame of its own
    // below.
    Frame();
    if (!window_->Inject(PointerEventAt(PlatformEvent::Type::PointerUp, pixel)))
        return Fail(fmt::format("click {}: the window's event queue refused the release", path));
    Frame();
    if (button && clicks == 0)
        return Fail(fmt::format("click {}: the button at {} did not report the click", path, Where(pixel)));
    return true;
}

bool Driver::Capture(render::Image& image) {
    if (!renderer_) return Fail("screenshots need a window");
    const glm::ivec2 size = ScreenSize();
    auto target = render::RenderTarget::Create(size.x, size.y);
    if (!target) return Fail("cannot make a render target for the screenshot");
    // Draws the scene again into a target of its own without running an app frame, so taking a
    // picture does not advance the game. The pixels must be read after this draw.
    app_->Service<render::RenderSystem>().Draw(*renderer_, target.Get(), size.x, size.y);
    image = renderer_->ReadPixels();
    return true;
}

bool Driver::Screenshot(const std::string& path) {
    render::Image image;
    // Capture has stored its own reason when it fails, so only a failed write needs a message
    // here.
    if (!Capture(image)) return false;
    if (!image.SavePng(path)) return Fail(fmt::format("cannot write {}", path));
    return true;
}

}  // namespace host::drive
