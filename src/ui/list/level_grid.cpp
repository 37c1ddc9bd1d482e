/*
 * Builds a paged grid of level cells inside a snapping scroll view and lets a listener fill it. A
 * rebuild hides all pages, takes as many as needed from the pool or makes them, brings their rows
 * and cells to the wanted counts, calls the listener, and then refreshes the scroll view. Nodes
 * are hidden rather than destroyed, so growing a grid again reuses what it had. The setters just
 * store sizes; nothing changes on screen until a rebuild.
 */
#include "ui/list/level_grid.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "ui/list/scroll_snap.h"

namespace ui {

namespace {

constexpr const char* kLog = "ScrollRectLevel";

// Logs each error the library reports and passes its result on; it can be null, so callers check
// it.
host::Ref<host::Node> Instantiate(const std::string& prefab, host::Node& parent) {
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab, &parent, &errors);
    for (const auto& error : errors)
        host::LogError(kLog, "{}", error.ToString());
    return node;
}

}  // namespace

void ScrollRectLevel::SetPageCount(int count) {
    pageCount_ = std::max(0, count);
}

void ScrollRectLevel::SetWidth(int cells) {
    width_ = std::max(0, cells);
}

void ScrollRectLevel::SetHeight(int rows) {
    height_ = std::max(0, rows);
}

// The template's size is known once the first page has been made from it. Until then, or if the
// template could not be made, this is the component's own size.
glm::vec2 ScrollRectLevel::PageSize() const {
    if (!pageTemplate.empty() && templateSize_) return *templateSize_;
    return GetNode().LocalRect().size;
}

HorizontalScrollRectSnap* ScrollRectLevel::Snap() const {
    return GetComponent<HorizontalScrollRectSnap>();
}

IScrollRectLevel* ScrollRectLevel::Listener() const {
    host::Node* node = eventListener.Get();
    return node ? node->GetComponent<IScrollRectLevel>() : nullptr;
}

void ScrollRectLevel::Rebuild(int pageCount, int colCount, int rowCount) {
    SetPageCount(pageCount);
    SetWidth(colCount);
    SetHeight(rowCount);
    Rebuild();
}

// Hiding comes before the checks, so a grid with no level template, no scroll content or a zero
// width or height ends up empty rather than showing old pages. A page count of 0 passes the
// checks: no page is shown, but the scroll view is still refreshed.
void ScrollRectLevel::Rebuild() {
    Invalidate();
    HorizontalScrollRectSnap* snap = Snap();
    if (levelTemplate.empty() || !snap || !snap->content || width_ == 0 || height_ == 0) return;
    for (int p = 0; p < pageCount_; ++p)
        pages_.emplace_back(&GetPage(width_, height_));
    UpdateLevels();
    snap->Refresh();
}

void ScrollRectLevel::Invalidate() {
    for (const auto& page : pagePool_) {
        if (page) page->SetActive(false);
    }
    pages_.clear();
}

// Needs a scroll view with content, which Rebuild checks before calling; the content is
// dereferenced here without a test. An inactive page counts as free, and activating it below is
// what stops the next call in the same rebuild from taking it again.
host::Node& ScrollRectLevel::GetPage(int colCount, int rowCount) {
    host::Node* page = nullptr;
    for (const auto& pooled : pagePool_) {
        if (pooled && !pooled->IsActiveSelf()) {
            page = pooled.Get();
            break;
        }
    }
    if (!page) {
        host::Node& parent = *Snap()->content;
        const std::string name = fmt::format("Page {}", pagePool_.size());
        host::Ref<host::Node> made;
        if (!pageTemplate.empty()) made = Instantiate(pageTemplate, parent);
        if (made) {
            // Measured once, before PageSize() is called below, so even the first page gets the
            // template's size.
            if (!templateSize_) templateSize_ = made->LocalRect().size;
        } else {
            made = host::Node::Create(name, &parent);
            made->EnsureRect();
        }
        auto* layout = made->GetComponent<host::controls::VerticalLayout>();
        // A layout brought by the template is kept and not doubled, but its settings are
        // overwritten.
        if (!layout) layout = &made->AddComponent<host::controls::VerticalLayout>();
        layout->controlChildWidth = layout->controlChildHeight = true;
        layout->forceExpandWidth = layout->forceExpandHeight = true;
        made->SetLocalScale(glm::vec3(1));
        made->name = name;
        pagePool_.emplace_back(made.Get());
        page = made.Get();
    }
    page->EnsureRect().sizeDelta = PageSize();
    page->SetActive(true);
    UpdateRow(*page, rowCount, colCount);
    return *page;
}

void ScrollRectLevel::UpdateRow(host::Node& page, int rowCount, int colCount) {
    // Covers surplus rows as well as wanted ones: going from 5 rows to 3 visits all five and hides
    // rows 3 and 4. Children that a page template brings are taken as rows too, starting from the
    // first.
    const int count = std::max(rowCount, static_cast<int>(page.ChildCount()));
    for (int i = 0; i < count; ++i) {
        host::Node* row = page.Child(static_cast<std::size_t>(i));
        if (!row) {
            host::Ref<host::Node> made = host::Node::Create("Row", &page);
            made->EnsureRect();
            auto& layout = made->AddComponent<host::controls::HorizontalLayout>();
            layout.controlChildWidth = layout.controlChildHeight = true;
            layout.forceExpandWidth = layout.forceExpandHeight = true;
            row = made.Get();
        }
        row->name = fmt::format("Row {}", i);
        row->SetActive(i < rowCount);
        UpdateCol(*row, colCount);
    }
}

void ScrollRectLevel::UpdateCol(host::Node& row, int colCount) {
    const int count = std::max(colCount, static_cast<int>(row.ChildCount()));
    for (int i = 0; i < count; ++i) {
        host::Node* cell = row.Child(static_cast<std::size_t>(i));
        if (!cell) {
            host::Ref<host::Node> made = host::Node::Create("Col", &row);
            made->EnsureRect();
            cell = made.Get();
        }
        // A cell gets its level once and keeps it, so changing levelTemplate later does not
        // replace levels already made. If making one failed, the cell is still empty and the next
        // rebuild tries again.
        if (cell->ChildCount() == 0) {
            if (host::Ref<host::Node> level = Instantiate(levelTemplate, *cell)) {
                level->SetLocalScale(glm::vec3(1));
                auto& rect = level->EnsureRect();
                rect.pivot = rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
                rect.anchoredPosition = {0, 0};
                level->name = "Level";
            }
        }
        cell->name = fmt::format("Col {}", i);
        cell->SetActive(i < colCount);
    }
}

// Without a listener the pages still show, just unfilled. Each page is announced before its
// levels. The index counts row by row within the page: with a width of 4, row 2 and column 1 give
// 1 + 2 x 4 = 9. Cells without a level are skipped.
void ScrollRectLevel::UpdateLevels() {
    IScrollRectLevel* listener = Listener();
    if (!listener) return;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        host::Node* page = pages_[p].Get();
        if (!page) continue;
        const int pageIndex = static_cast<int>(p);
        listener->OnUpdatePage(pageIndex, *page);
        for (std::size_t r = 0; r < page->ChildCount(); ++r) {
            host::Node& row = *page->Child(r);
            for (std::size_t c = 0; c < row.ChildCount(); ++c) {
                host::Node& cell = *row.Child(c);
                if (host::Node* level = cell.Child(0))
                    listener->OnUpdateLevel(
                        pageIndex, static_cast<int>(c + r * static_cast<std::size_t>(width_)), *level);
            }
        }
    }
}

}  // namespace ui
