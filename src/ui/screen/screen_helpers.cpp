/*
 * Fits rectangles, sorting orders, layouts and scales to the device or to a parent, mostly when a
 * component starts or is enabled. Prefab parts may appear after a component is enabled, so several
 * components repeat their work at start or look again later. Sorting orders are computed from a
 * base canvas rather than added to the current value, so repeating the work does not climb.
 */
#include "ui/screen/screen_helpers.h"

#include <optional>

#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/screen/extensions.h"

namespace ui {

// ---- safe areas

void CustomSafeArea::ChangeSafeAreaInRatio(host::Rect& safeArea) {
    // Taken before the origin moves, so that lowering the bottom leaves the top edge in place.
    const float topEdge = safeArea.min.y + safeArea.size.y;
    const float rightEdge = safeArea.min.x + safeArea.size.x;
    if (bottom) {
        // With an area from 0.1 to 0.9, the bottom inset shrinks to 0.06 and the height grows from
        // 0.8 to 0.84.
        safeArea.min.y *= 0.6f;
        safeArea.size.y = topEdge - safeArea.min.y;
    } else {
        safeArea.min = glm::vec2(0);
        safeArea.size = glm::vec2(rightEdge, topEdge);
    }
    if (top) {
        const float edge = safeArea.min.y + safeArea.size.y;
        // The gap above shrinks by 40 %: an edge at 0.9 moves to 0.94, so from a bottom of 0.06
        // the height is 0.88.
        safeArea.size.y = edge + (1 - edge) * 0.4f - safeArea.min.y;
    } else {
        safeArea.size = glm::vec2(1) - safeArea.min;
    }
}

namespace {

struct SizeDifferenceCache {
    std::optional<float> value;
};

}  // namespace

float SimpleSafeArea::SizeDifference() {
    auto& cache = host::App::Get().Service<SizeDifferenceCache>();
    if (!cache.value) {
        const auto& screen = foundation::DeviceScreen::Get();
        const host::Rect area = screen.SafeArea();
        // On a screen 2000 high with a safe area from 60 to 1900, this is 100.
        cache.value = static_cast<float>(screen.Height()) - (area.min.y + area.size.y);
    }
    return *cache.value;
}

void SimpleSafeArea::Start() {
    host::Node& node = GetNode();
    if (!node.rect) return;
    const float difference = SizeDifference();
    switch (type) {
        case Type::Move: {
            const glm::vec3 direction = move == Direction::Up ? glm::vec3(0, 1, 0) : glm::vec3(0, -1, 0);
            // An inset of 100 moves the node by 50 at sensitivity 1 and by the full 100 at 2; the
            // resizing cases ignore sensitivity.
            node.SetLocalPosition(node.LocalPosition() + direction * sensitivity * difference * 0.5f);
            break;
        }
        case Type::Expand:
            node.rect->sizeDelta.y += difference * 0.5f;
            break;
        case Type::Shrink:
            node.rect->sizeDelta.y -= difference * 0.5f;
            break;
    }
}

// ---- sorting orders

void CanvasUpdateChildrenOrder::UpdateChildrenOrder() {
    const auto* own = GetComponent<host::render::Canvas>();
    if (!own) return;
    // Canvases here draw with the scene's one camera, so there is no camera to hand over.
    std::vector<host::Node*> entries;
    for (const auto& entry : orderedChildren)
        entries.push_back(entry.Get());
    for (const std::string& path : orderedChildPaths)
        entries.push_back(GetNode().Find(path));
    int position = 0;
    for (host::Node* child : entries) {
        ++position;  // an entry with nothing to sort still takes its step
        if (!child) continue;
        // Positions count from 1: over a canvas at 20 with step 10 the entries get 30, 40 and 50,
        // and if the second is missing the third still gets 50.
        const int order = own->sortingOrder + orderStep * position;
        if (auto* canvas = child->GetComponent<host::render::Canvas>()) {
            canvas->sortingLayer = own->sortingLayer;
            canvas->sortingOrder = order;
        } else if (auto* renderer = child->GetComponent<host::render::Renderable>()) {
            renderer->sortingLayer = own->sortingLayer;
            renderer->sortingOrder = order;
        }
    }
}

void CanvasUpdateSortingOrder::OnEnable() {
    if (!canvas) canvas = GetComponent<host::render::Canvas>();
    if (auto* own = canvas.Get()) previousSortingOrder = own->sortingOrder;
    UpdateCanvas();
}

void CanvasUpdateSortingOrder::UpdateCanvas() {
    if (!canvas) {
        // A prefab adds the canvas after this component is enabled.
        canvas = GetComponent<host::render::Canvas>();
        if (auto* found = canvas.Get()) previousSortingOrder = found->sortingOrder;
    }
    const auto* parent = parentCanvas.Get();
    auto* own = canvas.Get();
    if (!parent || !own) return;
    const int target = parent->sortingOrder + additionalSortingOrder;
    // Compares with the order last read or written here, not the canvas's present one, so an order
    // set by other code stays until the target changes.
    if (previousSortingOrder == target) return;
    own->sortingOrder = target;
    previousSortingOrder = own->sortingOrder;
}

void SortingOrderAutoUpdate::Lift() {
    // The base is the nearest canvas above this object: taking its own canvas as the base
    // would climb another step at every enabling.
    const host::render::Canvas* base = Extensions::GetParentCanvas(GetNode().Parent());
    if (!base) return;
    if (auto* canvas = GetComponent<host::render::Canvas>()) {
        canvas->sortingLayer = base->sortingLayer;
        canvas->sortingOrder = base->sortingOrder + AddSortingOrder;
    }
    if (auto* group = GetComponent<host::render::SortingGroup>()) {
        group->sortingLayer = base->sortingLayer;
        // Over a base at 20 the canvas gets 120 and the group 121, so the group sorts above a
        // canvas on the same object.
        group->sortingOrder = base->sortingOrder + AddSortingOrder + 1;
    }
}

// ---- layout, masks, tracing

void LayoutSizeUpdater::OnEnable() {
    StartRoutine(RebuildWhenActive());
}

host::Task<> LayoutSizeUpdater::RebuildWhenActive() {
    host::Handle<host::Node> node(&GetNode());
    co_await host::WaitUntil([node] { return !node || node->IsActiveSelf(); });
    for (const std::string& path : layoutPaths) {
        host::Node* found = GetNode().Find(path);
        layouts.emplace_back(found ? found->GetComponent<host::controls::VerticalLayout>() : nullptr);
    }
    // Emptied so that the next enabling, which runs this routine again, does not add the same
    // layouts twice.
    layoutPaths.clear();
    for (const auto& entry : layouts) {
        if (auto* layout = entry.Get()) host::controls::RebuildLayout(layout->GetNode());
    }
}

void SpriteMaskScaler::Start() {
    const host::Node* parent = GetNode().Parent();
    if (!parent || !parent->rect) return;
    // A parent 3 by 2 gives a scale of 300 by 200 at the default mask size of 100.
    const glm::vec2 size = parent->LocalRect().size;
    GetNode().SetLocalScale(glm::vec3(size.x * maskSize, size.y * maskSize, 1));
}

void TransformTracer::Update() {
    // Once the target is gone the object stays where it last was.
    if (const host::Node* followed = target.Get()) GetNode().SetWorldPosition(followed->WorldPosition());
}

}  // namespace ui
