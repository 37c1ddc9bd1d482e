/*
 * Finds a node's ancestor by name and, separately, shrinks a rectangle once to keep it partly
 * clear of the screen's unsafe margins.
 */
#include "ui/ranking/ranking_helpers.h"

#include "foundation/scene/safe_area.h"

namespace ui::ranking {

host::Node* Extensions::FindParentRecursive(const host::Node& node, std::string_view name) {
    for (host::Node* parent : TraverseParents(node))
        if (parent->name == name) return parent;
    return nullptr;
}

void MinMaxSafeArea::Start() {
    host::Node& node = GetNode();
    if (!node.rect) return;
    const auto& screen = foundation::DeviceScreen::Get();
    const host::Rect safe = screen.SafeArea();
    const float height = static_cast<float>(screen.Height());
    const float bottomMargin = safe.min.y;
    const float topMargin = height - (safe.min.y + safe.size.y);
    if (bottomMargin <= 0 && topMargin <= 0) return;
    // The anchors stay; the lower edge rises by `lower` and the upper edge comes down by `upper`.
    host::RectTransform& rect = *node.rect;
    const float lower = kShare * bottomMargin;
    const float upper = kShare * topMargin;
    rect.sizeDelta.y -= lower + upper;
    // Moving an edge shifts the pivot point by its distance from the opposite edge. With margins
    // of 50 below and 100 above, `lower` is 20 and `upper` 40: the height drops by 60 and a
    // centred pivot moves by 10 - 20 = -10.
    rect.anchoredPosition.y += lower * (1 - rect.pivot.y) - upper * rect.pivot.y;
}

}  // namespace ui::ranking
