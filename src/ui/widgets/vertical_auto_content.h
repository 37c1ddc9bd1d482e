#pragma once
// A vertical list content that makes only the rows in view: as the content scrolls, rows are
// asked of a generator at the end or the start that comes into view and handed back to it as they
// leave. Row sizes may differ; the generator knows them and the total.
//
// The content keeps the span of rows [first, end) between displayedMin and displayedMax and makes
// only those of them that are in view; so a jump of many rows in one frame walks the span over the
// rows it passes without making them and shows exactly the rows it lands on.

#include <map>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace ui {

class IAutoContentGenerator {
  public:
    virtual ~IAutoContentGenerator() = default;
    virtual void OnRelease(host::Node& createdObject) = 0;
    virtual host::Ref<host::Node> OnInstantiate() = 0;
    virtual void OnUpdateItemInfo(int index, host::Node& createdObject) = 0;
    virtual float GetTotalSize() = 0;
    virtual float GetSize(int index) = 0;
};

// On the scrolled content rectangle, whose top is the list's top: its anchored height is how far
// the list is scrolled.
class VerticalAutoContent : public host::Component {
  public:
    host::Handle<host::Node> viewportRect;

    IAutoContentGenerator* Generator() const noexcept { return generator_; }
    // Not owned: the generator outlives the content or is set to null before it goes.
    void SetGenerator(IAutoContentGenerator* generator);
    void ClearCells();
    // Brings the rows in line with the view; runs in every late update. A generator whose sizes
    // do not move the ends throws, as does one that makes no row.
    void UpdateItems();

    const std::map<int, host::Handle<host::Node>>& CreatedObjects() const noexcept { return createdObjects_; }
    float DisplayedMin() const noexcept { return displayedMin_; }
    float DisplayedMax() const noexcept { return displayedMax_; }

  protected:
    void LateUpdate() override { UpdateItems(); }

  private:
    void AddLast(float viewMin);
    void AddFirst(float viewMax);
    void DeleteFirst();
    void DeleteLast();
    void ReleaseRow(int index);
    void FillPassedOver(float viewMin, float viewMax);
    void CreateRow(int index, float top, float size);

    IAutoContentGenerator* generator_ = nullptr;
    std::map<int, host::Handle<host::Node>> createdObjects_;
    int firstIndex_ = 0;  // the row at displayedMin
    int endIndex_ = 0;    // one past the row that ends at displayedMax
    float displayedMin_ = 0;
    float displayedMax_ = 0;
};

}  // namespace ui
