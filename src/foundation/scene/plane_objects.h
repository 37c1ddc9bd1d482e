#pragma once
// Simple things drawn without art: a full-screen fader, a textured coloured quad and a round spot
// (a disk, or a ring with a hole) whose colour blends from the centre to the rim. The quad and the
// spot build their meshes in code and keep them on the component.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "foundation/scene/mesh_tools.h"
#include "foundation/scene/singleton_component.h"
#include "host/scene/transform.h"

namespace host::render {
class UiImage;
}

namespace foundation {

// Darkens the screen with a colour overlay drawn in front of everything, and fades it. Fades are
// not cancelled: two started together both write the colour each frame.
class GUISceneFader : public SingletonComponent<GUISceneFader> {
  public:
    glm::vec4 fadeColor{0, 0, 0, 0.3f};  // drawn only while alpha > 0

    // Towards alpha 0 over `seconds`.
    void FadeIn(float seconds) { Fade(seconds, 0.0f); }
    // Towards `alpha` over `seconds`.
    void FadeOut(float seconds, float alpha) { Fade(seconds, alpha); }
    bool IsShown() const;

  protected:
    void Init() override;
    void Update() override;
    void LateUpdate() override;  // the overlay follows fadeColor

  private:
    struct Running {
        glm::vec4 from, to;
        float duration;
        float elapsed = 0;
    };
    void Fade(float seconds, float alpha);
    std::vector<Running> fades_;
    host::render::UiImage* overlay_ = nullptr;
};

class PlaneMeshObject : public host::Component {
  public:
    host::Rect region{{-1, -1}, {2, 2}};
    host::Rect uv{{0, 0}, {1, 1}};
    glm::vec3 scale{1, 1, 1};       // z is not used
    std::vector<glm::vec4> colors;  // vertex colours, used only when there are exactly four
    Mesh mesh;

    void BuildMesh();
    // The first vertex colour, white without colours.
    glm::vec4 GetColor() const { return colors.empty() ? glm::vec4(1) : colors.front(); }
    // Every colour becomes `value` and the mesh is rebuilt; nothing without colours or when equal.
    void SetColor(glm::vec4 value);

  protected:
    void Start() override { BuildMesh(); }
};

class PlaneRoundSpotObject : public host::Component {
  public:
    int divideCount = 36;
    float innerRadius = 0;  // above 0: a ring
    float outerRadius = 1;
    glm::vec4 innerColor{1, 1, 1, 1};
    glm::vec4 outerColor{0, 0, 0, 1};
    Mesh mesh;

    void BuildMesh();
    glm::vec4 GetColor() const { return innerColor; }
    void SetColor(glm::vec4 value);  // both colours
    // The centre `value`, the rim the same colour transparent.
    void SetColorOuterBlur(glm::vec4 value);

  protected:
    void Start() override { BuildMesh(); }
};

}  // namespace foundation
