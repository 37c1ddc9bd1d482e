#pragma once
// Fitting screens to the device and keeping their drawing order in line with their parents:
// - CustomSafeArea: an extension of the safe-area component that keeps 60 % of the bottom and
//   top insets, or drops a side's inset (with the left or right one) when its flag is clear.
// - SimpleSafeArea: moves or resizes its rectangle once by half the screen's top inset.
// - CanvasUpdateChildrenOrder: lays the listed children's canvases or renderers over its canvas,
//   `orderStep` apart.
// - CanvasUpdateSortingOrder: keeps its canvas a fixed step above a parent canvas, every frame.
// - SortingOrderAutoUpdate: puts its canvas or sorting group just above the nearest canvas
//   above it, when enabled.
// - LayoutSizeUpdater: rebuilds its vertical layouts once its object is itself active.
// - SpriteMaskScaler: scales a sprite mask to its parent's rectangle.
// - TransformTracer: follows a target's world position.

#include <string>
#include <vector>

#include "foundation/scene/safe_area.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
}
namespace host::controls {
class VerticalLayout;
}
namespace host::render {
class Canvas;
}

namespace ui {

class CustomSafeArea : public foundation::AbstractSafeAreaExtension {
  public:
    bool top = true;
    bool bottom = true;

    bool NeedUpdate() override { return false; }
    void ChangeSafeAreaInPixel(host::Rect&) override {}
    // On the area as fractions of the screen.
    void ChangeSafeAreaInRatio(host::Rect& safeArea) override;
};

class SimpleSafeArea : public host::Component {
  public:
    enum class Direction { Down = 0, Up = 1 };
    enum class Type { Move = 0, Expand = 1, Shrink = 2 };
    float sensitivity = 1;  // 0..2, for Move
    Direction move = Direction::Down;
    Type type = Type::Move;

    // The screen's top inset in pixels, read at its first use and kept for the run.
    static float SizeDifference();

  protected:
    // Once, at start: a prefab sets the settings after the component wakes.
    void Start() override;
};

class CanvasUpdateChildrenOrder : public host::Component {
  public:
    int orderStep = 10;
    std::vector<host::Handle<host::Node>> orderedChildren;
    // Paths from this node, as a prefab lists them; they follow the list, found at each update.
    std::vector<std::string> orderedChildPaths;

    void UpdateChildrenOrder();

  protected:
    void OnEnable() override { UpdateChildrenOrder(); }
    void Start() override { UpdateChildrenOrder(); }  // a prefab's children exist from here on
};

class CanvasUpdateSortingOrder : public host::Component {
  public:
    host::Handle<host::render::Canvas> parentCanvas;
    int additionalSortingOrder = 0;
    host::Handle<host::render::Canvas> canvas;
    int previousSortingOrder = 0;

    void UpdateCanvas();

  protected:
    void OnEnable() override;
    void Update() override { UpdateCanvas(); }
};

class SortingOrderAutoUpdate : public host::Component {
  public:
    static constexpr int AddSortingOrder = 100;

  protected:
    void OnEnable() override { Lift(); }
    void Start() override { Lift(); }  // a prefab adds the canvas after this wakes

  private:
    void Lift();
};

class LayoutSizeUpdater : public host::Component {
  public:
    std::vector<host::Handle<host::controls::VerticalLayout>> layouts;
    std::vector<std::string> layoutPaths;  // from this node, as a prefab lists them

  protected:
    void OnEnable() override;

  private:
    host::Task<> RebuildWhenActive();
};

class SpriteMaskScaler : public host::Component {
  public:
    float maskSize = 100;

  protected:
    void Start() override;  // once the settings are set
};

class TransformTracer : public host::Component {
  public:
    host::Handle<host::Node> target;
    host::Handle<host::Node> myTransform;

  protected:
    void Start() override { myTransform = &GetNode(); }
    void Update() override;
};

}  // namespace ui
