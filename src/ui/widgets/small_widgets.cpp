/*
 * Drives a set of small screen widgets: a partly filled image, a gauge, a timer label, a sprite
 * table, a click relay, a button label and a node kept across scene loads. Only the gauge and the
 * image work together: the gauge sets the image's fill and listens to its change signal, so the
 * marker follows even when the image is set directly. The timer label is polled every frame and
 * fires its callback from there. The sprite table is loaded and indexed lazily, each step once.
 */
#include "ui/widgets/small_widgets.h"

#include <algorithm>

#include "foundation/time/countdown_timers.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace ui {

// ---- SlicedFilledImage

void SlicedFilledImage::SetFillAmount(float amount) {
    // Clamped before the comparison, so asking a full image for 1.3 is no change and emits
    // nothing.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == fillAmount_) return;
    // Stored before the signal goes out, so a listener that asks for FillAmount() gets the new
    // value.
    fillAmount_ = amount;
    onFillAmountChanged.Emit(amount);
}

void SlicedFilledImage::Collect(host::render::RenderContext& context) {
    if (colour.a == 0 || fillAmount_ <= 0) return;
    const host::Node& node = GetNode();
    host::Rect rect = node.LocalRect();
    // Only the width shrinks and rect.min stays, which holds the left edge: 200 wide at 0.25 draws
    // 50.
    rect.size.x *= fillAmount_;
    const glm::mat4 m = node.WorldMatrix();
    const glm::mat3 toWorld(glm::vec3(m[0].x, m[0].y, 0), glm::vec3(m[1].x, m[1].y, 0),
                            glm::vec3(m[3].x, m[3].y, 1));
    // A copy, so forcing the sliced type does not alter the component's own geometry.
    host::render::ImageGeometry sliced = geometry;
    sliced.type = host::render::ImageType::Sliced;
    host::render::AppendImage(context.list, sprite, sliced, rect.min, rect.size, toWorld,
                              context.Faded(colour), context.KeyFor(sortingLayer, sortingOrder),
                              context.StateFor(material));
}

// ---- GaugeHandler

void GaugeHandler::Subscribe() {
    // Both OnEnable and Start come here. If the image is not there yet at the first call, the flag
    // stays down and the second one tries again; otherwise the flag prevents a double connection.
    if (subscribed_) return;
    if (auto* fill = gaugeForeground.Get()) {
        fillChanged_ =
            fill->onFillAmountChanged.Connect([this](float amount) { UpdateIndicatorPosition(amount); });
        subscribed_ = true;
    }
}

void GaugeHandler::OnDisable() {
    fillChanged_ = {};
    subscribed_ = false;
    // The glide stops with the object; so does its mark, or no later glide could start.
    gliding_ = false;
}

float GaugeHandler::FillAmount() const {
    const auto* fill = gaugeForeground.Get();
    return fill ? fill->FillAmount() : 0;
}

void GaugeHandler::SetFillAmount(float value) {
    if (auto* fill = gaugeForeground.Get()) fill->SetFillAmount(value);
    // The signal comes only on a change, so the marker is placed here too. This call runs last and
    // takes the value unclamped: 1.2 on a width of 200 puts the marker at 240.
    UpdateIndicatorPosition(value);
}

void GaugeHandler::UpdateIndicatorPosition(float fillAmount) {
    host::Node* marker = gaugeIndicator.Get();
    if (!marker || !marker->Parent()) return;
    const host::Node& parent = *marker->Parent();
    const float width = parent.rect ? std::max(parent.LocalRect().size.x, 0.0f) : 0.0f;
    marker->EnsureRect().anchoredPosition.x = width * fillAmount;
    float t = 0;
    // Both ends run the curve from 0 at the very edge to 1 at the inner border. With a side of
    // 0.04, fills of 0.01 and 0.99 both give t = 0.25.
    if (fillAmount < sideCurveEnd) {
        t = fillAmount / sideCurveEnd;
    } else if (fillAmount > 1 - sideCurveEnd) {
        t = 1 - (fillAmount - (1 - sideCurveEnd)) / sideCurveEnd;
    } else {
        // Set back explicitly, since an earlier call near an end may have shrunk the marker.
        marker->SetLocalScale(glm::vec3(1));
        return;
    }
    const float c = sideSmoothCurve.Evaluate(t);
    marker->SetLocalScale(glm::vec3(c, c, 1));
}

void GaugeHandler::UpdateGauge(float value, bool instant) {
    if (instant) {
        SetFillAmount(value);
        return;
    }
    gaugeValueTarget = value;
    // A running glide reads the target anew each frame, so a new value redirects it without a
    // second routine. On an inactive gauge only the target is stored.
    if (!gliding_ && IsActiveAndEnabled()) {
        // Raised before the start: a routine that ran straight to its end would lower the mark,
        // and raising it afterwards would block later glides.
        gliding_ = true;
        StartRoutine(Glide());
    }
}

host::Task<> GaugeHandler::Glide() {
    while (true) {
        const float current = FillAmount();
        if (gaugeValueTarget - current > 0.01f) {
            // Covers a share of the remaining gap, capped at 1 so that a long frame cannot
            // overshoot. At 0.02 s the share is 0.2, which takes 0.2 to 0.3 on the way to 0.7.
            const float step =
                std::clamp(static_cast<float>(host::App::Get().Time().deltaTime) * 10, 0.0f, 1.0f);
            SetFillAmount(current + (gaugeValueTarget - current) * step);
            co_await host::NextFrame();
            continue;
        }
        SetFillAmount(gaugeValueTarget);
        break;
    }
    gliding_ = false;
}

// ---- TimerHolder

void TimerHolder::SetTimer(std::shared_ptr<foundation::CountdownTimer> boundTimer,
                           std::function<void()> onEnd, FormatFunction format) {
    // The former timer's callback is dropped without being called. If the new timer is already
    // done, Refresh runs the new callback before this method returns.
    timer = std::move(boundTimer);
    callback = std::move(onEnd);
    timeFormatFunc = std::move(format);
    Refresh();
}

void TimerHolder::TimerOff() {
    if (auto* label = timerText.Get()) label->SetText("--:--:--");
}

void TimerHolder::Refresh() {
    if (!timer) return;
    auto* label = timerText.Get();
    if (timer->IsDone()) {
        // Released first, so IsDone() is already true inside the callback.
        timer.reset();
        // Once: the holder is done before the callback runs, which may bind a new timer.
        if (auto onEnd = std::move(callback)) {
            // A moved-from std::function has an unspecified state, hence the clearing. It comes
            // before the call so as not to wipe a callback that onEnd binds.
            callback = {};
            onEnd();
        }
        // Skipped when the callback bound a new timer, whose text SetTimer has already shown.
        if (!timer && label) label->SetText("Finished");
        return;
    }
    const host::TimeSpan remaining = timer->Span();
    const std::string format = timeFormatFunc ? timeFormatFunc(remaining)
                                              : foundation::CountdownTimerManager::GetTimeFormat(remaining);
    if (label) label->SetText(timer->DisplayByFormat(format));
}

// ---- SpriteCollection

SpriteCollection& SpriteCollection::Instance() {
    struct Holder {
        std::unique_ptr<SpriteCollection> collection;
    };
    auto& holder = host::App::Get().Service<Holder>();
    if (!holder.collection) {
        // Stored before loading, so after a failed load the empty collection stays and later calls
        // do not load again.
        holder.collection = std::make_unique<SpriteCollection>();
        auto text = host::App::Get().Service<host::Resources>().LoadText(kResourceName);
        if (!text) {
            host::LogError("SpriteCollection", "no packaged {}", kResourceName);
            return *holder.collection;
        }
        const host::json::ParseResult parsed = host::json::Parse(*text);
        if (!parsed) {
            host::LogError("SpriteCollection", "{}: {}", kResourceName, parsed.error->ToString());
            return *holder.collection;
        }
        const auto& library = host::App::Get().Service<host::render::SpriteLibrary>();
        for (const auto& name : parsed.value["sprites"].Items()) {
            if (const auto* sprite = library.Find(name.AsString())) {
                holder.collection->sprites.push_back(sprite);
            } else {
                host::LogError("SpriteCollection", "{} lists a sprite that no atlas has: {}", kResourceName,
                               name.AsString());
            }
        }
    }
    return *holder.collection;
}

const std::map<std::string, const host::render::Sprite*, std::less<>>& SpriteCollection::Dict() {
    // Built at the first lookup; sprites added to the list afterwards are not found by name.
    if (!built_) {
        for (const auto* sprite : sprites) {
            if (sprite) dict_[sprite->name] = sprite;  // a later one of the same name wins
        }
        built_ = true;
    }
    return dict_;
}

const host::render::Sprite* SpriteCollection::GetSprite(const std::string& name) {
    const auto& dict = Instance().Dict();
    if (auto found = dict.find(name); found != dict.end()) return found->second;
    host::LogError("SpriteCollection", "스프라이트가 존재하지 않음: {}", name);
    return nullptr;
}

// ---- OnObjectClickHandler

IOnObjectClickListener* OnObjectClickHandler::GetParentListener(host::Node* node) {
    for (; node; node = node->Parent()) {
        if (auto* found = node->GetComponent<IOnObjectClickListener>()) return found;
    }
    return nullptr;
}

void OnObjectClickHandler::Start() {
    // Searched once; moving the object under another parent later does not change its listener.
    listener = GetParentListener(&GetNode());
    listenerComponent_ = dynamic_cast<host::Component*>(listener);
}

void OnObjectClickHandler::OnPointerClick(host::input::PointerEvent&) {
    // A listener that has gone since start takes nothing.
    if (listener && (!dynamic_cast<host::Component*>(listener) || listenerComponent_))
        listener->OnClickObject();
}

// ---- CustomButton

void CustomButton::ApplyState(host::controls::SelectionState state) {
    Button::ApplyState(state);
    auto* label = targetText.Get();
    if (!label) return;
    // Other states leave the material alone, so a press from Normal keeps the normal one.
    if (state == host::controls::SelectionState::Normal) {
        label->material = normalFontMaterial;
    } else if (state == host::controls::SelectionState::Disabled) {
        label->material = disabledFontMaterial;
    }
}

// ---- PreserveSceneObject

void PreserveSceneObject::Awake() {
    // Without a current scene manager the node is not registered, and nothing tries again later.
    if (auto* scenes = host::SceneManager::Current()) scenes->KeepAcrossLoads(GetNode());
}

}  // namespace ui
