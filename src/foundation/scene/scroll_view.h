#pragma once
// A paged scroller in world space: the items under one root are dragged with the finger and on
// release snap, eased, to the item nearest in the drag direction. Begin, scroll and end are
// raised as signals and sent as named messages to a target node. The pointer reaches it through
// a collider on its own node.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/scene/component.h"

namespace foundation {

class ScrollView : public host::Component,
                   public host::input::IPointerDownHandler,
                   public host::input::IDragHandler,
                   public host::input::IPointerUpHandler {
  public:
    bool haveExpendSlot = false;  // every snap target 2 units lower
    host::Node* itemRoot = nullptr;
    std::vector<host::Node*> items;
    float margin = 0;  // dead zone before scrolling starts, in world units times sensitivity
    float scrollSensitivity = 1;
    float bounceBackSpeed = 1;     // 0 or less snaps at once
    float bounceBackRate = 0.25f;  // share of the spacing a release must have dragged to move on
    glm::vec2 defaultDirection{1, 0};
    host::Node* targetObject = nullptr;
    std::string messageScrollBegin, messageScroll, messageScrollEnd;

    host::Signal<ScrollView&> onScrollBegin, onScroll, onScrollEnd;

    int GetScrollIndex() const noexcept { return currentIndex_; }
    int TargetIndex() const noexcept { return targetIndex_; }
    // Moves to an item (the last one past the end), over `time` seconds with cubic in-out.
    void SetScrollIndex(int index, float time = 0);
    bool IsSnapping() const noexcept { return snapping_; }

    // The pointer, in world positions.
    void Down(glm::vec3 world);
    void Drag(glm::vec3 world);
    void Up(glm::vec3 world);

    void OnPointerDown(host::input::PointerEvent& event) override { Down({event.world, 0}); }
    void OnDrag(host::input::PointerEvent& event) override { Drag({event.world, 0}); }
    void OnPointerUp(host::input::PointerEvent& event) override { Up({event.world, 0}); }

  protected:
    void Awake() override;
    void Start() override { SetScrollIndex(currentIndex_, 0); }
    void Update() override;

  private:
    void Send(const std::string& message, host::Signal<ScrollView&>& signal);
    void FinishSnap();
    void End() { Send(messageScrollEnd, onScrollEnd); }

    int currentIndex_ = 0;
    int targetIndex_ = 0;
    bool marginLock_ = true;
    bool buttonDown_ = false;
    glm::vec3 initPosition_{0}, rootPosition_{0}, downPosition_{0}, currentPosition_{0};
    bool snapping_ = false;
    glm::vec3 snapFrom_{0}, snapTo_{0};
    float snapTime_ = 0, snapElapsed_ = 0;
};

}  // namespace foundation
