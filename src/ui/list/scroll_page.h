#pragma once
// A row of pages that glides to one page at a time: a slow drag settles on the page nearest the
// middle of the view, a short quick swipe moves one page on, and an optional row of dots shows
// the current page. It reports pages that come into and leave the view, each requested move and
// the end of each drag.
//
// SecondScrollRect sits on a scroll view nested inside another (a vertical list on a page of a
// pager), before that scroll view on its node, and hands drags that run across its own
// direction to the outer view.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "host/controls/scroll_view.h"
#include "host/controls/selectable.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/render/sprite.h"

namespace ui {

enum class PageContentSize { Local = 0, Viewport = 1 };
enum class IndicatorPosition { Top = 0, Bottom = 1 };

class ScrollPage : public host::controls::ScrollView {
  public:
    ScrollPage();

    PageContentSize contentSize = PageContentSize::Local;  // Viewport: pages take the viewport's size
    int pageGap = 0;
    float transferSpeed = 10;      // share of the remaining way covered per second while gliding
    float swipeMoveThreshold = 5;  // the per-frame movement a quick swipe must exceed
    float swipeTimeThreshold = 0.3f;
    bool useIndicator = false;
    float indicatorGap = 0;
    float indicatorFromScroll = 10;  // between the dots and the view's edge
    IndicatorPosition indicatorPosition = IndicatorPosition::Bottom;
    const host::render::Sprite* indicatorSelected = nullptr;  // its size is every dot's size
    const host::render::Sprite* indicatorUnselected = nullptr;

    host::Signal<int, host::Node&> onAppearPage;
    host::Signal<int, host::Node&> onDisappearPage;
    host::Signal<int> onMoveTo;
    host::Signal<> onEndDrag;

    // The page nearest the content's position; -1 with no pages.
    int CurrentIndex() const;
    // Puts the content at page `index` at once (no glide, no event); outside the pages, nothing.
    void SetCurrentIndex(int index);
    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    host::controls::ToggleGroup* IndicatorRoot() const noexcept { return indicatorRoot_.Get(); }
    const std::vector<host::Handle<host::Node>>& Pages() const noexcept { return pages_; }
    const std::vector<host::Handle<host::controls::Toggle>>& Indicators() const noexcept {
        return indicators_;
    }
    const std::vector<int>& VisiblePages() const noexcept { return visiblePages_; }
    glm::vec3 Destination() const noexcept { return destination_; }

    void AddPage(host::Node& page);
    // Detaches the page at `index` and answers it; outside the pages, null.
    host::Node* RemovePage(int index);
    // Glides to a page and raises onMoveTo, unless the content already stands there.
    void MoveTo(int index);
    void MoveNext();  // jumps
    void MovePrev();

    // Takes the content's children as pages; runs once, at start.
    void Initialize();
    void ArrangePages();
    void InvalidateContentSize();
    void InvalidatePages();
    void BuildIndicator();
    void UpdateIndicator();

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void FastSwipe(float movementSec);

  private:
    host::Task<> ContentSizeUpdate();
    int GetClosestIndex() const;
    void PlaceContent(glm::vec3 position);
    static void SetAsPage(host::Node& page);
    float ViewWidth() const;

    bool initialized_ = false;
    bool dragging_ = false;
    float downValue_ = 0;
    double pressTime_ = 0;
    int beginDragIndex_ = 0;
    glm::vec3 destination_{0};
    glm::vec2 indicatorSize_{0, 0};
    host::Handle<host::controls::ToggleGroup> indicatorRoot_;
    std::vector<int> visiblePages_;
    std::vector<host::Handle<host::Node>> pages_;
    std::vector<host::Handle<host::controls::Toggle>> indicators_;
    host::Subscription valueChanged_;
};

class SecondScrollRect : public host::Component,
                         public host::input::IBeginDragHandler,
                         public host::input::IDragHandler,
                         public host::input::IEndDragHandler {
  public:
    host::Handle<host::controls::ScrollView> otherScrollRect;  // the outer view
    int orderScrollDragThreshold = 5;                          // pixels

    // The drag now under way belongs to the outer view.
    bool ScrollOther() const noexcept { return scrollOther_; }

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  protected:
    void Start() override;

  private:
    void Setup();

    host::Handle<host::controls::ScrollView> myScrollRect_;
    bool setUp_ = false;
    bool scrollOther_ = false;
    bool myScrollHorizontal_ = false;
    bool myScrollVertical_ = false;
    glm::vec2 beginPos_{0, 0};
    bool isOnBegin_ = false;  // the outer view has been told that the drag began
};

}  // namespace ui
