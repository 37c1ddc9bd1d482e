#pragma once
// - FadeOut: a full-screen white flash: the curtain fades in, holds, and fades out again.
//   FadeOutHelper::Show() plays the pooled "fadeOut" item and tells who asks that it is showing.
// - BezierSpline: a chain of cubic Bezier curves through control points (point 0, then three
//   per curve: two handles and the end), optionally closed into a loop.
// - SplineDecorator: a scene-building tool that lines copies of its items (prefabs) up along a
//   spline; with `lookForward` each copy turns in the plane so that its x axis runs along the curve.

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
}
namespace host::render {
class UiImage;
}

namespace ui {

class FadeOut : public host::Component {
  public:
    host::Handle<host::render::UiImage> curtain;
    float duration = 1.5f;
    float delay = 0.2f;

    host::Task<> Show();

  protected:
    void Awake() override { Prepare(); }
    void Start() override { Prepare(); }

  private:
    // White and clear, once the curtain is bound.
    void Prepare();
    bool prepared_ = false;
};

class FadeOutHelper {
  public:
    // Plays one flash on the pooled "fadeOut" item and gives it back.
    static host::Task<> Show();
    static bool IsShowing();
    static FadeOut* CurrentFade();
};

class BezierSpline : public host::Component {
  public:
    std::vector<glm::vec3> points{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};  // local
    bool loop = false;

    int CurveCount() const { return points.size() < 4 ? 0 : static_cast<int>((points.size() - 1) / 3); }
    // At curve parameter t from 0 to 1 over the whole chain, in world space.
    glm::vec3 GetPoint(float t) const;
    glm::vec3 GetDirection(float t) const;
    // At a fraction of the chain's length, in world space.
    glm::vec3 GetPointAtFraction(float fraction) const;

  private:
    glm::vec3 LocalPoint(float t) const;
    glm::vec3 LocalVelocity(float t) const;
};

class SplineDecorator : public host::Component {
  public:
    host::Handle<BezierSpline> spline;
    int frequency = 1;
    bool lookForward = false;
    std::vector<std::string> items;  // prefab names
    glm::vec3 offset{0};

    void Build();
    void Clear();
};

// Two points of scene data.
struct Line {
    glm::vec3 p0{0};
    glm::vec3 p1{0};
};

}  // namespace ui
