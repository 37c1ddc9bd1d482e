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
    auto rows = std::move(createdObjects_);
    createdObjects_.clear();
    if (!generator_) return;
    for (auto& [index, row] : rows)
        if (row) generator_->OnRelease(*row);
}

void VerticalAutoContent::UpdateItems() {
    if (!generator_ || !viewportRect) return;
    auto& rect = GetNode().EnsureRect();
    const float viewMin = std::max(rect.anchoredPosition.y, 0.0f);
    const float viewMax = std::min(generator_->GetTotalSize(), viewMin + viewportRect->LocalRect().size.y);

    while (viewMax > displayedMax_) {
        const float before = displayedMax_;
        AddLast(viewMin);
        if (displayedMax_ == before)
            throw std::runtime_error(fmt::format("displayedMax Must Increase: {}", before));
    }
    while (!createdObjects_.empty() &&
           viewMax < displayedMax_ - generator_->GetSize(createdObjects_.rbegin()->first)) {
        const float before = displayedMax_;
        DeleteLast();
        if (displayedMax_ == before)
            throw std::runtime_error(fmt::format("displayedMax Must Decrease: {}", before));
    }
    while (viewMin < displayedMin_) {
        const float before = displayedMin_;
        AddFirst(viewMax);
        if (displayedMin_ == before)
            throw std::runtime_error(fmt::format("displayedMin Must Decrease: {}, {}", before, viewMin));
    }
    while (!createdObjects_.empty() &&
           viewMin > displayedMin_ + generator_->GetSize(createdObjects_.begin()->first)) {
        const float before = displayedMin_;
        DeleteFirst();
        if (displayedMin_ == before)
            throw std::runtime_error(fmt::format("displayedMin Must Increase: {}", before));
    }
}

void VerticalAutoContent::AddLast(float viewMin) {
    const int index = createdObjects_.empty() ? 0 : createdObjects_.rbegin()->first + 1;
    const float size = generator_->GetSize(index);
    if (displayedMax_ + size >= viewMin) CreateRow(index, displayedMax_, size);
    displayedMax_ += size;
}

void VerticalAutoContent::AddFirst(float viewMax) {
    if (createdObjects_.empty()) {
        host::LogError(kCategory, "EmptyList Require Added Last.");
        return;
    }
    const int first = createdObjects_.begin()->first;
    if (first == 0) {
        host::LogError(kCategory, "Inserting Previous Zero is banned.");
        return;
    }
    const float size = generator_->GetSize(first - 1);
    const float top = displayedMin_ - size;
    if (viewMax < top) {
        displayedMin_ = top;
        return;
    }
    CreateRow(first - 1, top, size);
    displayedMin_ -= size;
}

void VerticalAutoContent::DeleteFirst() {
    if (createdObjects_.empty()) {
        host::LogError(kCategory, "EmptyList Cannot Delete.");
        return;
    }
    auto it = createdObjects_.begin();
    displayedMin_ += generator_->GetSize(it->first);
    host::Handle<host::Node> row = it->second;
    createdObjects_.erase(it);
    if (row) generator_->OnRelease(*row);
}

void VerticalAutoContent::DeleteLast() {
    if (createdObjects_.empty()) {
        host::LogError(kCategory, "EmptyList Cannot Delete.");
        return;
    }
    auto it = std::prev(createdObjects_.end());
    displayedMax_ -= generator_->GetSize(it->first);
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
    rect.anchoredPosition = {GetNode().LocalRect().size.x * 0.5f, -top - size * 0.5f};
    row->SetLocalScale(glm::vec3(1));
    row->SetActive(true);
    generator_->OnUpdateItemInfo(index, *row);
}

}  // namespace ui
