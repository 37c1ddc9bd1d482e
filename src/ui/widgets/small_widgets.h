#pragma once
// Self-contained widgets of the screens:
// - SlicedFilledImage: a nine-sliced image that fills from its left edge and announces each
//   change of its fill amount.
// - GaugeHandler: a progress gauge whose marker rides the fill's edge, gliding up to a higher
//   value and taking a lower one at once; the marker shrinks along a curve near either end.
// - TimerHolder: a countdown label bound to one timer.
// - SpriteCollection: the packaged sprite table "SpriteCollection", looked up by name.
// - OnObjectClickHandler: passes clicks on its object to the nearest listener above it.
// - CustomButton: a button whose label takes another font material while disabled.
// - MessageBox, PreserveSceneObject, CheatParametersManager: a speech box, a keep-across-scenes
//   marker and the developer flags.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scene/singleton_component.h"
#include "host/animation/ease.h"
#include "host/controls/selectable.h"
#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"

namespace foundation {
class CountdownTimer;
}
namespace host::text {
class Label;
}

namespace ui {

class SlicedFilledImage : public host::render::UiImage {
  public:
    float FillAmount() const noexcept { return fillAmount_; }
    // Clamped to 0..1; announced when it changes.
    void SetFillAmount(float amount);
    host::Signal<float> onFillAmountChanged;

    void Collect(host::render::RenderContext& context) override;

  private:
    float fillAmount_ = 1;
};

class GaugeHandler : public host::Component {
  public:
    host::Handle<SlicedFilledImage> gaugeForeground;
    host::Handle<host::Node> gaugeIndicator;
    float sideCurveEnd = 0.04f;
    host::Curve sideSmoothCurve = host::Curve::Linear();
    float gaugeValueTarget = 0;

    float FillAmount() const;
    // Sets the fill (clamped) and places the marker for the value as given.
    void SetFillAmount(float value);
    void UpdateGauge(float value, bool instant);
    void UpdateIndicatorPosition(float fillAmount);
    bool IsGliding() const noexcept { return gliding_; }

  protected:
    void OnEnable() override { Subscribe(); }
    void Start() override { Subscribe(); }
    void OnDisable() override;

  private:
    void Subscribe();
    host::Task<> Glide();
    host::Subscription fillChanged_;
    bool subscribed_ = false;
    bool gliding_ = false;  // the running mark of the glide
};

class TimerHolder : public host::Component {
  public:
    using FormatFunction = std::function<std::string(host::TimeSpan remaining)>;
    host::Handle<host::text::Label> timerText;
    std::shared_ptr<foundation::CountdownTimer> timer;
    std::function<void()> callback;
    FormatFunction timeFormatFunc;

    // True when no timer is bound (also once the bound one has ended).
    bool IsDone() const noexcept { return !timer; }
    // Binds `timer`; without a format the timers' default one is used. Refreshes at once.
    void SetTimer(std::shared_ptr<foundation::CountdownTimer> timer, std::function<void()> callback = {},
                  FormatFunction timeFormatFunc = {});
    // Shows "--:--:--".
    void TimerOff();
    void Refresh();

  protected:
    void Update() override { Refresh(); }
};

class SpriteCollection {
  public:
    static constexpr std::string_view kResourceName = "SpriteCollection";
    std::vector<const host::render::Sprite*> sprites;

    // Loaded from the packaged list ({"sprites": [name, ...]}) on first use.
    static SpriteCollection& Instance();
    // The sprite of that name; null, logged, when it is missing.
    static const host::render::Sprite* GetSprite(const std::string& name);

  private:
    const std::map<std::string, const host::render::Sprite*, std::less<>>& Dict();
    std::map<std::string, const host::render::Sprite*, std::less<>> dict_;
    bool built_ = false;
};

class IOnObjectClickListener {
  public:
    virtual ~IOnObjectClickListener() = default;
    virtual void OnClickObject() = 0;
};

// Takes clicks on its object's interface graphic, and presses released over its collider.
class OnObjectClickHandler : public host::Component, public host::input::IPointerClickHandler {
  public:
    IOnObjectClickListener* listener = nullptr;

    // The first listener on `node` or, failing that, on each parent in turn.
    static IOnObjectClickListener* GetParentListener(host::Node* node);
    void OnPointerClick(host::input::PointerEvent& event) override;

  protected:
    void Start() override;
    void OnDestroy() override { listener = nullptr; }

  private:
    host::Handle<host::Component> listenerComponent_;  // the listener's life
};

class CustomButton : public host::controls::Button {
  public:
    host::Handle<host::text::Label> targetText;
    std::string normalFontMaterial = "Default";
    std::string disabledFontMaterial = "Greyscale";

  protected:
    void ApplyState(host::controls::SelectionState state) override;
};

class MessageBox : public host::Component {
  public:
    host::Handle<host::render::UiImage> boxImage;
    host::Handle<host::render::UiImage> arrowImage;
};

class PreserveSceneObject : public host::Component {
  protected:
    void Awake() override;
};

class CheatParametersManager : public foundation::SingletonComponent<CheatParametersManager> {
  public:
    // Tutorial
    bool alwaysShowTutorial = false;
};

}  // namespace ui
