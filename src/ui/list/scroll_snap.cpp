/*
 * A carousel that comes to rest with one item in the middle of the view. Refresh collects the
 * content's active children, pads them and lays them out; moves and dots have nothing to work on
 * until it has run, and LateUpdate calls it once. Prev, Next, Move and the end of a drag choose a
 * target item through SetTargetItem, which reports a change and repaints the dots at once. Update
 * then glides the content there and clears the target on arrival.
 */
#include "ui/list/scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace ui {

HorizontalScrollRectSnap::HorizontalScrollRectSnap() {
    horizontal = true;
    vertical = false;
}

void HorizontalScrollRectSnap::SetItemIndicatorAlign(ItemIndicatorAlign align) {
    if (align == itemIndicatorAlign_) return;
    itemIndicatorAlign_ = align;
    RefreshIndicator();
}

void HorizontalScrollRectSnap::SetIndicatorInterval(float interval) {
    if (interval == indicatorInterval_) return;
    indicatorInterval_ = interval;
    RefreshIndicator();
}

void HorizontalScrollRectSnap::SetIndicatorOffset(float offset) {
    if (offset == indicatorOffset_) return;
    indicatorOffset_ = offset;
    RefreshIndicator();
}

IScrollRectSnap* HorizontalScrollRectSnap::Listener() {
    host::Node* node = eventListener.Get();
    return node ? node->GetComponent<IScrollRectSnap>() : nullptr;
}

float HorizontalScrollRectSnap::ViewWidth() const {
    return ViewportNode().LocalRect().size.x;
}

void HorizontalScrollRectSnap::LateUpdate() {
    ScrollView::LateUpdate();
    // At the end of the first frame, once the scene has set the items up.
    if (!refreshed_) {
        refreshed_ = true;
        Refresh();
    }
}

void HorizontalScrollRectSnap::Refresh() {
    host::Node* node = content.Get();
    if (!node) return;
    auto& rect = node->EnsureRect();
    // The content hangs from the left edge and stretches to full height, so x 0 is the start and
    // negative x is scrolled on.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {0, 1};
    rect.pivot = {0, 0.5f};
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta.y = 0;
    // The content is back at its start, so the first item is current again.
    lastIndex_ = 0;
    targetItem_ = nullptr;
    movementType = host::controls::MovementType::Unrestricted;
    inertia = false;  // this carousel clamps and glides itself

    auto* layout = node->GetComponent<host::controls::HorizontalLayout>();
    if (!layout) layout = &node->AddComponent<host::controls::HorizontalLayout>();
    layout->childAlignment = host::controls::Alignment::MiddleLeft;
    layout->controlChildWidth = layout->controlChildHeight = false;
    auto* fitter = node->GetComponent<host::controls::ContentSizeFitter>();
    if (!fitter) fitter = &node->AddComponent<host::controls::ContentSizeFitter>();
    fitter->horizontalFit = host::controls::FitMode::PreferredSize;
    fitter->verticalFit = host::controls::FitMode::Unconstrained;

    items_.clear();
    IScrollRectSnap* listener = Listener();
    for (const auto& child : node->Children()) {
        // Inactive children are left out, so an index counts active items, not children. The
        // listener runs before the sizes are read below and may still change the item.
        if (!child->IsActiveSelf()) continue;
        if (listener) listener->OnUpdateItem(static_cast<int>(items_.size()), *child);
        items_.emplace_back(child.Get());
    }
    if (!items_.empty()) {
        const float view = ViewWidth();
        const float first = items_.front()->LocalRect().size.x;
        const float last = items_.back()->LocalRect().size.x;
        // This padding lets the first and last item reach the middle: a 300 wide item in a view of
        // 400 gets 50. Used as spacing, the same 50 starts the next item at 400, just outside the
        // view.
        layout->padding.x = std::trunc((view - first) / 2);
        layout->padding.y = std::trunc((view - last) / 2);
        if (useScreenSpacing) layout->spacing = layout->padding.x;
    }
    host::controls::RebuildLayout(*node);
    RefreshIndicator();
}

int HorizontalScrollRectSnap::IndexOf(const host::Node* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].Get() == item) return static_cast<int>(i);
    }
    return -1;
}

float HorizontalScrollRectSnap::OffsetOf(const host::Node& item) const {
    // Measured from the first item, so the padding drops out. Items of 300 with a spacing of 50
    // have offsets 0, 350 and 700, and content x -350 centres the second.
    const host::Node* first = items_.empty() ? nullptr : items_.front().Get();
    const float x0 = first && first->rect ? first->rect->anchoredPosition.x : 0;
    return (item.rect ? item.rect->anchoredPosition.x : 0) - x0;
}

void HorizontalScrollRectSnap::SetTargetItem(host::Node* item) {
    // Set before the index test, so a drag released near the item already current still glides
    // back to it, without an event. Null ends a glide.
    targetItem_ = item;
    if (!item) return;
    const int index = IndexOf(item);
    if (index < 0 || index == lastIndex_) return;
    onChangeItem.Emit(index, *item);
    if (IScrollRectSnap* listener = Listener()) listener->OnChangeItem(index, *item);
    // Updated after both notifications, which therefore run with the previous index still stored,
    // and before UpdateIndicator, which paints by it.
    lastIndex_ = index;
    if (itemIndicatorAlign_ == ItemIndicatorAlign::Disable)
        IndicatorParent().SetActive(false);
    else
        UpdateIndicator();
}

void HorizontalScrollRectSnap::Update() {
    host::Node* node = content.Get();
    host::Node* target = targetItem_.Get();
    if (!node || items_.empty() || !target || dragging_) return;
    auto& rect = node->EnsureRect();
    const float cx = rect.anchoredPosition.x;
    const float rest = -OffsetOf(*target);
    float x = 0;
    // Arrival clears the target, so from then on Update returns early.
    if (std::abs(cx - rest) < 1) {
        targetItem_ = nullptr;
        x = rest;
    } else {
        // The furthest the content should scroll: 1100 of content in a view of 400 leaves 700.
        const float room = node->LocalRect().size.x - ViewWidth();
        float goal = rest;
        // Pulled past either end: back to it first. The start, like the end, counts as reached
        // within a unit: halving the way to it would otherwise take some hundred frames to end.
        if (cx > 1)
            goal = 0;
        else if (cx < -1 - room)
            goal = -room;
        // snapSpeed is a share per frame, not per second: at 0.5 a way of 350 shrinks to 175, then
        // 87.5.
        x = cx + (goal - cx) * std::clamp(snapSpeed, 0.0f, 1.0f);
    }
    rect.anchoredPosition = {x, 0};
    onValueChanged.Emit(NormalizedPosition());
}

host::Node* HorizontalScrollRectSnap::GetClosestItem() const {
    const host::Node* node = content.Get();
    if (!node || items_.empty()) return nullptr;
    const float cx = node->rect ? node->rect->anchoredPosition.x : 0;
    host::Node* best = nullptr;
    float bestDistance = 0;
    for (const auto& handle : items_) {
        host::Node* item = handle.Get();
        if (!item) continue;
        // At content x -200, offsets 0, 350 and 700 are 200, 150 and 500 away, so the second item
        // is chosen; a tie keeps the earlier one.
        const float distance = std::abs(OffsetOf(*item) + cx);
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

void HorizontalScrollRectSnap::Prev(bool immediately) {
    // Counting from the pending target lets repeated calls during a glide go back one item each.
    host::Node* from = targetItem_ ? targetItem_.Get() : GetClosestItem();
    const int index = IndexOf(from);
    if (index < 0) return;
    if (index > 0) {
        host::Node* item = items_[static_cast<std::size_t>(index - 1)].Get();
        if (immediately && item)
            MoveImmediately(*item);
        else
            SetTargetItem(item);
        return;
    }
    SetTargetItem(from);  // at the first item: glide back onto it
}

void HorizontalScrollRectSnap::Next(bool immediately) {
    host::Node* from = targetItem_ ? targetItem_.Get() : GetClosestItem();
    const int index = IndexOf(from);
    if (index < 0) return;
    if (index + 1 < static_cast<int>(items_.size())) {
        host::Node* item = items_[static_cast<std::size_t>(index + 1)].Get();
        if (immediately && item)
            MoveImmediately(*item);
        else
            SetTargetItem(item);
        return;
    }
    SetTargetItem(from);
}

void HorizontalScrollRectSnap::Move(int index, bool immediately) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    host::Node* item = items_[static_cast<std::size_t>(index)].Get();
    if (!item) return;
    if (immediately)
        MoveImmediately(*item);
    else
        SetTargetItem(item);
}

void HorizontalScrollRectSnap::MoveImmediately(host::Node& target) {
    if (host::Node* node = content.Get()) {
        // The content is in place before SetTargetItem reports the change; the next Update finds
        // no distance left and clears the target.
        node->EnsureRect().anchoredPosition = {-OffsetOf(target), 0};
        onValueChanged.Emit(NormalizedPosition());
    }
    SetTargetItem(&target);
}

void HorizontalScrollRectSnap::OnBeginDrag(host::input::PointerEvent& event) {
    dragging_ = true;
    targetItem_ = nullptr;
    beginTime_ = host::App::Get().Time().time;
    if (content) beginPosX_ = event.screen.x;
    beginItem_ = GetClosestItem();
    ScrollView::OnBeginDrag(event);
}

void HorizontalScrollRectSnap::OnDrag(host::input::PointerEvent& event) {
    if (!dragging_) {
        // A drag that began elsewhere, handed on by a nested view.
        dragging_ = true;
        targetItem_ = nullptr;
        beginTime_ = host::App::Get().Time().time;
        beginPosX_ = event.screen.x;
        beginItem_ = GetClosestItem();
        // The base view gets its begin here unless it has already had one.
        if (!IsDragging()) ScrollView::OnBeginDrag(event);
    }
    ScrollView::OnDrag(event);
}

void HorizontalScrollRectSnap::OnEndDrag(host::input::PointerEvent& event) {
    ScrollView::OnEndDrag(event);
    dragging_ = false;
    const auto elapsed = static_cast<float>(host::App::Get().Time().time - beginTime_);
    if (useSwipeBySpeed && elapsed <= swipeThresholdTime) {
        // Positive when the finger went left, which means Next. From x 300 to 180 in 0.1 s is 1200
        // a second; a view 400 wide with swipeSensitivity 2 asks for 800. The lower bound on
        // elapsed avoids a division by zero.
        const float speed = (beginPosX_ - event.screen.x) / std::max(elapsed, 1e-6f);
        if (std::abs(speed) >= GetNode().LocalRect().size.x * swipeSensitivity) {
            // One item on from where the drag began, however far the finger went.
            targetItem_ = beginItem_;
            // Prev and Next count from targetItem_, which is why it was just set to the item the
            // drag started on.
            if (speed < 0)
                Prev(false);
            else
                Next(false);
            return;
        }
    }
    SetTargetItem(GetClosestItem());
}

// ---- indicator

host::Node& HorizontalScrollRectSnap::IndicatorParent() {
    if (host::Node* made = indicatorParent_.Get()) return *made;
    host::Ref<host::Node> node = host::Node::Create("Indicator", &GetNode());
    node->EnsureRect().sizeDelta = {0, 0};
    indicatorParent_ = node.Get();
    return *node;
}

host::render::UiImage& HorizontalScrollRectSnap::GetIcon() {
    host::render::UiImage* icon = nullptr;
    // Hidden icons are reused from the front. After RefreshIndicator has hidden them all, the k-th
    // call therefore answers the k-th live icon, the order UpdateIndicator relies on.
    for (const auto& handle : icons_) {
        if (handle && !handle->GetNode().IsActiveSelf()) {
            icon = handle.Get();
            break;
        }
    }
    if (!icon) {
        host::Ref<host::Node> node = host::Node::Create("Icon", &IndicatorParent());
        node->EnsureRect();
        icon = &node->AddComponent<host::render::UiImage>();
        icon->preserveAspect = true;
        icons_.emplace_back(icon);
    }
    icon->sprite = deactiveIcon;
    if (deactiveIcon) icon->GetNode().EnsureRect().sizeDelta = deactiveIcon->size;
    icon->GetNode().SetActive(true);
    return *icon;
}

void HorizontalScrollRectSnap::RefreshIndicator() {
    if (!HasNode()) return;
    host::Node& indicator = IndicatorParent();
    if (itemIndicatorAlign_ == ItemIndicatorAlign::Disable) {
        indicator.SetActive(false);
        return;
    }
    indicator.SetActive(true);
    for (const auto& icon : icons_) {
        if (icon) icon->GetNode().SetActive(false);
    }
    const std::size_t count = items_.size();
    // Leaves before count - 1 is taken, which would wrap round on an unsigned zero.
    if (count == 0) return;
    host::render::UiImage& first = GetIcon();
    const glm::vec2 size = first.GetNode().LocalRect().size;
    auto& rect = indicator.EnsureRect();
    const bool top = itemIndicatorAlign_ == ItemIndicatorAlign::Top;
    rect.anchorMin = rect.anchorMax = top ? glm::vec2(0.5f, 1) : glm::vec2(0.5f, 0);
    // Half an icon inside the edge, with indicatorOffset_ pushing outwards: for icons 20 high, an
    // offset of 15 gives y 5 at the top and -5 at the bottom.
    rect.anchoredPosition =
        top ? glm::vec2(0, -(size.y / 2 - indicatorOffset_)) : glm::vec2(0, size.y / 2 - indicatorOffset_);
    for (std::size_t k = 0; k < count; ++k) {
        host::render::UiImage& icon = k == 0 ? first : GetIcon();
        // Centred on the row: three icons 20 wide with an interval of 10 stand at -30, 0 and 30.
        const float x =
            (static_cast<float>(k) - static_cast<float>(count - 1) / 2) * (size.x + indicatorInterval_);
        icon.GetNode().EnsureRect().anchoredPosition = {x, 0};
    }
    UpdateIndicator();
}

void HorizontalScrollRectSnap::UpdateIndicator() {
    // Icons left over from a longer list stay hidden and are passed by.
    for (std::size_t k = 0; k < icons_.size() && k < items_.size(); ++k) {
        if (auto* icon = icons_[k].Get())
            icon->sprite = static_cast<int>(k) == lastIndex_ ? activeIcon : deactiveIcon;
    }
}

}  // namespace ui
