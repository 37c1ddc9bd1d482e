/*
 * Feeds a recycling table from a screen's own rows and measures where one row lies against the
 * visible window. Enabling the view installs the callbacks through which the table pulls row
 * count, size and nodes, and disabling it takes them away again. `PlaceOf` works on demand,
 * turning fresh world corners of the window into the content's space so they compare directly with
 * the table's layout.
 */
#include "ui/ranking/ranking_list.h"

#include "host/scene/node.h"
#include "ui/list/table_view.h"

namespace ui::ranking {

namespace {

// The rectangle's four corners in world space, lower left first, then clockwise.
std::array<glm::vec3, 4> WorldCorners(const host::Node& node) {
    const host::Rect rect = node.LocalRect();
    const glm::vec2 min = rect.min, max = rect.Max();
    // `PlaceOf` relies on this order: index 0 is the lower left corner and index 1 the upper left.
    return {node.TransformPoint({min.x, min.y, 0}), node.TransformPoint({min.x, max.y, 0}),
            node.TransformPoint({max.x, max.y, 0}), node.TransformPoint({max.x, min.y, 0})};
}

}  // namespace

void RankingStateIndicator::ChangeState(RankingState state) {
    // Each overlay is set on every change, so `None` and `Connected` hide both.
    if (host::Node* node = loading.Get()) node->SetActive(state == RankingState::Loading);
    if (host::Node* node = disconnected.Get()) node->SetActive(state == RankingState::Disconnected);
}

void RankingListView::OnEnable() {
    ui::TableView* table = tableView.Get();
    if (!table) return;
    // These callbacks capture the bare `this`, so `OnDisable` must clear them before the view goes
    // away.
    table->onGetTotalCellItemCount = [this] { return RowCount(); };
    table->onGetCellItemSize = [this](int) {
        // The size row is made on the first question about size; if there is still none, rows
        // count as zero-sized.
        if (!myListItemRect) MakeSizeRow();
        const host::Node* row = myListItemRect.Get();
        return row && row->rect ? row->rect->sizeDelta : glm::vec2(0);
    };
    table->onGetCellItem = [this](int index) -> host::Node* {
        ui::TableView* list = tableView.Get();
        if (!list || !list->content || index < 0 || index >= RowCount()) return nullptr;
        return MakeRow(*list->content, index);
    };
    released_ = table->onReleaseCellItem.Connect([this](host::Node& row) { ReleaseRow(row); });
    scrolled_ = table->onScrolling.Connect([this](glm::vec2) { OnScrolled(); });
}

void RankingListView::OnDisable() {
    released_.Reset();
    scrolled_.Reset();
    if (ui::TableView* table = tableView.Get()) {
        table->onGetTotalCellItemCount = nullptr;
        table->onGetCellItemSize = nullptr;
        table->onGetCellItem = nullptr;
    }
}

void RankingListView::TakeViewportCorners() {
    const ui::TableView* table = tableView.Get();
    if (!table) return;
    viewportCorners = WorldCorners(table->viewport ? *table->viewport : table->GetNode());
}

void RankingListView::RefreshAll() {
    if (ui::TableView* table = tableView.Get()) table->RefreshAll(true, 0, 0, 0);
}

std::optional<RankingListView::RowPlace> RankingListView::PlaceOf(int index) {
    const ui::TableView* table = tableView.Get();
    if (!table || !table->content) return std::nullopt;
    TakeViewportCorners();
    const host::Rect group = table->GetGroupRect(index);
    // A list that grows downward keeps each group's top edge in `min`.
    const bool downward = table->itemAlign == ui::ItemAlign::LeftOrTop;
    const host::Node& content = *table->content;
    RowPlace place;
    // For a downward list with a top edge at -200 and a height of 80, the lower edge is -280.
    place.rowLower = downward ? group.min.y - group.size.y : group.min.y;
    // The content moves as the list scrolls, so the same window corner gives a new value here at
    // each scroll position.
    place.viewLower = content.InverseTransformPoint(viewportCorners[0]).y;
    place.viewHeight = content.InverseTransformPoint(viewportCorners[1]).y - place.viewLower;
    const host::Node* pinned = myListItemRect.Get();
    place.rowHeight = pinned && pinned->rect ? pinned->rect->sizeDelta.y : group.size.y;
    return place;
}

}  // namespace ui::ranking
