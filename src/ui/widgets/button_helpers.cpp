/*
 * Tints all graphics of a button together, sinks and lifts the drop shadows of a control's labels
 * as it is pressed, and turns world positions into canvas ones. The tint and the shadow code each
 * gather their targets once, behind a collected_ flag, so nodes added later stay untouched. For
 * the shadows, Awake gathers and then listens for state changes, and a press or release flips two
 * flags and starts a routine per shadow. The routines read those flags every frame, which is how a
 * release ends a sinking and a press ends a lifting.
 */
#include "ui/widgets/button_helpers.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace ui {

// ---- tinting every graphic

const std::vector<host::Handle<host::render::Renderable>>& ButtonGraphics::Graphics() {
    if (!collected_) {
        collected_ = true;
        const host::Node* root = targetGraphic ? &targetGraphic->GetNode() : &GetNode();
        for (auto* graphic : root->GetComponentsInChildren<host::render::Renderable>())
            graphics_.emplace_back(graphic);
    }
    return graphics_;
}

void ButtonGraphics::ApplyState(host::controls::SelectionState state) {
    Button::ApplyState(state);
    if (!GetNode().IsActiveInHierarchy() || transition != host::controls::Transition::ColourTint) return;
    // The state's numeric value is the index, so the colours must stand in the order of the enum.
    const host::render::Rgba tint = colours[static_cast<int>(state)];
    const glm::vec4 colour{tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
    // Fades of the previous state are killed first; otherwise two tweens would drive one graphic
    // towards different colours.
    for (auto& fade : fades_)
        fade.Kill();
    fades_.clear();
    for (const auto& graphic : Graphics()) {
        if (!graphic) continue;
        if (fadeDuration <= 0) {
            graphic->SetColour(colour);
        } else {
            fades_.push_back(host::Tween::Colour(*graphic, colour, fadeDuration).Unscaled());
        }
    }
}

// ---- sinking shadows

void SelectableEffectShadow::Collect() {
    // Runs from Awake or from Shadows(), whichever comes first. The offset read here becomes the
    // base that both routines scale, so it has to be read before a shadow first sinks.
    if (collected_) return;
    collected_ = true;
    selectableTarget_ = GetComponent<host::controls::Selectable>();
    const host::Node* root = &GetNode();
    if (selectableTarget_ && selectableTarget_->targetGraphic)
        root = &selectableTarget_->targetGraphic->GetNode();
    for (auto* label : root->GetComponentsInChildren<host::text::Label>()) {
        if (!label->effects.shadow) continue;
        labels_.emplace_back(label);
        // The list grows only here, before a routine can start, so the index and the reference a
        // routine holds stay valid.
        shadows_.push_back({label, label->effects.shadowOffset});
    }
}

const std::vector<host::Handle<host::text::Label>>& SelectableEffectShadow::Shadows() {
    Collect();
    return labels_;
}

void SelectableEffectShadow::Awake() {
    Collect();
    // The host's controls have no hover: a press is the pointer entering and pressing, a release
    // (on the control or off it) the pointer leaving.
    if (selectableTarget_)
        state_ = selectableTarget_->onStateChanged.Connect(
            [this](host::controls::SelectionState state) { OnState(state); });
}

void SelectableEffectShadow::OnEnable() {
    // A mark left up by a routine that was cut short would keep Sink or Lift from starting a new
    // one.
    for (auto& shadow : shadows_)
        shadow.sinking = shadow.lifting = false;
    ResetDistance();
}

void SelectableEffectShadow::ResetDistance() {
    for (auto& shadow : shadows_)
        if (shadow.label) shadow.label->effects.shadowOffset = shadow.base;
}

void SelectableEffectShadow::OnState(host::controls::SelectionState state) {
    // Pressed alone counts as down, so a change such as Normal to Disabled matches the stored flag
    // and returns below.
    const bool down = state == host::controls::SelectionState::Pressed;
    if (down == pressed) return;
    hovered = pressed = down;
    if (down)
        Sink();
    else
        Lift();
}

float SelectableEffectShadow::FadeDuration() const {
    if (auto* button = GetComponent<ButtonGraphics>()) return button->fadeDuration;
    return 0.1f;
}

void SelectableEffectShadow::Sink() {
    if (!IsActiveAndEnabled()) return;
    for (std::size_t i = 0; i < shadows_.size(); ++i)
        if (!shadows_[i].sinking) StartRoutine(SinkRoutine(i));
}

void SelectableEffectShadow::Lift() {
    if (!IsActiveAndEnabled()) return;
    for (std::size_t i = 0; i < shadows_.size(); ++i)
        if (!shadows_[i].lifting) StartRoutine(LiftRoutine(i));
}

namespace {
// A duration of 0 counts as finished, which also avoids the division. 0.05 s of 0.1 s gives 0.5,
// and 0.3 s is capped at 1.
float Progress(double clock, double duration) {
    return duration > 0 ? static_cast<float>(std::clamp(clock / duration, 0.0, 1.0)) : 1.0f;
}
}  // namespace

host::Task<> SelectableEffectShadow::SinkRoutine(std::size_t index) {
    Shadow& shadow = shadows_[index];
    shadow.sinking = true;
    const float baseLength = glm::length(shadow.base);
    const double duration =
        baseLength > 0 ? glm::length(shadow.label->effects.shadowOffset) / baseLength * FadeDuration() : 0;
    double clock = 0;
    // The label is tested again after each wait, as it may go between frames. With a base of (0,
    // -4) and 0.1 s for the full way, 0.025 s on the clock gives (0, -3).
    while (shadow.label && pressed && hovered) {
        glm::vec2& offset = shadow.label->effects.shadowOffset;
        if (!(offset.x > 0 || offset.y > 0 || offset.x < 0 || offset.y < 0)) break;
        clock += host::App::Get().Time().deltaTime;
        offset = shadow.base * (1 - Progress(clock, duration));
        co_await host::NextFrame();
    }
    shadow.sinking = false;
}

host::Task<> SelectableEffectShadow::LiftRoutine(std::size_t index) {
    Shadow& shadow = shadows_[index];
    shadow.lifting = true;
    const float baseLength = glm::length(shadow.base);
    const double duration = baseLength > 0 ? (baseLength - glm::length(shadow.label->effects.shadowOffset)) /
                                                 baseLength * FadeDuration()
                                           : 0;
    double clock = 0;
    while (shadow.label && !(pressed && hovered)) {
        glm::vec2& offset = shadow.label->effects.shadowOffset;
        // An exact comparison is enough: Progress is capped at exactly 1, and base times 1 is
        // base.
        if (offset == shadow.base) break;
        clock += host::App::Get().Time().deltaTime;
        offset = shadow.base * Progress(clock, duration);
        co_await host::NextFrame();
    }
    shadow.lifting = false;
}

// ---- canvas positions

glm::vec2 CanvasConvertUtils::GetCanvasRealSizeRatio(const host::Node& rect) {
    // The walk goes on to the root and keeps the last canvas met, so of nested canvases the
    // outermost counts.
    const host::Node* top = nullptr;
    for (const host::Node* node = &rect; node; node = node->Parent())
        if (node->GetComponent<host::render::Canvas>()) top = node;
    if (!top || !top->rect) return {1, 1};
    const glm::vec2 size = top->LocalRect().size;
    return {size.x / host::render::kReferenceWidth, size.y / host::render::kReferenceHeight};
}

glm::vec3 CanvasConvertUtils::ConvertToCanvasPosition(glm::vec3 world, const host::render::Canvas* canvas) {
    if (!canvas) {
        host::LogError("Canvas", "ConvertToCanvasPosition: the canvas is null");
        return world;
    }
    auto& renderer = host::App::Get().Service<host::input::InputSystem>().Renderer();
    if (!renderer.MainCamera()) {
        host::LogError("Canvas", "ConvertToCanvasPosition: the camera is null");
        return world;
    }
    const glm::vec2 screen = renderer.WorldToScreen(glm::vec2(world));
    const glm::vec2 onCanvas = renderer.ScreenToWorld(screen);
    const glm::vec3 local = canvas->GetNode().InverseTransformPoint(glm::vec3(onCanvas, 0));
    // The height ratio scales both axes: at 1.25 a local (250, 100) becomes (200, 80).
    const float ratio = GetCanvasRealSizeRatio(canvas->GetNode()).y;
    return {local.x / ratio, local.y / ratio, 0};
}

glm::vec3 CanvasConvertUtils::AdjustCanvasPositionToRealCanvasSize(const host::Node& rect,
                                                                   glm::vec3 position) {
    // Divides z as well, unlike the conversion above, which sets it to 0.
    return position / GetCanvasRealSizeRatio(rect).y;
}

}  // namespace ui
