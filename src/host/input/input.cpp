/*
 * Turns platform events into calls on the components of nodes. Feed is the entry: it emits the raw
 * event, keeps the sets of held keys and buttons, and hands pointer events to Down, Move, Up or
 * Scroll. Down asks Pick for the node under the pixel and stores a record under the pointer's id;
 * Move and Up work from that record. Pick collects the scene afresh, then tries the render
 * system's graphics before the colliders. Handlers are found by walking up from a node, and what
 * they throw is logged here.
 */
#include "host/input/input.h"

#include <glm/geometric.hpp>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/scene/scene.h"

namespace host::input {

bool BoxCollider2D::Contains(glm::vec2 world) const {
    // The test runs in the node's local space, so without a node there is nothing to test in.
    // Edges count as inside: with size {2, 1} and offset {1, 0}, local x from 0 to 2 and y from
    // -0.5 to 0.5 are hits.
    if (!HasNode()) return false;
    const glm::vec3 local = GetNode().InverseTransformPoint(glm::vec3(world, 0));
    const glm::vec2 half = size * 0.5f;
    const glm::vec2 p = glm::vec2(local.x, local.y) - offset;
    return p.x >= -half.x && p.x <= half.x && p.y >= -half.y && p.y <= half.y;
}

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

render::RenderSystem& InputSystem::Renderer() {
    return App::Get().Service<render::RenderSystem>();
}

void InputSystem::EnsureCollected() {
    // Picking sees the scene as it is now, also with no window (nothing else collects then) and
    // after changes made since the last frame was drawn. Presses are rare; this is cheap enough.
    auto& renderer = Renderer();
    renderer.Collect(scratch_, renderer.ScreenWidth(), renderer.ScreenHeight());
}

glm::vec2 InputSystem::ToWorld(glm::vec2 screen) {
    return Renderer().ScreenToWorld(screen);
}

namespace {

// The last hit in traversal order: later siblings and children draw on top.
void PickCollider(Node& node, glm::vec2 world, int mask, Node*& hit) {
    // An inactive or expired node hides its whole subtree, since the walk ends before its
    // children.
    if (!node.IsActiveSelf() || node.IsExpired()) return;
    for (auto* collider : node.GetComponents<BoxCollider2D>()) {
        // The layer is cut to 0..31 to keep the shift within an int, so layer 33 acts as layer 1.
        // With mask 5 (bits 0 and 2) colliders on layers 0 and 2 can be hit, one on layer 1
        // cannot.
        if (collider->IsActiveAndEnabled() && ((1 << (collider->layer & 31)) & mask) &&
            collider->Contains(world))
            hit = &node;
    }
    for (const auto& child : node.Children())
        PickCollider(*child, world, mask, hit);
}

template <class H, class Call>
void Send(Node* node, PointerEvent& event, Call call) {
    // Without an enabled handler on the node or above it nothing happens. A throw ends here, so
    // the caller still finishes its own steps, such as the check of `used` in Up.
    if (H* handler = FindHandler<H>(node)) {
        try {
            call(*handler, event);
        } catch (...) {
            LogException("Input", std::current_exception());
        }
    }
}

}  // namespace

Node* InputSystem::Pick(glm::vec2 screen) {
    // Must come before the mapping and the picking below, which answer from what was collected.
    EnsureCollected();
    const glm::vec2 world = ToWorld(screen);
    if (render::Graphic* graphic = Renderer().PickGraphic(world)) return &graphic->GetNode();
    auto* scenes = SceneManager::Current();
    if (!scenes) return nullptr;
    const auto* camera = Renderer().MainCamera();
    // With no main camera ~0 sets every bit, so colliders on all layers can be hit.
    const int mask = camera ? camera->eventMask : ~0;
    Node* hit = nullptr;
    std::vector<Scene*> order = scenes->LoadedScenes();
    // The persistent scene goes last, and a later hit overwrites an earlier one, so its colliders
    // win over those of the loaded scenes.
    order.push_back(&scenes->PersistentScene());
    for (Scene* scene : order) {
        for (Node* root : scene->Roots())
            PickCollider(*root, world, mask, hit);
    }
    return hit;
}

void InputSystem::Feed(const render::PlatformEvent& event) {
    using Type = render::PlatformEvent::Type;
    onEvent.Emit(event);
    switch (event.type) {
        case Type::PointerDown:
            // Recorded before Down, which ignores buttons other than 1, so IsMouseButtonHeld also
            // knows those and presses that the filter swallows.
            if (event.pointer == -1) heldButtons_.insert(event.button);
            Down(event);
            break;
        case Type::PointerMove:
            Move(event);
            break;
        case Type::PointerUp:
            if (event.pointer == -1) heldButtons_.erase(event.button);
            Up(event);
            break;
        case Type::Wheel:
            Scroll(event);
            break;
        case Type::KeyDown: {
            const auto key = static_cast<render::KeyCode>(event.key);
            // The set changes before the signal, so a listener that asks IsKeyHeld already finds
            // this key down. A repeated KeyDown leaves the set as it is but emits again.
            heldKeys_.insert(key);
            onKeyDown.Emit(key);
            if (key == render::KeyCode::Escape) onBack.Emit();
            break;
        }
        case Type::KeyUp:
            heldKeys_.erase(static_cast<render::KeyCode>(event.key));
            onKeyUp.Emit(static_cast<render::KeyCode>(event.key));
            break;
        case Type::Text:
            onText.Emit(event.text);
            break;
        default:
            break;
    }
}

int InputSystem::FingerCount() const {
    int fingers = 0;
    // The condition adds 0 or 1: with the mouse and two fingers down the answer is 2.
    for (const auto& [id, pointer] : pointers_)
        fingers += id != -1 && pointer.down;
    return fingers;
}

void InputSystem::Down(const render::PlatformEvent& platform) {
    if (platform.pointer == -1 && platform.button != 1) return;  // only the main button presses
    const glm::vec2 screen{platform.x, platform.y};
    if (platform.pointer == -1) lastMouse_ = screen;
    Node* hit = Pick(screen);
    Pointer pointer;
    pointer.event.pointer = platform.pointer;
    pointer.event.screen = screen;
    pointer.event.world = pointer.event.pressWorld = ToWorld(screen);
    pointer.pressScreen = screen;
    pointer.event.pressed = hit;
    // A swallowed press stores no record, so with none left from before, the Move and Up that
    // follow return at once.
    if (pressFilter && !pressFilter(pointer.event)) return;
    pointer.down = true;
    onPointerDownAnywhere.Emit(pointer.event.world);
    // The handler gets the stored event, so what it changes there is still set in later moves and
    // the release. A std::map reference stays good while other pointers are added.
    auto& stored = pointers_[platform.pointer] = pointer;
    if (hit) Send<IPointerDownHandler>(hit, stored.event, [](auto& h, auto& e) { h.OnPointerDown(e); });
}

void InputSystem::Move(const render::PlatformEvent& platform) {
    const glm::vec2 screen{platform.x, platform.y};
    if (platform.pointer == -1) lastMouse_ = screen;
    auto it = pointers_.find(platform.pointer);
    // A mouse moving without a press ends here, having only updated lastMouse_ for Scroll and
    // MousePosition.
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& pointer = it->second;
    const glm::vec2 world = ToWorld(screen);
    // event.world still holds the previous position, so the delta must be taken before it is
    // replaced: from (1, 2) to (4, 6) it is (3, 4).
    pointer.event.delta = world - pointer.event.world;
    pointer.event.world = world;
    pointer.event.screen = screen;
    // Measured in pixels from the press, not from the last move. At a threshold of 12 an offset of
    // (9, 9), about 12.7, starts a drag and (8, 8), about 11.3, does not. Once set, dragging stays
    // on until the release.
    if (!pointer.event.dragging && glm::distance(screen, pointer.pressScreen) >= dragThreshold) {
        pointer.event.dragging = true;
        // The drag goes to the nearest drag handler above the pressed node.
        Node* pressed = pointer.event.pressed.Get();
        if (auto* handler = FindHandler<IBeginDragHandler>(pressed)) {
            // A handler need not be a Component. If it is none, dragTarget stays empty and no
            // OnDrag or OnEndDrag follows.
            if (auto* component = dynamic_cast<Component*>(handler))
                pointer.dragTarget = &component->GetNode();
            try {
                handler->OnBeginDrag(pointer.event);
            } catch (...) {
                LogException("Input", std::current_exception());
            }
        } else if (auto* drag = FindHandler<IDragHandler>(pressed)) {
            if (auto* component = dynamic_cast<Component*>(drag)) pointer.dragTarget = &component->GetNode();
        }
    }
    // The move that starts a drag also brings the first OnDrag, right after OnBeginDrag.
    if (pointer.event.dragging && pointer.dragTarget)
        Send<IDragHandler>(pointer.dragTarget.Get(), pointer.event, [](auto& h, auto& e) { h.OnDrag(e); });
}

void InputSystem::Up(const render::PlatformEvent& platform) {
    auto it = pointers_.find(platform.pointer);
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, so a handler already finds this pointer gone from
    // FingerCount.
    Pointer pointer = it->second;
    pointers_.erase(it);
    if (!pointer.down) return;
    const glm::vec2 screen{platform.x, platform.y};
    pointer.event.screen = screen;
    pointer.event.world = ToWorld(screen);
    Node* pressed = pointer.event.pressed.Get();
    if (pressed) Send<IPointerUpHandler>(pressed, pointer.event, [](auto& h, auto& e) { h.OnPointerUp(e); });
    // A drag never ends as a click, even when nothing took it.
    if (pointer.event.dragging) {
        if (pointer.dragTarget)
            Send<IEndDragHandler>(pointer.dragTarget.Get(), pointer.event,
                                  [](auto& h, auto& e) { h.OnEndDrag(e); });
        return;
    }
    // A click lands where it was pressed: the release must hit the same handler.
    Node* released = Pick(screen);
    if (!pressed || !released) return;
    auto* handler = FindHandler<IPointerClickHandler>(pressed);
    // The two nodes may differ, such as a button's label and its background, as long as both lead
    // up to the same handler object.
    if (!handler || handler != FindHandler<IPointerClickHandler>(released)) return;
    pointer.event.used = true;
    Send<IPointerClickHandler>(pressed, pointer.event, [](auto& h, auto& e) { h.OnPointerClick(e); });
    if (pointer.event.used) onPressUsed.Emit(platform.pointer);
}

void InputSystem::Scroll(const render::PlatformEvent& platform) {
    PointerEvent event;
    // The wheel acts where the mouse was last seen, as platform.y carries the steps here and not a
    // position.
    event.screen = lastMouse_;
    event.world = ToWorld(lastMouse_);
    event.scroll = platform.y;
    if (Node* hit = Pick(lastMouse_))
        Send<IScrollHandler>(hit, event, [](auto& h, auto& e) { h.OnScroll(e); });
}

}  // namespace host::input
