#pragma once
// A paged grid of level cells in a carousel: pages stand side by side in the content and page
// with the HorizontalScrollRectSnap they belong to; each page is a column of rows, each row a
// line of cells, and each cell holds one copy of a level prefab. A listener fills every page and
// every cell. Pages, rows and cells are made once and reused (hidden) when the grid is rebuilt.

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace ui {

class HorizontalScrollRectSnap;

// Implemented by a component of the grid's event listener node.
class IScrollRectLevel {
  public:
    virtual ~IScrollRectLevel() = default;
    virtual void OnUpdatePage(int pageIndex, host::Node& page) = 0;
    // `levelIndex` counts within the page: column + row x cells per row.
    virtual void OnUpdateLevel(int pageIndex, int levelIndex, host::Node& level) = 0;
};

// Sits on the node of a HorizontalScrollRectSnap.
class ScrollRectLevel : public host::Component {
  public:
    host::Handle<host::Node> eventListener;
    std::string pageTemplate;   // prefab of a page; empty: a plain node
    std::string levelTemplate;  // prefab of one level cell

    int PageCount() const noexcept { return pageCount_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    // Negative values become 0.
    void SetPageCount(int count);
    void SetWidth(int cells);
    void SetHeight(int rows);
    // The page template's size, or the component's own without a template.
    glm::vec2 PageSize() const;

    void Rebuild(int pageCount, int colCount, int rowCount);
    void Rebuild();
    // Hides every page for reuse.
    void Invalidate();

    const std::vector<host::Handle<host::Node>>& Pages() const noexcept { return pages_; }
    const std::vector<host::Handle<host::Node>>& PagePool() const noexcept { return pagePool_; }

  protected:
    host::Node& GetPage(int colCount, int rowCount);
    void UpdateRow(host::Node& page, int rowCount, int colCount);
    void UpdateCol(host::Node& row, int colCount);
    void UpdateLevels();

  private:
    HorizontalScrollRectSnap* Snap() const;
    IScrollRectLevel* Listener() const;

    int pageCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<host::Handle<host::Node>> pages_;
    std::vector<host::Handle<host::Node>> pagePool_;  // every page made, in making order
    std::optional<glm::vec2> templateSize_;
};

}  // namespace ui
