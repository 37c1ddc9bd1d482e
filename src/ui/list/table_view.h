#pragma once
// The recycling list: a scroll view in one direction that holds live cells only for the groups
// in view. Its owner answers how many cells there are, how large each is, makes (or fetches) the
// cell of an index and takes cells back. In a vertical list a group is a row of cells side by
// side, in a horizontal list a column of cells stacked; a group is filled when it comes into view
// and released when it leaves.
//
// A drag across the list's direction belongs to the containers above it (a tab swiper, a pager):
// it goes to every drag handler of every ancestor, so a sideways drag on a vertical list moves
// the pager it sits in.

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <vector>

#include "host/controls/scroll_view.h"
#include "host/core/signal.h"

namespace ui {

enum class ItemAlign {
    LeftOrTop = 0,      // a vertical list grows downward from the top, a horizontal one rightward
    RightOrBottom = 1,  // upward from the bottom, or leftward from the right
};

// One row (or column) of cells.
struct CellGroup {
    host::Rect rect;  // `min` is the group's leading corner in content coordinates
    std::optional<std::vector<host::Handle<host::Node>>> items;  // the live cells while filled
    int startIdx = 0;
    int endIdx = 0;  // inclusive
    bool isShown = false;
};

class TableView : public host::controls::ScrollView {
  public:
    // The owner's side. Cells belong to the owner: it places the cell under the content, and the
    // table view only asks for cells and gives them back.
    std::function<int()> onGetTotalCellItemCount;
    std::function<glm::vec2(int index)> onGetCellItemSize;
    std::function<host::Node*(int index)> onGetCellItem;
    host::Signal<host::Node&> onReleaseCellItem;
    host::Signal<glm::vec2> onScrolling;  // the content's anchored position at every move

    ItemAlign itemAlign = ItemAlign::LeftOrTop;
    glm::vec2 spacing{0, 0};

    // Releases every cell, asks the count and sizes again and lays the groups out; then focuses
    // `focusIdx` (with `resetPos`) or fills what is in view at the current position.
    virtual void RefreshAll(bool resetPos = true, int focusIdx = 0, float focusPosRate = 0,
                            float focusDuration = 0);
    // Scrolls so that the group holding `index` stands at `posRate` of the view (0 the leading
    // edge, 1 the trailing one), at once or over `duration` seconds.
    virtual void FocusItem(int index, float posRate, float duration);
    virtual void ClearAllCells();

    // The rectangle of the group holding `index`: the last group's when none holds it, all zero
    // with no groups.
    host::Rect GetGroupRect(int index) const;
    // The live cell of `index`, or null when its group is not filled.
    host::Node* GetListItem(int index) const;

    const std::vector<CellGroup>& Groups() const noexcept { return groups_; }
    const std::vector<glm::vec2>& ItemSizes() const noexcept { return itemSizes_; }
    bool IsInitialized() const noexcept { return isInitialized_; }
    // Distances from each edge of the table view's rectangle to its viewport's: left, right,
    // top, bottom.
    glm::vec4 ViewportMargin() const noexcept { return viewportMargin_; }

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

    virtual void FillGroup(int groupIdx);
    virtual void ReleaseGroup(int groupIdx);

  private:
    bool CheckInitialize();
    void OnScrolled();
    // The visible span in content coordinates along the scroll axis, and the run of groups in
    // it (both -1 when none is).
    void GetContentStartEndPosition(float& startPos, float& endPos, int& frontGroupIndex,
                                    int& backGroupIndex) const;
    bool IsContainGroup(const CellGroup& group, float startPos, float endPos) const;
    void ReleaseCells(CellGroup& group);
    const CellGroup* GroupOf(int index) const;
    host::Rect ViewRect() const;

    struct Move {
        glm::vec2 from{0, 0}, to{0, 0};
        float elapsed = 0, duration = 0;
    };

    glm::vec4 viewportMargin_{0, 0, 0, 0};
    std::vector<glm::vec2> itemSizes_;
    std::vector<CellGroup> groups_;
    bool isInitialized_ = false;
    bool routeToParent_ = false;
    std::optional<Move> move_;
    host::Subscription scrolled_;
};

}  // namespace ui
