#pragma once
// A horizontal carousel: the active children of the content stand side by side, the first and
// last can be centred, and after every drag the content glides until one item stands where the
// first stands at the start (with the first centred, the middle of the view). A quick short
// swipe moves exactly one item, a slow drag settles on the nearest. An optional row of icons
// above or below marks the current item; a listener and a signal hear of every change.

#include <glm/vec2.hpp>
#include <vector>

#include "host/controls/scroll_view.h"
#include "host/core/signal.h"
#include "host/render/sprite.h"

namespace host::render {
class UiImage;
}

namespace ui {

enum class ItemIndicatorAlign { Disable = 0, Top = 1, Bottom = 2 };

// Implemented by a component of the carousel's event listener node.
class IScrollRectSnap {
  public:
    virtual ~IScrollRectSnap() = default;
    virtual void OnChangeItem(int itemIndex, host::Node& item) = 0;
    // Each item as the carousel collects it, before it joins the list.
    virtual void OnUpdateItem(int itemIndex, host::Node& item) = 0;
};

class HorizontalScrollRectSnap : public host::controls::ScrollView {
  public:
    HorizontalScrollRectSnap();

    host::Handle<host::Node> eventListener;
    const host::render::Sprite* activeIcon = nullptr;
    const host::render::Sprite* deactiveIcon = nullptr;
    bool useScreenSpacing = false;  // the gap between items is the left margin
    float snapSpeed = 0.5f;         // share of the remaining distance covered per frame
    bool useSwipeBySpeed = true;
    float swipeThresholdTime = 0.2f;  // the longest drag that counts as a swipe, in seconds
    float swipeSensitivity = 0.3f;    // the slowest swipe, in own widths per second

    host::Signal<int, host::Node&> onChangeItem;

    ItemIndicatorAlign GetItemIndicatorAlign() const noexcept { return itemIndicatorAlign_; }
    void SetItemIndicatorAlign(ItemIndicatorAlign align);
    float IndicatorInterval() const noexcept { return indicatorInterval_; }
    void SetIndicatorInterval(float interval);
    float IndicatorOffset() const noexcept { return indicatorOffset_; }
    void SetIndicatorOffset(float offset);

    // Lays out the content and collects the items; runs at the end of the first frame and
    // whenever called.
    void Refresh();
    void Prev(bool immediately);
    void Next(bool immediately);
    // To item `index`; an index outside the list does nothing.
    void Move(int index, bool immediately);
    void MoveImmediately(host::Node& target);
    host::Node* GetClosestItem() const;

    // Starts gliding to `item` and reports a change of the current item.
    void SetTargetItem(host::Node* item);
    host::Node* TargetItem() const noexcept { return targetItem_.Get(); }
    int LastIndex() const noexcept { return lastIndex_; }
    const std::vector<host::Handle<host::Node>>& Items() const noexcept { return items_; }
    // The icon row, made on first use.
    host::Node& IndicatorParent();
    const std::vector<host::Handle<host::render::UiImage>>& Icons() const noexcept { return icons_; }

    void RefreshIndicator();
    void UpdateIndicator();

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  protected:
    void Update() override;
    void LateUpdate() override;

  private:
    IScrollRectSnap* Listener();
    host::render::UiImage& GetIcon();
    int IndexOf(const host::Node* item) const;
    float OffsetOf(const host::Node& item) const;  // tx - x0
    float ViewWidth() const;

    ItemIndicatorAlign itemIndicatorAlign_ = ItemIndicatorAlign::Disable;
    float indicatorInterval_ = 0;
    float indicatorOffset_ = 0;
    host::Handle<host::Node> targetItem_;
    host::Handle<host::Node> beginItem_;  // the item nearest when the drag began
    host::Handle<host::Node> indicatorParent_;
    int lastIndex_ = 0;
    bool dragging_ = false;
    bool refreshed_ = false;
    double beginTime_ = 0;
    float beginPosX_ = 0;
    std::vector<host::Handle<host::Node>> items_;
    std::vector<host::Handle<host::render::UiImage>> icons_;
};

}  // namespace ui
