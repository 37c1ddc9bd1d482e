#pragma once
// Small helpers of the interface's buttons and canvases:
// - ButtonGraphics: a button that tints every graphic under it to its state's colour, not only
//   its own image.
// - SelectableEffectShadow: a press sinks the drop shadows of a control's labels to nothing over
//   the fade time while the finger stays on it; the release lifts them back.
// - CanvasConvertUtils: world positions as positions on a canvas.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"

namespace host::text {
class Label;
}

namespace ui {

class ButtonGraphics : public host::controls::Button {
  public:
    float fadeDuration = 0.1f;  // seconds of the cross-fade between state colours; 0: at once
    // Every active graphic on the target graphic's node and below, collected on first use.
    const std::vector<host::Handle<host::render::Renderable>>& Graphics();

  protected:
    void ApplyState(host::controls::SelectionState state) override;

  private:
    std::vector<host::Handle<host::render::Renderable>> graphics_;
    std::vector<host::Tween> fades_;
    bool collected_ = false;
};

class SelectableEffectShadow : public host::Component {
  public:
    bool hovered = false;
    bool pressed = false;

    // Every shadow back to its designed offset.
    void ResetDistance();
    // The shadowed labels, found on first use.
    const std::vector<host::Handle<host::text::Label>>& Shadows();

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    struct Shadow {
        host::Handle<host::text::Label> label;
        glm::vec2 base{0, 0};
        bool sinking = false;
        bool lifting = false;
    };
    void OnState(host::controls::SelectionState state);
    void Sink();
    void Lift();
    float FadeDuration() const;
    host::Task<> SinkRoutine(std::size_t index);
    host::Task<> LiftRoutine(std::size_t index);
    void Collect();

    host::Handle<host::controls::Selectable> selectableTarget_;
    std::vector<Shadow> shadows_;
    std::vector<host::Handle<host::text::Label>> labels_;
    bool collected_ = false;
    host::Subscription state_;
};

struct CanvasConvertUtils {
    // A world position on `canvas` (the canvas above the target), in its reference units; the
    // world position itself, after a logged error, without a canvas or a camera.
    static glm::vec3 ConvertToCanvasPosition(glm::vec3 world, const host::render::Canvas* canvas);
    static glm::vec3 AdjustCanvasPositionToRealCanvasSize(const host::Node& rect, glm::vec3 position);
    // The root canvas's size over the reference screen's.
    static glm::vec2 GetCanvasRealSizeRatio(const host::Node& rect);
};

}  // namespace ui
