/*
 * Hit-tests the pointer against box colliders and keeps, per touch id, an ordered list of the
 * nodes selected. A press toggles the node under it, a drag adds a second node to a list holding
 * exactly one, and a cancelled press drops the list. ReportWhen then answers if the list has the
 * wanted length: two while dragging, one on release. Positions pass through ScreenToWorldPoint
 * into RaycastWorld, which walks the node trees of the scenes. Reporting leaves touchInfos
 * unchanged, so a continuing drag is answered again on later moved frames until the list changes.
 */
#include "kestrova_view/input/input_handlers.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"

namespace kestrova::view {

namespace {

// The last hit in hierarchy order wins: later siblings and children draw on top.
void PickCollider(host::Node& node, glm::vec2 world, int mask, host::Node*& hit) {
    // Returning before the recursion cuts off the whole subtree: an active child of an inactive
    // node cannot be hit.
    if (!node.IsActiveSelf() || node.IsExpired()) return;
    for (auto* collider : node.GetComponents<host::input::BoxCollider2D>()) {
        // The layer number selects one bit of the mask: layer 3 gives 8, so mask 8 lets it through
        // and mask 4 does not. The & 31 keeps the shift within the width of an int.
        if (collider->IsActiveAndEnabled() && ((1 << (collider->layer & 31)) & mask) &&
            collider->Contains(world))
            hit = &node;
    }
    // Children come after the node's own colliders, so a hit in a child replaces the parent's.
    // There is no early exit, because a later node may still lie on top.
    for (const auto& child : node.Children())
        PickCollider(*child, world, mask, hit);
}

}  // namespace

RaycastHit2D RaycastWorld(glm::vec2 world, int layerMask) {
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return {};
    host::Node* hit = nullptr;
    // A separate vector, so appending to it does not change what the scene manager holds. The
    // persistent scene goes last, which lets its objects win over those of the loaded scenes.
    std::vector<host::Scene*> order = scenes->LoadedScenes();
    order.push_back(&scenes->PersistentScene());
    for (host::Scene* scene : order) {
        for (host::Node* root : scene->Roots())
            PickCollider(*root, world, layerMask, hit);
    }
    if (!hit) return {};
    return {host::Handle<host::Node>(hit), world};
}

glm::vec2 ScreenToWorldPoint(glm::vec2 screen) {
    auto& renderer = host::App::Get().Service<host::render::RenderSystem>();
    // The conversion is that of the last collected screen; with no window nothing else collects.
    if (renderer.CollectedFrame() != host::App::Get().Time().frameCount) {
        // The draw list is thrown away; Collect is run for the conversion it leaves in the
        // renderer, which ScreenToWorld below relies on.
        host::render::DrawList scratch;
        renderer.Collect(scratch, renderer.ScreenWidth(), renderer.ScreenHeight());
    }
    return renderer.ScreenToWorld(screen);
}

// The pointer is not owned, here or in the other constructor: the input source must outlive the
// handler.
InputHandler::InputHandler() : input_(&host::App::Get().Service<PointerFrame>()) {}

RaycastHit2D InputHandler::Raycast(glm::vec3 screenPosition) const {
    return RaycastWorld(ScreenToWorldPoint({screenPosition.x, screenPosition.y}), kDefaultRaycastLayers);
}

// The first use of an id creates its list. A node already listed is ignored, so a drag that is
// still over the pressed node leaves the count at one and is not taken for a swipe.
void InputHandler::AddObject(const std::string& touchId, const host::Handle<host::Node>& go) {
    auto& list = touchInfos[touchId];
    if (std::find(list.begin(), list.end(), go) == list.end()) list.push_back(go);
}

// The order of the remaining nodes is kept. A list that becomes empty stays in the map and counts
// as 0, just as an unknown id does.
void InputHandler::RemoveObject(const std::string& touchId, const host::Handle<host::Node>& go) {
    auto it = touchInfos.find(touchId);
    if (it == touchInfos.end()) return;
    auto& list = it->second;
    if (auto found = std::find(list.begin(), list.end(), go); found != list.end()) list.erase(found);
}

bool InputHandler::HasObject(const std::string& touchId, const host::Handle<host::Node>& go) const {
    auto it = touchInfos.find(touchId);
    return it != touchInfos.end() && std::find(it->second.begin(), it->second.end(), go) != it->second.end();
}

int InputHandler::GetSelectedObjectCount(const std::string& touchId) const {
    auto it = touchInfos.find(touchId);
    return it == touchInfos.end() ? 0 : static_cast<int>(it->second.size());
}

// An index outside the list is ignored. Later nodes move down by one, so removing several by index
// has to run from the highest to the lowest.
void InputHandler::RemoveSelectObject(const std::string& touchId, int i) {
    auto it = touchInfos.find(touchId);
    if (it == touchInfos.end() || i < 0 || i >= static_cast<int>(it->second.size())) return;
    it->second.erase(it->second.begin() + i);
}

void InputHandler::RemoveTouchInfo(const std::string& touchId) {
    touchInfos.erase(touchId);
}

// With [A] kept from an earlier tap, pressing A empties the list and the release reports nothing.
// Pressing B instead gives [A, B], which the next moved or held frame reports as a pair.
void InputHandler::Toggle(const std::string& touchId, const RaycastHit2D& hit) {
    if (HasObject(touchId, hit.node))
        RemoveObject(touchId, hit.node);
    else
        AddObject(touchId, hit.node);
}

std::string InputHandler::TakeTouchId(const std::string& own) {
    // The id is copied out before the member is cleared; the other order would lose it.
    std::string id = savedTouchId.empty() ? own : savedTouchId;
    savedTouchId.clear();
    return id;
}

// The count must be at least 1: a match then proves that the id has an entry, so at() cannot
// throw. With 0, an unknown id would match and at() would throw.
std::optional<TouchData> InputHandler::ReportWhen(const std::string& touchId, int count) const {
    if (GetSelectedObjectCount(touchId) != count) return std::nullopt;
    return TouchData(touchId, touchInfos.at(touchId));
}

std::optional<TouchData> SingleTouch::Update() {
    if (EditorPopupOpen() || Input().Touches().empty()) return std::nullopt;
    const Touch touch = Input().Touches().front();
    const std::string id = TakeTouchId(std::to_string(touch.fingerId));
    switch (touch.phase) {
        case TouchPhase::Began:
            if (const RaycastHit2D hit = Raycast({touch.position, 0})) Toggle(id, hit);
            return std::nullopt;
        // With [A] listed and B under the pointer, the list becomes [A, B] and is reported in the
        // same frame. Moving on to C adds nothing, since the count is no longer one.
        case TouchPhase::Moved: {
            // The pointer position, which a touch screen moves with its first finger.
            if (const RaycastHit2D hit = Raycast({Input().MousePosition(), 0});
                hit && GetSelectedObjectCount(id) == 1)
                AddObject(id, hit.node);
            return ReportWhen(id, 2);
        }
        case TouchPhase::Ended:
            // A pair has been answered during the drag, so its release finds two nodes and reports
            // nothing.
            return ReportWhen(id, 1);
        case TouchPhase::Canceled:
            RemoveTouchInfo(id);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Lists are keyed by the finger id as text, so fingers 3 and 4 use "3" and "4". A touch with
// nothing to report passes on to the next, so one poll can apply several presses.
std::optional<TouchData> MultiTouch::Update() {
    if (EditorPopupOpen()) return std::nullopt;
    const std::vector<Touch> touches = Input().Touches();
    for (const Touch& touch : touches) {
        const std::string own = std::to_string(touch.fingerId);
        switch (touch.phase) {
            case TouchPhase::Ended:
                if (auto report = ReportWhen(own, 1)) return report;
                break;
            case TouchPhase::Moved: {
                if (const RaycastHit2D hit = Raycast({Input().MousePosition(), 0});
                    hit && GetSelectedObjectCount(own) == 1)
                    AddObject(own, hit.node);
                if (auto report = ReportWhen(own, 2)) return report;
                break;
            }
            case TouchPhase::Began: {
                const std::string id = TakeTouchId(own);
                if (const RaycastHit2D hit = Raycast({touch.position, 0})) Toggle(id, hit);
                break;
            }
            case TouchPhase::Canceled:
                RemoveTouchInfo(own);
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

std::optional<TouchData> EditorTouch::Update() {
    if (EditorPopupOpen()) return std::nullopt;
    const std::string id = TakeTouchId(TOUCH_ID);
    const glm::vec3 mouse{Input().MousePosition(), 0};
    int wanted = 0;
    // Tested before the held state, because PointerFrame sets both on the frame of a press; the
    // other way round a press would be handled as a drag and never toggle.
    if (Input().MouseButtonDown()) {
        if (const RaycastHit2D hit = Raycast(mouse)) Toggle(id, hit);
        return std::nullopt;
    }
    if (Input().MouseButton()) {
        if (const RaycastHit2D hit = Raycast(mouse); hit && GetSelectedObjectCount(id) == 1)
            AddObject(id, hit.node);
        wanted = 2;
    } else if (Input().MouseButtonUp()) {
        wanted = 1;
    } else if (Input().MouseButtonCanceled()) {
        RemoveTouchInfo(id);
        return std::nullopt;
    } else {
        return std::nullopt;
    }
    return ReportWhen(id, wanted);
}

std::optional<RaycastHit2D> RaycastUtility::GetRaycastHit(const IPointerInput& input,
                                                          const std::vector<glm::vec3>* worldCorners,
                                                          int layer) {
    const glm::vec2 point = ScreenToWorldPoint(input.MousePosition());
    // A null list or one with fewer than three corners skips the bounds test, and the ray is cast
    // wherever the pointer is.
    if (worldCorners && worldCorners->size() > 2) {
        const glm::vec3& low = (*worldCorners)[0];
        const glm::vec3& high = (*worldCorners)[2];
        if (point.x < low.x || point.x > high.x || point.y < low.y || point.y > high.y) return std::nullopt;
    }
    // Inside the rectangle but over no collider, the optional holds an empty hit, which differs
    // from the nullopt for outside. Callers must test both levels.
    return RaycastWorld(point, 1 << (layer & 31));
}

}  // namespace kestrova::view
