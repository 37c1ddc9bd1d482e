/*
 * Answers timed and frame waits from one app-wide store, and reads or edits scene rectangles
 * through their anchored position, size and pivot. The edge setters share one path: read both
 * corner offsets, replace one coordinate, then turn the pair back into size and position.
 */
#include "ui/screen/extensions.h"

#include <vector>

#include "host/core/app.h"
#include "host/render/graphics.h"

namespace ui {

YieldInstructionCache::Store& YieldInstructionCache::Cache() {
    return host::App::Get().Service<Store>();
}

const TimedWait& YieldInstructionCache::WaitForSeconds(float seconds) {
    auto& cache = Cache().timeInterval;
    auto found = cache.find(seconds);
    // The map owns each wait through a pointer, so a reference handed out earlier stays valid as
    // entries are added.
    if (found == cache.end()) found = cache.emplace(seconds, std::make_unique<TimedWait>(seconds)).first;
    return *found->second;
}

const FrameWait& YieldInstructionCache::WaitForEndOfFrame() {
    return Cache().endOfFrame;
}

const FrameWait& YieldInstructionCache::WaitForFixedUpdate() {
    return Cache().fixedUpdate;
}

std::size_t YieldInstructionCache::Count() {
    return Cache().timeInterval.size();
}

host::render::Canvas* Extensions::GetParentCanvas(const host::Node* node) {
    return GetComponentInParentRecursive<host::render::Canvas>(node);
}

glm::vec3 Extensions::GetLocalPositionInCanvas(const host::Node* rect) {
    if (!rect || !rect->rect) return glm::vec3(0);
    const host::render::Canvas* canvas = GetParentCanvas(rect);
    if (!canvas) return glm::vec3(0);
    const glm::vec3 world = rect->TransformPoint(glm::vec3(rect->rect->pivot, 0));
    return canvas->GetNode().InverseTransformPoint(world);
}

int Extensions::ToMilliseconds(float valueInSecond) {
    // Widening to double keeps the truncation exact: 0.29f lies just under 0.29 and gives 289,
    // while a float product would round up to 290.
    return static_cast<int>(static_cast<double>(valueInSecond) * 1000.0);
}

void Extensions::HideAllChildren(host::Node& node) {
    // A copy: deactivating may run code that changes the children.
    const std::vector<host::Ref<host::Node>> children = node.Children();
    for (const auto& child : children) {
        if (child->IsActiveSelf()) child->SetActive(false);
    }
}

host::Node* Extensions::ActivateChild(host::Node& node, std::string_view name) {
    if (name.empty()) return nullptr;
    host::Node* child = node.Find(name);
    if (child) child->SetActive(true);
    return child;
}

// The pivot splits the size around the position: at position x 10, width 100 and pivot 0.5 the
// left offset is 10 - 50 = -40 and the right one 60. The node must have a rectangle.
glm::vec2 Extensions::OffsetMin(const host::Node& node) {
    const host::RectTransform& rect = *node.rect;
    return rect.anchoredPosition - rect.sizeDelta * rect.pivot;
}

glm::vec2 Extensions::OffsetMax(const host::Node& node) {
    const host::RectTransform& rect = *node.rect;
    return rect.anchoredPosition + rect.sizeDelta * (glm::vec2(1) - rect.pivot);
}

namespace {

// Moves one offset and keeps the other, as the rectangle's size and position change together.
void SetOffsets(host::Node& node, glm::vec2 offsetMin, glm::vec2 offsetMax) {
    host::RectTransform& rect = node.EnsureRect();
    rect.sizeDelta = offsetMax - offsetMin;
    // Needs the new size, so it follows the line above: offsets -20 and 60 give width 80 and, at
    // pivot 0.5, position 20.
    rect.anchoredPosition = offsetMin + rect.sizeDelta * rect.pivot;
}

}  // namespace

void Extensions::SetLeft(host::Node& rect, float left) {
    glm::vec2 low = OffsetMin(rect);
    low.x = left;
    SetOffsets(rect, low, OffsetMax(rect));
}

void Extensions::SetRight(host::Node& rect, float right) {
    glm::vec2 high = OffsetMax(rect);
    // Positive values move the edge inward from its anchor, which is a negative upper-right
    // offset: 30 becomes -30.
    high.x = -right;
    SetOffsets(rect, OffsetMin(rect), high);
}

void Extensions::SetTop(host::Node& rect, float top) {
    glm::vec2 high = OffsetMax(rect);
    high.y = -top;
    SetOffsets(rect, OffsetMin(rect), high);
}

void Extensions::SetBottom(host::Node& rect, float bottom) {
    glm::vec2 low = OffsetMin(rect);
    low.y = bottom;
    SetOffsets(rect, low, OffsetMax(rect));
}

void Extensions::SetNativeSize(host::render::UiImage& image, float scale) {
    if (!image.sprite) return;
    host::RectTransform& rect = image.GetNode().EnsureRect();
    // With both anchors at one point the size delta is the whole size; with them apart it would be
    // added to the span between them.
    rect.anchorMax = rect.anchorMin;
    // A sprite's size is its pixel rectangle over the atlas's pixels per unit.
    rect.sizeDelta = image.sprite->size * scale;
}

}  // namespace ui
