/*
 * Sizes and places nodes in rows, columns, grids and flowing columns. Each frame's LateUpdate
 * starts RebuildLayout at a topmost layout, and the walk goes down from there: a node fits its own
 * size, arranges its children, then the children do the same. Measuring runs the other way, as
 * PreferredSizeOf asks a group, which may ask its children in turn. Groups work from the top left
 * corner with y downwards, and Place converts that to anchors. Padding is left, right, top, bottom
 * in x, y, z, w.
 */
#include "host/controls/layout.h"

#include <algorithm>
#include <cmath>

#include "host/text/label.h"

namespace host::controls {
namespace {

// Reads the alignment as a cell of a 3 by 3 table, counted row by row from the top left. Index 5
// gives {1, 0.5}, right and middle. Since y is 1 at the top, callers use 1 - y for an offset
// measured downwards.
glm::vec2 AlignmentFactor(Alignment alignment) {
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f};
}

// Puts a child's rectangle at (x, y) from its parent's top left corner, y downwards.
void Place(Node& child, glm::vec2 topLeft, glm::vec2 size) {
    auto& rect = child.EnsureRect();
    // With both anchors on one point, the size delta is the size itself. The position then refers
    // to the pivot: top left (10, 20), size (100, 40) and a centred pivot give (60, -40).
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.sizeDelta = size;
    rect.anchoredPosition = {topLeft.x + rect.pivot.x * size.x, -(topLeft.y + (1 - rect.pivot.y) * size.y)};
}

// Whether a layout above this node will place it (then it waits to be reached from there).
bool HasLayoutAbove(const Node& node) {
    // The whole chain is searched, not just the parent, because RebuildLayout also descends
    // through plain nodes.
    for (const Node* parent = node.Parent(); parent; parent = parent->Parent()) {
        if (parent->GetComponent<LayoutGroup>() || parent->GetComponent<ContentSizeFitter>()) return true;
    }
    return false;
}

void Fit(Node& node) {
    auto* fitter = node.GetComponent<ContentSizeFitter>();
    if (!fitter || !fitter->IsActiveAndEnabled()) return;
    const glm::vec2 preferred = PreferredSizeOf(node);
    auto& rect = node.EnsureRect();
    // For example, a node stretched over a 300 wide parent with a delta of -20 is 280 wide. A
    // preferred width of 200 adds -80, and the delta of -100 yields 200.
    const Rect current = node.LocalRect();
    // With anchors apart the size delta adds to the anchored distance; keep that arithmetic.
    if (fitter->horizontalFit == FitMode::PreferredSize) rect.sizeDelta.x += preferred.x - current.size.x;
    if (fitter->verticalFit == FitMode::PreferredSize) rect.sizeDelta.y += preferred.y - current.size.y;
}

}  // namespace

glm::vec2 PreferredSizeOf(Node& node) {
    // The current size is the fallback for a node with neither an active group nor a label.
    glm::vec2 size = node.LocalRect().size;
    if (auto* group = node.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled()) {
        size = group->Preferred();
    } else if (auto* label = node.GetComponent<text::Label>()) {
        size = label->PreferredSize();
    }
    // Negative values mean "not set". The minimum is applied last, so it wins over a smaller
    // preferred size: preferred 50 with minimum 80 gives 80.
    if (auto* element = node.GetComponent<LayoutElement>()) {
        if (element->preferredWidth >= 0) size.x = element->preferredWidth;
        if (element->preferredHeight >= 0) size.y = element->preferredHeight;
        if (element->minWidth >= 0) size.x = std::max(size.x, element->minWidth);
        if (element->minHeight >= 0) size.y = std::max(size.y, element->minHeight);
    }
    return size;
}

void RebuildLayout(Node& node) {
    if (!node.IsActiveInHierarchy()) return;
    // The order matters: Arrange reads the size that Fit has just set, and the children's own
    // layouts need the sizes that Arrange gives them.
    Fit(node);
    if (auto* group = node.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled())
        group->Arrange();
    for (const auto& child : node.Children())
        RebuildLayout(*child);
}

// Preferred and Arrange share this selection, so the room measured matches the children placed.
std::vector<Node*> LayoutGroup::LaidOutChildren() const {
    std::vector<Node*> children;
    for (const auto& child : GetNode().Children()) {
        if (!child->IsActiveSelf() || child->IsExpired()) continue;
        if (auto* element = child->GetComponent<LayoutElement>(); element && element->ignoreLayout) continue;
        children.push_back(child.Get());
    }
    return children;
}

void LayoutGroup::LateUpdate() {
    if (!HasLayoutAbove(GetNode())) RebuildLayout(GetNode());
}

void ContentSizeFitter::LateUpdate() {
    // On a node that also has a group, the group's LateUpdate does the rebuild, and a second one
    // here would repeat the work.
    if (!HasLayoutAbove(GetNode()) && !GetNode().GetComponent<LayoutGroup>()) RebuildLayout(GetNode());
}

glm::vec2 LinearLayout::Preferred() {
    // Index 0 is x and 1 is y, so the same code serves rows and columns, with 1 - axis as the
    // cross direction. Two children of 40x20 and 60x30 in a row with spacing 10 need 110x30 before
    // padding.
    const int axis = horizontal_ ? 0 : 1;
    glm::vec2 total{0, 0};
    const auto children = LaidOutChildren();
    for (Node* child : children) {
        const glm::vec2 size = PreferredSizeOf(*child);
        total[axis] += size[axis];
        total[1 - axis] = std::max(total[1 - axis], size[1 - axis]);
    }
    if (!children.empty()) total[axis] += spacing * static_cast<float>(children.size() - 1);
    return total + glm::vec2(padding.x + padding.y, padding.z + padding.w);
}

void LinearLayout::Arrange() {
    const int axis = horizontal_ ? 0 : 1;
    const auto children = LaidOutChildren();
    if (children.empty()) return;
    const glm::vec2 inner =
        GetNode().LocalRect().size - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    const bool control[2] = {controlChildWidth, controlChildHeight};
    const bool expand[2] = {forceExpandWidth, forceExpandHeight};
    std::vector<glm::vec2> sizes;
    float used = spacing * static_cast<float>(children.size() - 1);
    for (Node* child : children) {
        // An axis that is not controlled keeps the child's current size, whatever it prefers.
        glm::vec2 size = control[0] || control[1] ? PreferredSizeOf(*child) : child->LocalRect().size;
        if (!control[0]) size.x = child->LocalRect().size.x;
        if (!control[1]) size.y = child->LocalRect().size.y;
        if (control[1 - axis] && expand[1 - axis]) size[1 - axis] = inner[1 - axis];
        sizes.push_back(size);
        used += size[axis];
    }
    // Spare room goes to the children when they are made to expand, else it aligns the row.
    float spare = inner[axis] - used;
    if (spare > 0 && control[axis] && expand[axis]) {
        // The room is split evenly, regardless of size: 300 available with 240 used gives three
        // children 20 more each.
        for (auto& size : sizes)
            size[axis] += spare / static_cast<float>(sizes.size());
        spare = 0;
    }
    const glm::vec2 factor = AlignmentFactor(childAlignment);
    // Overfull content starts at the padding edge and runs out at the far end, because negative
    // spare room counts as 0.
    float along = (horizontal_ ? padding.x : padding.z) +
                  std::max(0.0f, spare) * (horizontal_ ? factor.x : 1 - factor.y);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const glm::vec2 size = sizes[i];
        glm::vec2 topLeft;
        if (horizontal_) {
            topLeft = {along, padding.z + (inner.y - size.y) * (1 - factor.y)};
        } else {
            topLeft = {padding.x + (inner.x - size.x) * factor.x, along};
        }
        Place(*children[i], topLeft, size);
        along += size[axis] + spacing;
    }
}

int GridLayout::ColumnCount(float width) const {
    if (columns > 0) return columns;
    // One spacing is added because n columns have n - 1 gaps. Width 320, padding 10 on both sides,
    // cells of 90 and spacing 15 give 315 / 105 = 3 columns.
    const float room = width - padding.x - padding.y + spacing.x;
    return std::max(1, static_cast<int>(std::floor(room / std::max(1.0f, cellSize.x + spacing.x))));
}

glm::vec2 GridLayout::Preferred() {
    const auto count = static_cast<int>(LaidOutChildren().size());
    // The column count follows from the current width, so the preferred size changes with it
    // unless `columns` is fixed.
    const int perRow = ColumnCount(GetNode().LocalRect().size.x);
    // Rounds up: 7 children at 3 per row need 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    const int cols = std::min(count, perRow);
    return {padding.x + padding.y + static_cast<float>(cols) * cellSize.x +
                static_cast<float>(std::max(0, cols - 1)) * spacing.x,
            padding.z + padding.w + static_cast<float>(rows) * cellSize.y +
                static_cast<float>(std::max(0, rows - 1)) * spacing.y};
}

void GridLayout::Arrange() {
    const auto children = LaidOutChildren();
    const glm::vec2 size = GetNode().LocalRect().size;
    const int perRow = ColumnCount(size.x);
    const int rows = (static_cast<int>(children.size()) + perRow - 1) / perRow;
    const int cols = std::min(static_cast<int>(children.size()), perRow);
    const glm::vec2 block{
        static_cast<float>(cols) * cellSize.x + static_cast<float>(std::max(0, cols - 1)) * spacing.x,
        static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y};
    const glm::vec2 inner = size - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    const glm::vec2 factor = AlignmentFactor(childAlignment);
    // The block of cells is aligned as a whole, so a part-filled last row starts at the block's
    // left edge.
    const glm::vec2 start{padding.x + std::max(0.0f, inner.x - block.x) * factor.x,
                          padding.z + std::max(0.0f, inner.y - block.y) * (1 - factor.y)};
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int column = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
        Place(*children[i],
              start + glm::vec2(static_cast<float>(column) * (cellSize.x + spacing.x),
                                static_cast<float>(row) * (cellSize.y + spacing.y)),
              cellSize);
    }
}

std::vector<ColumnFlowLayout::Column> ColumnFlowLayout::Columns(float height) const {
    std::vector<Column> columns;
    float used = 0;
    for (Node* child : LaidOutChildren()) {
        const glm::vec2 size = child->LocalRect().size;
        // Starting `used` at -spacing cancels the gap before a column's first child. With height
        // 100 and spacing 10, children of 40 and 50 fill a column exactly and a third starts the
        // next. A child taller than the height still gets a column.
        if (columns.empty() || (!columns.back().children.empty() && used + spacing + size.y > height)) {
            columns.emplace_back();
            used = -spacing;
        }
        columns.back().children.push_back(child);
        columns.back().width = std::max(columns.back().width, size.x);
        used += spacing + size.y;
    }
    return columns;
}

glm::vec2 ColumnFlowLayout::Preferred() {
    // The current height decides where columns break, so it must be settled before the width
    // measured here means anything.
    const float inner = GetNode().LocalRect().size.y - padding.z - padding.w;
    glm::vec2 total{0, 0};
    const auto columns = Columns(inner);
    for (const Column& column : columns) {
        total.x += column.width;
        float height = -spacing;
        for (Node* child : column.children)
            height += spacing + child->LocalRect().size.y;
        total.y = std::max(total.y, height);
    }
    if (!columns.empty()) total.x += columnSpacing * static_cast<float>(columns.size() - 1);
    return total + glm::vec2(padding.x + padding.y, padding.z + padding.w);
}

void ColumnFlowLayout::Arrange() {
    const glm::vec2 size = GetNode().LocalRect().size;
    // The left edge of the current column, from the node's left.
    float x = fromRight ? size.x - padding.y : padding.x;
    for (const Column& column : Columns(size.y - padding.z - padding.w)) {
        // From the right, x arrives as the column's right edge and becomes its left edge here.
        // With width 300, right padding 10, a column of 80 and column spacing 5, it goes from 290
        // to 210, and the next column ends at 205.
        if (fromRight) x -= column.width;
        float y = padding.z;
        for (Node* child : column.children) {
            const glm::vec2 childSize = child->LocalRect().size;
            // Children keep their own size and are centred in the width of the column's widest
            // child.
            Place(*child, {x + (column.width - childSize.x) * 0.5f, y}, childSize);
            y += childSize.y + spacing;
        }
        x += fromRight ? -columnSpacing : column.width + columnSpacing;
    }
}

}  // namespace host::controls
