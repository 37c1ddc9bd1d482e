#pragma once
// Pointer and key input. Platform events (from the window, or from the test driver, which goes
// through the same path) become pointer events on the topmost interface element or world
// collider under the pointer: down, up, click, drag and scroll, each sent to the nearest handler
// on the node or its ancestors. A handler can forward an event to the next handler above it, as a
// list inside a sideways pager does. Escape is the back key.

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <set>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/render/graphics.h"
#include "host/render/window.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace host::input {

struct PointerEvent {
    std::int64_t pointer = -1;  // -1 for the mouse, else a finger
    glm::vec2 screen{0, 0};     // pixels, y down
    glm::vec2 world{0, 0};
    glm::vec2 delta{0, 0};  // world units since the last event of this pointer
    glm::vec2 pressWorld{0, 0};
    float scroll = 0;      // wheel steps, up positive
    Handle<Node> pressed;  // the node that took the press
    bool dragging = false;
    // Set before a click goes to its handler: the press is spent there, and whatever polls the
    // pointer for the world beneath (the board) never sees it. A handler whose clicks should
    // reach the world as well clears it.
    bool used = false;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& event) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent& event) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& event) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent& event) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEvent& event) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent& event) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEvent& event) = 0;
};

// A box in the world that pointer events can hit, on one of 32 layers.
class BoxCollider2D : public Component {
  public:
    glm::vec2 size{1, 1};  // world units before the node's scale
    glm::vec2 offset{0, 0};
    int layer = 0;
    bool Contains(glm::vec2 world) const;
};

// The nearest component of type H on `node` or above it.
template <class H>
H* FindHandler(Node* node) {
    for (; node; node = node->Parent()) {
        if (node->IsExpired()) return nullptr;
        if (auto* handler = node->GetComponent<H>()) {
            if (auto* component = dynamic_cast<Component*>(handler);
                !component || component->IsActiveAndEnabled())
                return handler;
        }
    }
    return nullptr;
}

// Passes `event` on to the next handler of type H above `from`'s node.
template <class H, class Event, class Call>
bool ForwardToParent(Component& from, Event& event, Call call) {
    if (!from.HasNode() || !from.GetNode().Parent()) return false;
    if (H* handler = FindHandler<H>(from.GetNode().Parent())) {
        call(*handler, event);
        return true;
    }
    return false;
}

// A service of the app. Feed it platform events; it converts them with the render system's
// screen and sends them on.
class InputSystem {
  public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void Feed(const render::PlatformEvent& event);
    // The node that a pointer at a screen pixel would hit now: interface first, then the world.
    Node* Pick(glm::vec2 screen);

    // Every pointer press passes this first; answering false swallows the press (a screen lock).
    std::function<bool(const PointerEvent&)> pressFilter;
    // Pixels of movement before a press becomes a drag.
    float dragThreshold = 12;

    Signal<render::KeyCode> onKeyDown;
    Signal<render::KeyCode> onKeyUp;
    Signal<> onBack;  // Escape, or a device's back button
    Signal<const std::string&> onText;
    Signal<glm::vec2> onPointerDownAnywhere;  // world position of any accepted press
    // Every event fed, before it is handled (also presses the filter swallows).
    Signal<const render::PlatformEvent&> onEvent;
    // A pointer's press was spent on a click: the pointer, raised after the click's handler ran
    // (which may have closed a popup or changed the page).
    Signal<std::int64_t> onPressUsed;

    render::RenderSystem& Renderer();
    // The fingers on the screen now (the mouse is none).
    int FingerCount() const;
    // Keys and mouse buttons (1 left, 2 middle, 3 right) held down now.
    bool IsKeyHeld(render::KeyCode key) const { return heldKeys_.contains(key); }
    bool IsMouseButtonHeld(int button) const { return heldButtons_.contains(button); }
    bool AnyKeyHeld() const noexcept { return !heldKeys_.empty() || !heldButtons_.empty(); }
    // The mouse's last position, window pixels, y down.
    glm::vec2 MousePosition() const noexcept { return lastMouse_; }
    // The text field that takes the keyboard now, if any: shortcuts keep off its keys.
    Handle<Node> typingInto;

  private:
    struct Pointer {
        PointerEvent event;
        Handle<Node> dragTarget;
        glm::vec2 pressScreen{0, 0};
        bool down = false;
    };
    void Down(const render::PlatformEvent& event);
    void Move(const render::PlatformEvent& event);
    void Up(const render::PlatformEvent& event);
    void Scroll(const render::PlatformEvent& event);
    glm::vec2 ToWorld(glm::vec2 screen);
    void EnsureCollected();

    std::map<std::int64_t, Pointer> pointers_;
    std::set<render::KeyCode> heldKeys_;
    std::set<int> heldButtons_;
    glm::vec2 lastMouse_{0, 0};
    render::DrawList scratch_;
};

}  // namespace host::input
