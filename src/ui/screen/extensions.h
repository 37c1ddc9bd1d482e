#pragma once
// The game's toolbox for scene objects, rectangles, images and completion sources, and the cache
// of timed waits that routines share.
//
// A rectangle's edges are set as Unity-style offsets: the lower-left offset is the rectangle's
// lower-left corner measured from its lower-left anchor, the upper-right offset its upper-right
// corner from its upper-right anchor. Setting one edge keeps the opposite one where it is.

#include <map>
#include <memory>
#include <string_view>
#include <type_traits>

#include "host/core/completion.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"

namespace host::render {
class Canvas;
class UiImage;
}  // namespace host::render

namespace ui {

// One cached wait of a fixed number of seconds on scaled game time.
class TimedWait {
  public:
    explicit TimedWait(float waitSeconds) : seconds(waitSeconds) {}
    const float seconds;
    host::Delay Wait() const { return host::Delay(seconds); }
};

// A wait for the next frame (the end of this one, or the next physics step: both come round
// once a frame here).
class FrameWait {
  public:
    host::NextFrame Wait() const { return host::NextFrame(); }
};

class YieldInstructionCache {
  public:
    // The wait for exactly `seconds`: two keys are the same only when they are the same float.
    // There is no eviction; each distinct value ever asked for adds one entry.
    static const TimedWait& WaitForSeconds(float seconds);
    static const FrameWait& WaitForEndOfFrame();
    static const FrameWait& WaitForFixedUpdate();
    static std::size_t Count();

  private:
    struct Store {
        FrameWait endOfFrame;
        FrameWait fixedUpdate;
        std::map<float, std::unique_ptr<TimedWait>> timeInterval;
    };
    static Store& Cache();
};

struct Extensions {
    // The nearest canvas on the node or its active ancestors; null at the top.
    static host::render::Canvas* GetParentCanvas(const host::Node* node);
    template <class T>
    static T* GetComponentInParentRecursive(const host::Node* node) {
        return node ? node->GetComponentInParent<T>(false) : nullptr;
    }
    // The point (pivot x, pivot y, 0) of the node's own space, in its canvas's local space;
    // zero without a rectangle or canvas.
    static glm::vec3 GetLocalPositionInCanvas(const host::Node* rect);
    // Seconds to whole milliseconds, truncated toward zero.
    static int ToMilliseconds(float valueInSecond);
    static void HideAllChildren(host::Node& node);
    // Activates and answers the child at `name` (a path may name a deeper child); null for an
    // empty name or no such child.
    static host::Node* ActivateChild(host::Node& node, std::string_view name);
    static host::Node* GetRectTransform(host::Node* node) { return node && node->rect ? node : nullptr; }
    static void SetLeft(host::Node& rect, float left);
    static void SetRight(host::Node& rect, float right);
    static void SetTop(host::Node& rect, float top);
    static void SetBottom(host::Node& rect, float bottom);
    // The lower-left and upper-right offsets of a rectangle (see above).
    static glm::vec2 OffsetMin(const host::Node& rect);
    static glm::vec2 OffsetMax(const host::Node& rect);
    // Pins both anchors to the lower one and sizes the image to its sprite times `scale`;
    // nothing without a sprite.
    static void SetNativeSize(host::render::UiImage& image, float scale);

    template <class T>
    static bool IsSuccess(const host::CompletionSource<T>& source) {
        return source.IsSucceeded();
    }
    // The result once succeeded, otherwise T's default; never waits.
    template <class T>
    static T GetResultOrDefault(const host::CompletionSource<T>& source) {
        if (const T* result = source.Result()) return *result;
        return T{};
    }
};

}  // namespace ui
