/*
 * Platform pointer events are only noted as they come, in flags, a touch count and the latest
 * position; InputManager::Update turns them into signals once a frame. InputPatternManager listens
 * to those signals, records the cells of a stroke as a string of digits and looks that string up
 * on release.
 */
#include "foundation/scene/touch_input.h"

#include <glm/geometric.hpp>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/safe_area.h"
#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/graphics.h"

namespace foundation {

// ---- touches

void InputManager::Init() {
    auto& input = host::App::Get().Service<host::input::InputSystem>();
    events_ = input.onEvent.Connect([this](const host::render::PlatformEvent& event) {
        using Type = host::render::PlatformEvent::Type;
        // y up, as screen positions are given to listeners.
        const glm::vec3 position{event.x, static_cast<float>(DeviceScreen::Get().Height()) - event.y, 0};
        switch (event.type) {
            case Type::PointerDown:
                // Further fingers raise no down of their own but still move the pointer; the up
                // comes when the last one lifts.
                if (touches_++ == 0) wentDown_ = held_ = true;
                pointer_ = position;
                break;
            case Type::PointerMove:
                if (touches_ > 0) pointer_ = position;
                break;
            case Type::PointerUp:
                // The count test keeps an up without a down from taking touches_ below zero.
                if (touches_ > 0 && --touches_ == 0) {
                    wentUp_ = true;
                    held_ = false;
                    pointer_ = position;
                }
                break;
            default:
                break;
        }
    });
}

void InputManager::Update() {
    const auto& time = host::App::Get().Time();
    // Returning before the flags are read keeps them, so a release during the pause is reported on
    // the first running frame.
    if (time.timeScale <= 0) return;  // a press that ends during a pause stays down
    // Worked out before wentUp_ is cleared: a tap that began and ended between two frames has no
    // touches left, yet still has to raise its down and up.
    const bool active = touches_ > 0 || wentUp_;
    const bool wentDown = std::exchange(wentDown_, false), wentUp = std::exchange(wentUp_, false);
    if (!active) return;
    const glm::vec3 before = mousePosition_;
    if (wentDown && !buttonDown_) {
        buttonDown_ = true;
        mousePosition_ = pointer_;
        onMouseDown.Emit(mousePosition_);
    }
    if (wentUp && buttonDown_) {
        buttonDown_ = false;
        mousePosition_ = pointer_;
        onMouseUp.Emit(mousePosition_);
    }
    if (held_ && buttonDown_) {
        // Press carries the position stored before this frame's move, drag the new one; a resting
        // finger raises press alone.
        onMousePress.Emit(mousePosition_);
        mousePosition_ = pointer_;
        const glm::vec3 moved = pointer_ - before;
        if (glm::dot(moved, moved) >= 9.9999994e-11f) onMouseDrag.Emit(mousePosition_);
    }
}

// ---- patterns

void InputPatternManager::Start() {
    // Without a camera CellAt gives -1 everywhere, so no stroke begins.
    if (!viewCamera) {
        if (auto* render = host::App::Get().FindService<host::render::RenderSystem>())
            viewCamera = const_cast<host::render::Camera*>(render->MainCamera());
    }
    auto* input = InputManager::Instance();
    if (!input) return;
    subscriptions_ += input->onMouseDown.Connect([this](glm::vec3 p) { OnMouseDown(p); });
    subscriptions_ += input->onMouseDrag.Connect([this](glm::vec3 p) { OnMouseDrag(p); });
    subscriptions_ += input->onMouseUp.Connect([this](glm::vec3 p) { OnMouseUp(p); });
}

void InputPatternManager::RegisterPattern(const std::string& pattern, Callback callback) {
    // Both the pointer and the function in it must be set, since OnMouseUp calls through them
    // unchecked.
    const bool valid = !pattern.empty() && callback && *callback;
    Debugger::Assert(valid);
    if (!valid) return;
    if (auto* manager = Instance()) manager->map_.try_emplace(pattern, std::move(callback));
}

void InputPatternManager::UnRegisterPattern(const std::string& pattern, const Callback& callback) {
    const bool valid = !pattern.empty() && callback && *callback;
    Debugger::Assert(valid);
    if (!valid) return;
    auto* manager = Instance();
    if (!manager) return;
    // This compares shared pointers, not functions: the caller must keep the pointer it
    // registered, as a new one around the same function does not match.
    if (auto it = manager->map_.find(pattern); it != manager->map_.end() && it->second == callback)
        manager->map_.erase(it);
}

int InputPatternManager::CellAt(glm::vec3 screen) const {
    if (!viewCamera) return -1;
    const DeviceScreen& device = DeviceScreen::Get();
    const float width = static_cast<float>(device.Width()), height = static_cast<float>(device.Height());
    // On a 1200 by 600 screen with halfHeight 6, a is 12. The point (1000, 500) gives dx 8 and dy
    // 4, hence column 1, row 1 and cell 9, exactly at its centre.
    const float b = viewCamera->halfHeight, a = b * width / height;
    const float dx = (screen.x / width * 2 - 1) * a, dy = (screen.y / height * 2 - 1) * b;
    const int column = dx < -a / 3 ? -1 : dx < a / 3 ? 0 : 1;
    const int row = dy < -b / 3 ? -1 : dy < b / 3 ? 0 : 1;
    const glm::vec2 centre{2 * a * column / 3, 2 * b * row / 3};
    // Only a circle around each centre counts, of radius 1.8 in that example, which leaves gaps
    // for a stroke to pass between cells.
    if (glm::length(glm::vec2(dx, dy) - centre) >= (a + b) / 10) return -1;
    // The result runs from 1 to 9, so each cell adds exactly one digit to a pattern.
    return column + 3 * row + 5;
}

void InputPatternManager::OnMouseDown(glm::vec3 screen) {
    // A press off the cells leaves -1 here, which makes the rest of the stroke ignored; pattern_
    // then keeps the previous stroke.
    patternIndex_ = CellAt(screen);
    if (patternIndex_ >= 0) pattern_ = std::to_string(patternIndex_);
}

void InputPatternManager::OnMouseDrag(glm::vec3 screen) {
    if (patternIndex_ < 0) return;
    const int cell = CellAt(screen);
    // Gaps and repeats add nothing: 5, gap, 5, 6 is recorded as "56", while 5, 6, 5 gives "565".
    if (cell >= 0 && cell != patternIndex_) {
        patternIndex_ = cell;
        pattern_ += std::to_string(cell);
    }
}

void InputPatternManager::OnMouseUp(glm::vec3 screen) {
    // Releasing off the cells cancels the stroke; otherwise the whole string must match a
    // registered pattern.
    if (patternIndex_ < 0 || CellAt(screen) < 0) return;
    if (auto it = map_.find(pattern_); it != map_.end()) (*it->second)();
}

}  // namespace foundation
