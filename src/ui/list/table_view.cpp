/*
 * Packs the cell sizes reported by the owner into groups, then turns the content's position into a
 * run of group indexes and fills or releases groups to match. RefreshAll builds groups_ and the
 * content size; after that, scrolling leads to OnScrolled, which compares the run in view with
 * each group's isShown. FocusItem sets the position at once or leaves a Move for Update to play
 * frame by frame. Owner callbacks run in the middle of these steps and may refresh the list, so
 * groups are copied or moved out of groups_ before cells are asked for or given back.
 */
#include "ui/list/table_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/scene/node.h"
#include "ui/list/drag_routing.h"

namespace ui {

namespace {

constexpr const char* kLog = "TableView";

// The tolerance is a millionth of the larger magnitude, so 0.5 and 0.5000001 count as equal. The
// tiny floor matters when both values are zero: the difference 0 must be below something greater
// than 0, or two equal zeros would fail the strict comparison.
bool NearlyEqual(float a, float b) {
    return std::abs(a - b) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::min() * 8);
}

bool NearlyEqual(glm::vec2 a, glm::vec2 b) {
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

// `node`'s rectangle in `space`'s local coordinates.
host::Rect RectIn(const host::Node& node, const host::Node& space) {
    const host::Rect local = node.LocalRect();
    const glm::mat4 toSpace = space.WorldToLocalMatrix() * node.WorldMatrix();
    const glm::vec4 lo = toSpace * glm::vec4(local.min, 0, 1);
    const glm::vec4 hi = toSpace * glm::vec4(local.Max(), 0, 1);
    // The two transformed corners are sorted per axis, so a mirrored node still gives a rectangle
    // with a size that is not negative.
    const glm::vec2 min = glm::min(glm::vec2(lo), glm::vec2(hi));
    const glm::vec2 max = glm::max(glm::vec2(lo), glm::vec2(hi));
    return {min, max - min};
}

}  // namespace

void TableView::Start() {
    CheckInitialize();
}

// Public calls may arrive before Start, so they pass through here too. A failed check leaves
// isInitialized_ false and is tried again at the next call; a successful one is never repeated.
bool TableView::CheckInitialize() {
    if (isInitialized_) return true;
    // Catches both flags set as well as neither, since the layout needs exactly one axis.
    if (horizontal == vertical) {
        host::LogError(kLog, "Table view must have only one scroll direction!");
        return false;
    }
    host::Node* node = content.Get();
    struct Anchoring {
        glm::vec2 point;
        const char* message;
    };
    const bool leading = itemAlign == ItemAlign::LeftOrTop;
    // The content must hang from the edge where the list begins, because group positions are
    // offsets from that edge: a top-aligned list starts at y 0 and goes negative, a bottom-aligned
    // one goes positive.
    const Anchoring need =
        vertical
            ? (leading ? Anchoring{{0.5f, 1}, "Vertical-Top must content set center-top anchored!"}
                       : Anchoring{{0.5f, 0}, "Vertical-Bottom must content set center-bottom anchored!"})
            : (leading ? Anchoring{{0, 0.5f}, "Horizontal-Left must content set left-center anchored!"}
                       : Anchoring{{1, 0.5f}, "Horizontal-Right must content set right-center anchored!"});
    if (!node || !node->rect || !NearlyEqual(node->rect->anchorMin, need.point) ||
        !NearlyEqual(node->rect->anchorMax, need.point) || !NearlyEqual(node->rect->pivot, need.point)) {
        host::LogError(kLog, "{}", need.message);
        return false;
    }
    GetNode().EnsureRect();
    // The margins stay zero when the viewport is this node itself. Otherwise they are measured
    // here, once: with an own left edge at -250 and a viewport edge at -240, the left margin is
    // 10.
    viewportMargin_ = {0, 0, 0, 0};
    if (viewport && viewport.Get() != &GetNode()) {
        const host::Rect own = GetNode().LocalRect();
        const host::Rect view = RectIn(*viewport, GetNode());
        viewportMargin_ = {view.min.x - own.min.x, own.Max().x - view.Max().x, own.Max().y - view.Max().y,
                           view.min.y - own.min.y};
    }
    groups_.clear();
    // Connected after the checks have passed; the early return above keeps a second connection
    // from being made.
    scrolled_ = onValueChanged.Connect([this](glm::vec2) { OnScrolled(); });
    isInitialized_ = true;
    return true;
}

void TableView::RefreshAll(bool resetPos, int focusIdx, float focusPosRate, float focusDuration) {
    if (!CheckInitialize()) return;
    // Old cells go back to the owner before the new count is asked, while the old groups still
    // know which cells they hold.
    ClearAllCells();
    // A missing callback or a negative count gives an empty list.
    const int count = onGetTotalCellItemCount ? std::max(0, onGetTotalCellItemCount()) : 0;
    itemSizes_.assign(static_cast<std::size_t>(count), glm::vec2(0, 0));
    if (onGetCellItemSize) {
        for (int i = 0; i < count; ++i)
            itemSizes_[static_cast<std::size_t>(i)] = onGetCellItemSize(i);
    }
    const glm::vec2 own = GetNode().LocalRect().size;
    const bool leading = itemAlign == ItemAlign::LeftOrTop;

    if (count > 0) {
        glm::vec2 at{0, 0};
        glm::vec2 size = itemSizes_[0];
        int first = 0;
        // Stores the group that has been gathered and moves the start of the next one along the
        // scroll axis. Top-aligned rows 50 high with a spacing of 10 start at 0, -60 and -120.
        auto close = [&](int last) {
            groups_.push_back({{at, size}, std::nullopt, first, last, false});
            if (vertical)
                at.y += (leading ? -1.0f : 1.0f) * (size.y + spacing.y);
            else
                at.x += (leading ? 1.0f : -1.0f) * (size.x + spacing.x);
        };
        for (int i = 1; i < count; ++i) {
            const glm::vec2 cell = itemSizes_[static_cast<std::size_t>(i)];
            // With a width of 300, a spacing of 10 and cells 100 wide, two cells take 210 and a
            // third would need 320, so it opens a new row. A group's first cell is taken without
            // this test, so a cell wider than the list gets a row of its own.
            const bool full =
                vertical ? size.x + cell.x + spacing.x > own.x : size.y + cell.y + spacing.y > own.y;
            if (full) {
                close(i - 1);
                first = i;
                size = cell;
            } else if (vertical) {
                size = {size.x + cell.x + spacing.x, std::max(size.y, cell.y)};
            } else {
                size = {std::max(size.x, cell.x), size.y + cell.y + spacing.y};
            }
        }
        // The loop closes a group only when the next cell does not fit, so the last one is still
        // open here.
        close(count - 1);
    }

    glm::vec2 contentSize{0, 0};
    for (const CellGroup& group : groups_) {
        if (vertical) {
            contentSize.x = std::max(contentSize.x, group.rect.size.x);
            contentSize.y += group.rect.size.y;
        } else {
            contentSize.x += group.rect.size.x;
            contentSize.y = std::max(contentSize.y, group.rect.size.y);
        }
    }
    if (!groups_.empty()) {
        // Gaps lie between groups only: three rows of 50 with a spacing of 10 give 150 + 20 = 170.
        // The check for empty keeps the unsigned subtraction from wrapping.
        const float gaps = static_cast<float>(groups_.size() - 1);
        (vertical ? contentSize.y : contentSize.x) += (vertical ? spacing.y : spacing.x) * gaps;
    }
    // FocusItem reads this size back to limit how far the content may travel.
    content->EnsureRect().sizeDelta = contentSize;

    if (resetPos) {
        FocusItem(focusIdx, focusPosRate, focusDuration);
        return;
    }
    float start = 0, end = 0;
    int front = -1, back = -1;
    GetContentStartEndPosition(start, end, front, back);
    // The test on front stops the loop from starting at -1 when no group is in view.
    for (int i = front; front >= 0 && i <= back; ++i)
        FillGroup(i);
}

void TableView::GetContentStartEndPosition(float& startPos, float& endPos, int& frontGroupIndex,
                                           int& backGroupIndex) const {
    // The span is as long as the table view's own rectangle, and the margins shift its start.
    // Top-aligned, with a top margin of 10, a position of 100 and a height of 500, it runs from
    // -90 down to -590.
    const glm::vec2 position = ContentPosition();
    const glm::vec2 own = GetNode().LocalRect().size;
    const float left = viewportMargin_.x, right = viewportMargin_.y;
    const float top = viewportMargin_.z, bottom = viewportMargin_.w;
    const bool leading = itemAlign == ItemAlign::LeftOrTop;
    if (vertical) {
        startPos = leading ? top - position.y : -position.y - bottom;
        endPos = leading ? startPos - own.y : startPos + own.y;
    } else {
        startPos = leading ? -position.x - left : right - position.x;
        endPos = leading ? startPos + own.x : startPos - own.x;
    }
    frontGroupIndex = -1;
    backGroupIndex = -1;
    for (int i = 0; i < static_cast<int>(groups_.size()); ++i) {
        const bool contained = IsContainGroup(groups_[static_cast<std::size_t>(i)], startPos, endPos);
        if (contained) {
            if (frontGroupIndex < 0) frontGroupIndex = i;
            // Groups lie in order along the axis, so those in view form one unbroken run and the
            // last match is its back.
            backGroupIndex = i;
        } else if (frontGroupIndex >= 0) {
            break;  // past the run in view
        }
    }
}

bool TableView::IsContainGroup(const CellGroup& group, float startPos, float endPos) const {
    const glm::vec2 at = group.rect.min;
    const glm::vec2 size = group.rect.size;
    const bool leading = itemAlign == ItemAlign::LeftOrTop;
    float lead = 0, trail = 0;
    // A top-aligned row at -100, 50 high with a spacing of 10, is widened to -90 and -160. The
    // direction decides which of lead and trail is larger, hence the min and max in the final
    // test.
    if (vertical) {
        lead = leading ? at.y + spacing.y : at.y - spacing.y;
        trail = leading ? at.y - size.y - spacing.y : at.y + size.y + spacing.y;
    } else {
        lead = leading ? at.x - spacing.x : at.x + spacing.x;
        trail = leading ? at.x + size.x + spacing.x : at.x - size.x - spacing.x;
    }
    // In view when the group, pushed out by one spacing, overlaps the span: also a group taller
    // than the view seen from its middle, whose edges both lie beyond the span.
    const float spanLow = std::min(startPos, endPos), spanHigh = std::max(startPos, endPos);
    return std::max(lead, trail) > spanLow && std::min(lead, trail) < spanHigh;
}

void TableView::OnScrolled() {
    onScrolling.Emit(ContentPosition());
    if (groups_.empty()) return;
    float start = 0, end = 0;
    int front = -1, back = -1;
    GetContentStartEndPosition(start, end, front, back);
    // The size is read again at each step because the handlers called below may change groups_.
    // Going in index order, a forward scroll releases the groups left behind before it fills new
    // ones, so the owner can hand the same cells out again.
    for (int i = 0; i < static_cast<int>(groups_.size()); ++i) {
        const bool inRange = front >= 0 && i >= front && i <= back;
        const bool shown = groups_[static_cast<std::size_t>(i)].isShown;
        if (!inRange && shown)
            ReleaseGroup(i);
        else if (inRange && !shown)
            FillGroup(i);
    }
}

void TableView::ReleaseCells(CellGroup& group) {
    if (!group.items) return;
    // Moved out first: a release handler may refresh the list.
    auto cells = std::move(*group.items);
    group.items.reset();
    for (auto& cell : cells) {
        if (cell) onReleaseCellItem.Emit(*cell);
    }
}

void TableView::FillGroup(int groupIdx) {
    if (groupIdx < 0 || groupIdx >= static_cast<int>(groups_.size())) return;
    // A copy, because onGetCellItem may refresh the list and a reference into groups_ would then
    // dangle.
    CellGroup group = groups_[static_cast<std::size_t>(groupIdx)];
    // A group that is filled again gives back its old cells before new ones are asked for.
    ReleaseCells(group);
    std::vector<host::Handle<host::Node>> cells;
    cells.reserve(static_cast<std::size_t>(group.endIdx - group.startIdx + 1));
    // A missing cell still takes its slot as an empty handle, since GetListItem finds a cell by
    // its offset from startIdx.
    for (int index = group.startIdx; index <= group.endIdx; ++index)
        cells.emplace_back(onGetCellItem ? onGetCellItem(index) : nullptr);

    const bool leading = itemAlign == ItemAlign::LeftOrTop;
    const glm::vec2 at = group.rect.min;
    const glm::vec2 size = group.rect.size;
    glm::vec2 anchor{0, 1}, pivot{0, 0.5f}, position{0, 0};
    if (vertical) {
        anchor = leading ? glm::vec2(0, 1) : glm::vec2(0, 0);
        pivot = {0, 0.5f};
        // The pivot is at mid-height, so cells of different heights are centred on the row's
        // middle line: a top-aligned row at -60, 50 high, puts them at -85. Columns do the same
        // across their width.
        position = {0, leading ? at.y - size.y / 2 : at.y + size.y / 2};
    } else {
        anchor = leading ? glm::vec2(0, 1) : glm::vec2(1, 1);
        pivot = {0.5f, 1};
        position = {leading ? at.x + size.x / 2 : at.x - size.x / 2, 0};
    }
    for (auto& handle : cells) {
        host::Node* cell = handle.Get();
        // An empty slot takes no room; the next cell moves up into its place.
        if (!cell) continue;
        auto& rect = cell->EnsureRect();
        rect.anchorMin = rect.anchorMax = anchor;
        rect.pivot = pivot;
        rect.anchoredPosition = position;
        // The step uses the cell as it was made, not the size the owner reported.
        const glm::vec2 made = cell->LocalRect().size;
        if (vertical)
            position.x += made.x + spacing.x;
        else
            position.y -= made.y + spacing.y;
    }
    group.items = std::move(cells);
    group.isShown = true;
    // A get-cell handler may have refreshed the list meanwhile; then this record is stale.
    if (groupIdx < static_cast<int>(groups_.size()))
        groups_[static_cast<std::size_t>(groupIdx)] = std::move(group);
}

void TableView::ReleaseGroup(int groupIdx) {
    if (groupIdx < 0 || groupIdx >= static_cast<int>(groups_.size())) return;
    CellGroup group = groups_[static_cast<std::size_t>(groupIdx)];
    ReleaseCells(group);
    group.isShown = false;
    if (groupIdx < static_cast<int>(groups_.size()))
        groups_[static_cast<std::size_t>(groupIdx)] = std::move(group);
}

void TableView::ClearAllCells() {
    if (!CheckInitialize()) return;
    // groups_ is emptied before the first release handler runs, so a handler that looks at the
    // list finds no groups, and one that refreshes it does not disturb this loop.
    std::vector<CellGroup> groups = std::move(groups_);
    groups_.clear();
    for (CellGroup& group : groups)
        ReleaseCells(group);
}

// An index outside the list, even a negative one, falls back to the last group, so focusing past
// the end goes to the end. GetListItem searches by itself because it must answer null there.
const CellGroup* TableView::GroupOf(int index) const {
    if (groups_.empty()) return nullptr;
    for (const CellGroup& group : groups_) {
        if (group.startIdx <= index && index <= group.endIdx) return &group;
    }
    return &groups_.back();
}

host::Rect TableView::GetGroupRect(int index) const {
    const CellGroup* group = GroupOf(index);
    return group ? group->rect : host::Rect{};
}

host::Node* TableView::GetListItem(int index) const {
    for (const CellGroup& group : groups_) {
        if (group.startIdx <= index && index <= group.endIdx) {
            if (!group.items) return nullptr;
            return (*group.items)[static_cast<std::size_t>(index - group.startIdx)].Get();
        }
    }
    return nullptr;
}

host::Rect TableView::ViewRect() const {
    return ViewportNode().LocalRect();
}

void TableView::FocusItem(int index, float posRate, float duration) {
    if (!CheckInitialize()) return;
    const CellGroup* group = GroupOf(index);
    if (!group) return;
    const glm::vec2 at = group->rect.min;
    const glm::vec2 size = group->rect.size;
    posRate = std::clamp(posRate, 0.0f, 1.0f);
    const glm::vec2 view = ViewRect().size;
    const glm::vec2 full = content->EnsureRect().sizeDelta;
    const bool leading = itemAlign == ItemAlign::LeftOrTop;
    glm::vec2 destination{0, 0};
    // Content that fits in the view stays at destination 0. Otherwise, with a view of 500, content
    // of 1000 and a top-aligned group at -600, 100 high, a rate of 0.5 gives p = 200 and a
    // destination of 400; a rate of 0 gives 600, held to the limit of 500.
    if (vertical && view.y < full.y) {
        const float p = posRate * (view.y - size.y);
        destination.y = leading ? std::min(std::max(-at.y - p, 0.0f), full.y - view.y)
                                : std::max(std::min(p - at.y, 0.0f), view.y - full.y);
    } else if (horizontal && view.x < full.x) {
        const float p = posRate * (view.x - size.x);
        destination.x = leading ? std::max(std::min(p - at.x, 0.0f), view.x - full.x)
                                : std::min(std::max(-at.x - p, 0.0f), full.x - view.x);
    }
    StopMovement();
    // A new focus replaces one still under way, which would otherwise pull the list back to
    // where it was heading.
    move_.reset();
    // Filling happens within this call, so the cells exist when it returns. It also keeps a zero
    // duration out of Update, which divides by it.
    if (duration == 0) {
        content->EnsureRect().anchoredPosition = destination;
        OnScrolled();
        return;
    }
    move_ = Move{ContentPosition(), destination, 0, duration};
}

void TableView::Update() {
    if (!move_ || !content) return;
    Move& move = *move_;
    move.elapsed += static_cast<float>(host::App::Get().Time().deltaTime);
    float t = std::clamp(move.elapsed / move.duration, 0.0f, 1.0f);
    // Eases in and out: a quarter of the time covers about 0.16 of the way, half of it covers 0.5.
    t = t * t * (3 - 2 * t);
    const glm::vec2 position = move.to * t + move.from * (1 - t);
    const bool last = move.elapsed > move.duration;
    // The move is dropped before the position is set, so a focus started by a scroll handler is
    // not wiped out afterwards. `move` refers into move_ and must not be read after this.
    if (last) move_.reset();
    SetContentPosition(position);
}

// A disabled list forgets its move and its drag routing, so neither carries on when it is enabled
// again.
void TableView::OnDisable() {
    ScrollView::OnDisable();
    move_.reset();
    routeToParent_ = false;
}

void TableView::OnBeginDrag(host::input::PointerEvent& event) {
    const glm::vec2 moved = event.world - event.pressWorld;
    const float dx = std::abs(moved.x), dy = std::abs(moved.y);
    // Decided once per drag and kept until it ends, so a drag that bends later does not change
    // hands. On a vertical list a first movement of (30, 10) goes to the ancestors; equal
    // distances stay with the list.
    routeToParent_ = (!horizontal && dx > dy) || (!vertical && dx < dy);
    if (routeToParent_) {
        ForEachAncestorHandler<host::input::IBeginDragHandler>(
            *this, [&](auto& handler) { handler.OnBeginDrag(event); });
        return;
    }
    ScrollView::OnBeginDrag(event);
}

void TableView::OnDrag(host::input::PointerEvent& event) {
    if (routeToParent_) {
        ForEachAncestorHandler<host::input::IDragHandler>(*this,
                                                          [&](auto& handler) { handler.OnDrag(event); });
        return;
    }
    ScrollView::OnDrag(event);
}

void TableView::OnEndDrag(host::input::PointerEvent& event) {
    if (routeToParent_)
        ForEachAncestorHandler<host::input::IEndDragHandler>(
            *this, [&](auto& handler) { handler.OnEndDrag(event); });
    else
        ScrollView::OnEndDrag(event);
    // Cleared only after the end has gone to whoever received the beginning.
    routeToParent_ = false;
}

}  // namespace ui
