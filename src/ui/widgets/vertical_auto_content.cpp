/*
 * Keeps a contiguous span of counted rows in step with the scroll position: two indices and two
 * edges that must move together, plus a map of the rows actually made. UpdateItems first grows and
 * trims the end, then grows and trims the start, and last fills holes inside the span. Creation
 * and release go through CreateRow and ReleaseRow, while the Add and Delete methods do the
 * counting, so a row can be counted without having a node. The generator must give the same size
 * for an index when it is added and when it is removed, or the edges drift from the indices.
 */
#include "ui/widgets/vertical_auto_content.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "host/core/log.h"
#include "host/scene/node.h"

namespace ui {

namespace {
constexpr std::string_view kCategory = "VerticalAutoContent";
}

void VerticalAutoContent::SetGenerator(IAutoContentGenerator* generator) {
    generator_ = generator;
    auto& rect = GetNode().EnsureRect();
    rect.sizeDelta = {0, generator ? generator->GetTotalSize() : 0};
    ClearCells();
}

void VerticalAutoContent::ClearCells() {
    displayedMin_ = displayedMax_ = 0;
    firstIndex_ = endIndex_ = 0;
    // The map is emptied before any row is handed back, so a generator that looks at
    // CreatedObjects during OnRelease finds none. The clear is needed because a moved-from map has
    // no guaranteed content.
    auto rows = std::move(createdObjects_);
    createdObjects_.clear();
    if (!generator_) return;
    for (auto& [index, row] : rows)
        if (row) generator_->OnRelease(*row);
}

void VerticalAutoContent::UpdateItems() {
    if (!generator_ || !viewportRect) return;
    auto& rect = GetNode().EnsureRect();
    // Pulled past its top the content has a negative offset. Unclamped, that would lie below
    // displayedMin 0 and ask AddFirst for a row before index 0, which ends in the throw below.
    const float viewMin = std::max(rect.anchoredPosition.y, 0.0f);
    const float viewMax = std::min(generator_->GetTotalSize(), viewMin + viewportRect->LocalRect().size.y);

    // With rows of 100 and a view of 250, offset 0 adds rows 0 to 2 and stops at 300. At offset
    // 150 the view ends at 400, so row 3 is added here and row 0, which ends at 100, is dropped by
    // the last loop.
    while (viewMax > displayedMax_) {
        const float before = displayedMax_;
        AddLast(viewMin);
        if (displayedMax_ == before)
            throw std::runtime_error(fmt::format("displayedMax Must Increase: {}", before));
    }
    // The index test comes first so that an empty span at the start never asks for the size of row
    // -1.
    while (firstIndex_ < endIndex_ && viewMax < displayedMax_ - generator_->GetSize(endIndex_ - 1)) {
        const float before = displayedMax_;
        DeleteLast();
        if (displayedMax_ == before)
            throw std::runtime_error(fmt::format("displayedMax Must Decrease: {}", before));
    }
    // After a jump up the loop above may have emptied the span, leaving both edges equal. From
    // 1000 back to 0 with rows of 100, it regrows from row 9 down to row 0; a view of 250 makes
    // only rows 2, 1 and 0.
    while (viewMin < displayedMin_) {
        const float before = displayedMin_;
        AddFirst(viewMax);
        if (displayedMin_ == before)
            throw std::runtime_error(fmt::format("displayedMin Must Decrease: {}, {}", before, viewMin));
    }
    while (firstIndex_ < endIndex_ && viewMin > displayedMin_ + generator_->GetSize(firstIndex_)) {
        const float before = displayedMin_;
        DeleteFirst();
        if (displayedMin_ == before)
            throw std::runtime_error(fmt::format("displayedMin Must Increase: {}", before));
    }
    FillPassedOver(viewMin, viewMax);
}

void VerticalAutoContent::FillPassedOver(float viewMin, float viewMax) {
    // A jump counts the rows it passes over without making them; when a later move brings one of
    // them into view, the steps above only trim the span around it, so it is made here.
    float top = displayedMin_;
    for (int index = firstIndex_; index < endIndex_ && top < viewMax; ++index) {
        const float size = generator_->GetSize(index);
        // Uses the same inclusive test as AddLast, and the trimming loops are strict, so a row
        // that just touches the view edge is not made and released in turn.
        if (top + size >= viewMin && !createdObjects_.contains(index)) CreateRow(index, top, size);
        top += size;
    }
}

void VerticalAutoContent::AddLast(float viewMin) {
    const int index = endIndex_;
    const float size = generator_->GetSize(index);
    if (displayedMax_ + size >= viewMin) CreateRow(index, displayedMax_, size);
    ++endIndex_;
    displayedMax_ += size;
}

void VerticalAutoContent::AddFirst(float viewMax) {
    // A span emptied by a jump up still knows where it stands and grows from there.
    if (firstIndex_ == endIndex_ && firstIndex_ == 0) {
        host::LogError(kCategory, "EmptyList Require Added Last.");
        return;
    }
    // Returning leaves displayedMin unchanged, which UpdateItems takes as no progress and turns
    // into a throw.
    if (firstIndex_ == 0) {
        host::LogError(kCategory, "Inserting Previous Zero is banned.");
        return;
    }
    const int index = firstIndex_ - 1;
    const float size = generator_->GetSize(index);
    const float top = displayedMin_ - size;
    // A row passed over on the way up is counted but not made.
    if (viewMax >= top) CreateRow(index, top, size);
    --firstIndex_;
    displayedMin_ = top;
}

void VerticalAutoContent::DeleteFirst() {
    if (firstIndex_ == endIndex_) {
        host::LogError(kCategory, "EmptyList Cannot Delete.");
        return;
    }
    displayedMin_ += generator_->GetSize(firstIndex_);
    ReleaseRow(firstIndex_++);
}

void VerticalAutoContent::DeleteLast() {
    if (firstIndex_ == endIndex_) {
        host::LogError(kCategory, "EmptyList Cannot Delete.");
        return;
    }
    // The end index is one past the last row, so the size is read at endIndex - 1 before the index
    // steps down to that same row.
    displayedMax_ -= generator_->GetSize(endIndex_ - 1);
    ReleaseRow(--endIndex_);
}

void VerticalAutoContent::ReleaseRow(int index) {
    auto it = createdObjects_.find(index);
    if (it == createdObjects_.end()) return;  // passed over, never made
    // Copied out because erasing the entry destroys the stored handle, which is still needed for
    // the release.
    host::Handle<host::Node> row = it->second;
    createdObjects_.erase(it);
    if (row) generator_->OnRelease(*row);
}

void VerticalAutoContent::CreateRow(int index, float top, float size) {
    if (!generator_) throw std::runtime_error("Generator is null");
    host::Ref<host::Node> row = generator_->OnInstantiate();
    if (!row) throw std::runtime_error(fmt::format("Cannot Instantiate: {}", index));
    createdObjects_[index] = row.Get();
    row->SetParent(&GetNode(), false);
    auto& rect = row->EnsureRect();
    // Placed from the content's top left corner, so that the content's own pivot does not matter.
    rect.anchorMin = rect.anchorMax = {0, 1};
    // The y axis points up, so depth in the list is negative. A row of size 100 at top 200 gets y
    // -250, its middle, which suits a row with a centred pivot.
    rect.anchoredPosition = {GetNode().LocalRect().size.x * 0.5f, -top - size * 0.5f};
    row->SetLocalScale(glm::vec3(1));
    row->SetActive(true);
    // Called last, so the generator fills a row that is already parented, placed and active.
    generator_->OnUpdateItemInfo(index, *row);
}

}  // namespace ui
