/*
 * Pages stand side by side inside the content node, and the page nearest to the content's position
 * is the current one. A request to move stores destination_, which Update approaches frame by
 * frame through PlaceContent, while SetCurrentIndex sets goal and position at once. PlaceContent
 * raises onValueChanged, and once ContentSizeUpdate has subscribed, that recomputes the visible
 * pages and the dots. A drag suspends the glide, and its end picks a new destination or leaves the
 * old one. The second class decides at the start of a drag which of two nested scroll views gets
 * it.
 */
#include "ui/list/scroll_page.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/list/drag_routing.h"

namespace ui {

namespace {

constexpr const char* kLog = "ScrollPage";

// The tolerance grows with the values: at 1000 it is 0.001. The tiny floor matters at zero, where
// the relative part is 0 and two zeros would fail the strict comparison.
bool NearlyEqual(float a, float b) {
    return std::abs(a - b) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::min() * 8);
}

// The world rectangle of a node's four corners.
host::Rect WorldRect(const host::Node& node) {
    glm::vec2 corners[4];
    host::render::WorldCorners(node, corners);
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const glm::vec2& corner : corners) {
        lo = glm::min(lo, corner);
        hi = glm::max(hi, corner);
    }
    return {lo, hi - lo};
}

bool Overlap(const host::Rect& a, const host::Rect& b) {
    return a.Max().x > b.min.x && b.Max().x > a.min.x && a.Max().y > b.min.y && b.Max().y > a.min.y;
}

host::Node& ImageNode(const char* name, const host::render::Sprite* sprite, host::Node& parent) {
    host::Ref<host::Node> node = host::Node::Create(name, &parent);
    auto& rect = node->EnsureRect();
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta = sprite ? sprite->size : glm::vec2(0, 0);
    auto& image = node->AddComponent<host::render::UiImage>();
    image.sprite = sprite;
    image.preserveAspect = true;
    image.raycastTarget = false;
    return *node;
}

}  // namespace

ScrollPage::ScrollPage() {
    horizontal = true;
    vertical = false;
}

float ScrollPage::ViewWidth() const {
    return GetNode().LocalRect().size.x;
}

// Anchored to the content's left edge with the pivot in its middle, a page has in
// anchoredPosition.x the distance from that edge to its centre. Initialize puts the content's
// pivot on the same edge, so negating a page's local x gives the content x that centres it.
void ScrollPage::SetAsPage(host::Node& page) {
    auto& rect = page.EnsureRect();
    rect.pivot = {0.5f, 0.5f};
    rect.anchorMin = rect.anchorMax = {0, 0.5f};
}

void ScrollPage::Start() {
    Initialize();
}

void ScrollPage::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    if (indicatorSelected) indicatorSize_ = indicatorSelected->size;
    host::Node* node = content.Get();
    if (!node) {
        host::LogError(kLog, "UScrollPage.Start : Content is null.");
        return;
    }
    inertia = false;
    movementType = host::controls::MovementType::Unrestricted;
    auto& rect = node->EnsureRect();
    // The content's left edge hangs from the middle of its parent. In a view 400 wide the first
    // page's centre is at 200, and content x -200 brings it to the middle.
    rect.pivot = {0, 0.5f};
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    pages_.clear();
    for (const auto& child : node->Children()) {
        SetAsPage(*child);
        pages_.emplace_back(child.Get());
    }
    ArrangePages();
    if (useIndicator) BuildIndicator();
    InvalidatePages();
}

void ScrollPage::PlaceContent(glm::vec3 position) {
    host::Node* node = content.Get();
    if (!node) return;
    if (node->LocalPosition() == position) return;
    node->SetLocalPosition(position);
    onValueChanged.Emit(NormalizedPosition());
}

// Lays the pages out from the left: with a view 400 wide, pages of 400 and a gap of 20, the
// centres come to 200, 620 and 1040. Destroyed pages take no room.
void ScrollPage::ArrangePages() {
    float x = ViewWidth() / 2;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        host::Node* page = pages_[i].Get();
        if (!page) continue;
        page->EnsureRect().anchoredPosition = {x, 0};
        x += page->LocalRect().size.x + static_cast<float>(pageGap);
    }
    InvalidateContentSize();
    // The pages may have moved under the content, so it is put exactly on the one now nearest.
    // With no pages the index is -1, which SetCurrentIndex ignores.
    SetCurrentIndex(GetClosestIndex());
}

void ScrollPage::InvalidateContentSize() {
    host::Node* node = content.Get();
    if (!node) return;
    const glm::vec2 view = GetNode().LocalRect().size;
    auto& rect = node->EnsureRect();
    if (!pages_.empty() && pages_.back()) {
        rect.sizeDelta = {view.x / 2 + pages_.back()->EnsureRect().anchoredPosition.x, view.y};
        return;
    }
    // Without a live last page the content returns to its origin, and destination_ follows so that
    // Update does not glide away again.
    rect.sizeDelta = view;
    rect.anchoredPosition = {0, 0};
    destination_ = node->LocalPosition();
}

int ScrollPage::GetClosestIndex() const {
    const host::Node* node = content.Get();
    if (!node) return -1;
    const glm::vec3 at = node->LocalPosition();
    // Negating x gives the point of the page row that lies at the middle of the view. At content x
    // -500, pages at 200, 620 and 1040 are 300, 120 and 540 away, so index 1 wins.
    const glm::vec3 point{-at.x, at.y, at.z};
    int best = -1;
    float bestDistance = 0;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const host::Node* page = pages_[i].Get();
        if (!page) continue;
        const float distance = glm::distance(page->LocalPosition(), point);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

int ScrollPage::CurrentIndex() const {
    if (!content) {
        host::LogError(kLog, "UScrollPage.CurrentIndex : Content is null.");
        return -1;
    }
    return GetClosestIndex();
}

void ScrollPage::SetCurrentIndex(int index) {
    if (index < 0 || index >= PageCount() || !pages_[static_cast<std::size_t>(index)]) return;
    const glm::vec3 page = pages_[static_cast<std::size_t>(index)]->LocalPosition();
    // destination_ moves along with the content, or Update would glide back to the old page.
    // onMoveTo stays silent, yet PlaceContent still raises onValueChanged if the position changes.
    destination_ = {-page.x, page.y, page.z};
    PlaceContent(destination_);
}

void ScrollPage::AddPage(host::Node& page) {
    host::Node* node = content.Get();
    if (!node) return;
    float x = ViewWidth() / 2;
    if (!pages_.empty() && pages_.back()) {
        host::Node& last = *pages_.back();
        x = last.EnsureRect().anchoredPosition.x + last.LocalRect().size.x + static_cast<float>(pageGap);
    }
    page.SetParent(node, false);
    SetAsPage(page);
    page.rect->anchoredPosition = {x, 0};
    pages_.emplace_back(&page);
    InvalidateContentSize();
    if (useIndicator) BuildIndicator();
    // An empty pager's content rests at x 0, where the first page would stand half a view off the
    // middle.
    if (pages_.size() == 1) SetCurrentIndex(0);
    InvalidatePages();
}

host::Node* ScrollPage::RemovePage(int index) {
    if (index < 0 || index >= PageCount()) {
        host::LogError(kLog, "UScrollPage.RemovePage : Out of index");
        return nullptr;
    }
    host::Node* page = pages_[static_cast<std::size_t>(index)].Get();
    pages_.erase(pages_.begin() + index);
    // The page leaves the pager for the scene's roots, where the caller picks it up.
    if (page) page->SetParent(nullptr, false);
    ArrangePages();
    if (useIndicator) BuildIndicator();
    InvalidatePages();
    return page;
}

// Sets the goal for Update and returns; onMoveTo is raised at the request, before the content has
// moved.
void ScrollPage::MoveTo(int index) {
    if (pages_.empty() || index < 0 || index >= PageCount()) return;
    host::Node* node = content.Get();
    host::Node* page = pages_[static_cast<std::size_t>(index)].Get();
    if (!node || !page) return;
    const glm::vec3 at = page->LocalPosition();
    if (NearlyEqual(node->LocalPosition().x, -at.x)) return;
    destination_ = {-at.x, at.y, at.z};
    onMoveTo.Emit(index);
}

void ScrollPage::MoveNext() {
    // The index is measured from the content's position, so during a glide the step counts from
    // the page nearest at that moment.
    const int current = CurrentIndex();
    if (current + 1 < PageCount()) SetCurrentIndex(current + 1);
}

void ScrollPage::MovePrev() {
    const int current = CurrentIndex();
    if (current - 1 >= 0) SetCurrentIndex(current - 1);
}

void ScrollPage::Update() {
    host::Node* node = content.Get();
    if (!node || dragging_ || !initialized_) return;
    const glm::vec3 at = node->LocalPosition();
    if (at == destination_) return;
    // With transferSpeed 10 and a frame of 0.016 s, t is 0.16, so 67.2 of 420 units are covered in
    // that frame. The clamp keeps a long frame from shooting past the page.
    const float t =
        std::clamp(transferSpeed * static_cast<float>(host::App::Get().Time().deltaTime), 0.0f, 1.0f);
    glm::vec3 next = at + (destination_ - at) * t;
    // Within a hundredth of a unit it lands exactly, rather than creeping on for ever.
    if (glm::distance(next, destination_) < 0.01f) next = destination_;
    PlaceContent(next);
}

void ScrollPage::OnEnable() {
    ScrollView::OnEnable();
    StartRoutine(ContentSizeUpdate());
}

void ScrollPage::OnDisable() {
    ScrollView::OnDisable();
    valueChanged_ = {};
    // A drag cut short by disabling may get no OnEndDrag, and a flag left set would hold Update
    // back after the next OnEnable.
    dragging_ = false;
}

// Started by every OnEnable. In Viewport mode it waits a frame and sizes the children before
// arranging the pages, because ArrangePages steps by page width.
host::Task<> ScrollPage::ContentSizeUpdate() {
    if (contentSize == PageContentSize::Viewport) {
        co_await host::NextFrame();
        if (host::Node* node = content.Get()) {
            const glm::vec2 size = ViewportNode().LocalRect().size;
            for (const auto& child : node->Children())
                child->EnsureRect().sizeDelta = size;
            ArrangePages();
        }
    }
    InvalidatePages();
    valueChanged_ = onValueChanged.Connect([this](glm::vec2) { InvalidatePages(); });
}

void ScrollPage::InvalidatePages() {
    if (!HasNode()) return;
    const host::Rect view = WorldRect(GetNode());
    std::vector<int> visible;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        host::Node* page = pages_[i].Get();
        if (page && Overlap(WorldRect(*page), view)) visible.push_back(static_cast<int>(i));
    }
    // visiblePages_ is replaced before the first signal, so a handler that reads VisiblePages
    // already gets the new list.
    const std::vector<int> previous = std::move(visiblePages_);
    visiblePages_ = visible;
    // Going from pages 0 and 1 to 1 and 2 raises onAppearPage for 2 first, then onDisappearPage
    // for 0.
    for (int index : visible) {
        if (std::find(previous.begin(), previous.end(), index) == previous.end())
            onAppearPage.Emit(index, *pages_[static_cast<std::size_t>(index)]);
    }
    for (int index : previous) {
        if (std::find(visible.begin(), visible.end(), index) != visible.end()) continue;
        // After RemovePage an old index may lie past the end, or its page may be destroyed;
        // neither has a node to report.
        if (index < PageCount() && pages_[static_cast<std::size_t>(index)])
            onDisappearPage.Emit(index, *pages_[static_cast<std::size_t>(index)]);
    }
    UpdateIndicator();
}

void ScrollPage::BuildIndicator() {
    if (!indicatorRoot_) {
        // Beside the view, so that the view's mask does not clip the dots.
        host::Node* parent = GetNode().Parent() ? GetNode().Parent() : &GetNode();
        host::Ref<host::Node> row = host::Node::Create("Indicators", parent);
        auto& rect = row->EnsureRect();
        rect.sizeDelta = {0, 0};
        auto& group = row->AddComponent<host::controls::ToggleGroup>();
        // UpdateIndicator sets the dots one by one, and with no nearest page it turns them all
        // off, so the group must allow having none on.
        group.allowSwitchOff = true;
        const float height = GetNode().LocalRect().size.y;
        const float y = indicatorPosition == IndicatorPosition::Top ? height / 2 + indicatorFromScroll
                                                                    : -height / 2 - indicatorFromScroll;
        // As a sibling of the view, the row needs the view's own offset added.
        const glm::vec2 own = GetNode().rect ? GetNode().rect->anchoredPosition : glm::vec2(0, 0);
        rect.anchoredPosition = {own.x, y + own.y};
        indicatorRoot_ = &group;
    }
    host::Node& row = indicatorRoot_->GetNode();
    while (indicators_.size() < pages_.size()) {
        host::Ref<host::Node> dot = host::Node::Create("Indicator", &row);
        dot->EnsureRect().sizeDelta = indicatorSize_;
        host::Node& background = ImageNode("Background", indicatorUnselected, *dot);
        host::Node& mark = ImageNode("Mark", indicatorSelected, background);
        auto& toggle = dot->AddComponent<host::controls::Toggle>();
        toggle.interactable = false;
        toggle.transition = host::controls::Transition::None;
        toggle.checkmark = &mark;
        toggle.SetGroup(indicatorRoot_.Get());
        mark.SetActive(false);  // the toggle is off; it shows its mark only once turned on
        indicators_.emplace_back(&toggle);
    }
    while (indicators_.size() > pages_.size()) {
        if (host::controls::Toggle* last = indicators_.back().Get()) last->GetNode().Destroy();
        indicators_.pop_back();
    }
    // A row centred under the view.
    const float count = static_cast<float>(indicators_.size());
    for (std::size_t i = 0; i < indicators_.size(); ++i) {
        if (host::controls::Toggle* toggle = indicators_[i].Get()) {
            // Three dots 20 wide with a gap of 10 stand at -30, 0 and 30.
            const float x = (static_cast<float>(i) - (count - 1) / 2) * (indicatorSize_.x + indicatorGap);
            toggle->GetNode().EnsureRect().anchoredPosition = {x, 0};
        }
    }
    UpdateIndicator();
}

void ScrollPage::UpdateIndicator() {
    if (indicators_.empty()) return;
    const int current = GetClosestIndex();
    for (std::size_t i = 0; i < indicators_.size(); ++i) {
        if (host::controls::Toggle* toggle = indicators_[i].Get())
            toggle->SetIsOn(static_cast<int>(i) == current, false);
    }
}

void ScrollPage::OnBeginDrag(host::input::PointerEvent& event) {
    dragging_ = true;
    beginDragIndex_ = CurrentIndex();
    downValue_ = content ? content->LocalPosition().x : 0;
    pressTime_ = host::App::Get().Time().realTime;
    ScrollView::OnBeginDrag(event);
}

void ScrollPage::OnDrag(host::input::PointerEvent& event) {
    ScrollView::OnDrag(event);
}

void ScrollPage::OnEndDrag(host::input::PointerEvent& event) {
    ScrollView::OnEndDrag(event);
    dragging_ = false;
    const auto elapsed = static_cast<float>(host::App::Get().Time().realTime - pressTime_);
    // A quick drag that has not brought another page nearest is judged as a swipe. A slow one, or
    // one that has, settles on the nearest page.
    if (GetClosestIndex() == beginDragIndex_ && elapsed < swipeTimeThreshold)
        FastSwipe(elapsed);
    else
        MoveTo(CurrentIndex());
    onEndDrag.Emit();
}

void ScrollPage::FastSwipe(float movementSec) {
    if (!content || movementSec <= 0) return;
    // The average movement per frame: 90 units to the left in 0.15 s is -600 a second, or -10 at
    // 60 frames a second, which passes a threshold of 5.
    const float v = (content->LocalPosition().x - downValue_) / movementSec *
                    static_cast<float>(host::App::Get().Time().deltaTime);
    // Too weak a swipe leaves destination_ as it was before the drag, and Update glides back
    // there.
    if (std::abs(v) <= swipeMoveThreshold) return;
    const int current = CurrentIndex();
    // Content moving left means the next page. At either end the clamp picks the end page again,
    // so the content returns to it.
    if (v < 0)
        MoveTo(std::min(current + 1, PageCount() - 1));
    else
        MoveTo(std::max(current - 1, 0));
}

// ---- SecondScrollRect

void SecondScrollRect::Start() {
    Setup();
}

void SecondScrollRect::Setup() {
    // Start and OnBeginDrag both call this, so a drag that arrives before Start still finds the
    // scroll directions known.
    if (setUp_) return;
    setUp_ = true;
    myScrollRect_ = GetComponent<host::controls::ScrollView>();
    if (GetNode().GetComponent<host::input::IBeginDragHandler>() != this)
        host::LogError(kLog, "SecondScrollRect on {} must come before its scroll view", GetNode().Path());
    const host::controls::ScrollView* mine = myScrollRect_.Get();
    if (!mine) return;
    myScrollHorizontal_ = mine->horizontal;
    myScrollVertical_ = mine->vertical;
    const host::controls::ScrollView* other = otherScrollRect.Get();
    if (myScrollVertical_ && myScrollHorizontal_)
        host::LogInfo(
            kLog,
            "You have added the SecondScrollRect to a scroll view that already has both directions selected");
    if (myScrollVertical_ && other && !other->horizontal)
        host::LogInfo(kLog, "The other scroll rect doesnt support scrolling horizontally");
    else if (!myScrollVertical_ && other && !other->vertical)
        host::LogInfo(kLog, "The other scroll rect doesnt support scrolling vertically");
}

// The direction from the press point settles the whole drag. For a vertical list a move of (12, 5)
// goes to the outer view and (5, 12) to the list; an exact diagonal stays with the list.
void SecondScrollRect::OnBeginDrag(host::input::PointerEvent& event) {
    Setup();
    host::controls::ScrollView* mine = myScrollRect_.Get();
    host::controls::ScrollView* other = otherScrollRect.Get();
    const glm::vec2 moved = event.screen - PressScreen(event);
    const float dx = std::abs(moved.x), dy = std::abs(moved.y);
    isOnBegin_ = false;
    if (myScrollVertical_ && dx > dy) {
        beginPos_ = event.screen;
        scrollOther_ = true;
        if (mine) mine->SetEnabled(false);
        return;  // the outer view hears of it once the finger has gone far enough
    }
    if (!myScrollVertical_ && dx < dy) {
        scrollOther_ = true;
        if (mine) mine->SetEnabled(false);
        if (other && other->IsActiveAndEnabled()) {
            other->OnBeginDrag(event);
            isOnBegin_ = true;
        }
        return;
    }
    scrollOther_ = false;
    if (mine && mine->IsActiveAndEnabled()) mine->OnBeginDrag(event);
}

void SecondScrollRect::OnDrag(host::input::PointerEvent& event) {
    host::controls::ScrollView* other = otherScrollRect.Get();
    if (!scrollOther_) {
        if (host::controls::ScrollView* mine = myScrollRect_.Get(); mine && mine->IsActiveAndEnabled())
            mine->OnDrag(event);
        return;
    }
    if (!other || !other->IsActiveAndEnabled()) return;
    if (myScrollVertical_) {
        // Starting at x 300 with a threshold of 5, 305 is still held back and 306 is passed on.
        if (std::abs(event.screen.x - beginPos_.x) <= static_cast<float>(orderScrollDragThreshold)) return;
        // The late begin is sent once per drag, so the outer view starts from this event, not from
        // the press.
        if (!isOnBegin_) other->OnBeginDrag(event);
        isOnBegin_ = true;
    }
    other->OnDrag(event);
}

void SecondScrollRect::OnEndDrag(host::input::PointerEvent& event) {
    host::controls::ScrollView* mine = myScrollRect_.Get();
    const bool told = isOnBegin_;
    isOnBegin_ = false;
    beginPos_ = {0, 0};
    if (!scrollOther_) {
        if (mine && mine->IsActiveAndEnabled()) mine->OnEndDrag(event);
        return;
    }
    scrollOther_ = false;
    // Must happen even when the outer view is gone or was never told, or the inner view would stay
    // switched off.
    if (mine) mine->SetEnabled(true);
    // An outer view that never heard the drag begin has nothing to end.
    if (host::controls::ScrollView* other = otherScrollRect.Get();
        told && other && other->IsActiveAndEnabled())
        other->OnEndDrag(event);
}

}  // namespace ui
