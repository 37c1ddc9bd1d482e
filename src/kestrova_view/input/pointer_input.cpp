#include "kestrova_view/input/pointer_input.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/input/input.h"

namespace kestrova::view {

using Type = host::render::PlatformEvent::Type;

PointerFrame::PointerFrame() {
    auto& app = host::App::Get();
    subscriptions_ += app.Service<host::input::InputSystem>().onEvent.Connect(
        [this](const host::render::PlatformEvent& event) { Feed(event); });
    // Before anything in the frame polls the pointer.
    subscriptions_ += app.OnFrame(host::FrameSlot::EarlyUpdate, [this] { Roll(); }, -1000);
}

void PointerFrame::Feed(const host::render::PlatformEvent& event) {
    if (event.type == Type::PointerDown || event.type == Type::PointerMove || event.type == Type::PointerUp)
        pending_.push_back(event);
}

void PointerFrame::Roll() {
    std::erase_if(touches_, [](const Touch& touch) {
        return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : touches_)
        touch.phase = TouchPhase::Stationary;
    buttonDown_ = buttonUp_ = false;

    // An event that would undo what this frame already shows for its pointer waits for the next
    // frame, and so does everything after it for that pointer.
    std::vector<host::render::PlatformEvent> later;
    std::vector<std::int64_t> deferred;
    const auto defer = [&](const host::render::PlatformEvent& event) {
        later.push_back(event);
        if (std::find(deferred.begin(), deferred.end(), event.pointer) == deferred.end())
            deferred.push_back(event.pointer);
    };
    for (const auto& event : pending_) {
        if (std::find(deferred.begin(), deferred.end(), event.pointer) != deferred.end()) {
            later.push_back(event);
            continue;
        }
        const glm::vec2 at{event.x, event.y};
        if (event.pointer == -1) {
            if (event.type == Type::PointerDown && event.button == 1) {
                if (buttonUp_) {
                    defer(event);
                    continue;
                }
                if (!buttonHeld_) buttonDown_ = buttonHeld_ = true;
            } else if (event.type == Type::PointerUp && event.button == 1) {
                if (buttonDown_) {
                    defer(event);
                    continue;
                }
                if (buttonHeld_) {
                    buttonUp_ = true;
                    buttonHeld_ = false;
                }
            }
            mouse_ = at;
            continue;
        }
        auto touch = std::find_if(touches_.begin(), touches_.end(),
                                  [&](const Touch& t) { return t.fingerId == event.pointer; });
        switch (event.type) {
            case Type::PointerDown:
                if (touch != touches_.end()) {
                    if (touch->phase == TouchPhase::Ended) {
                        defer(event);
                        continue;
                    }
                    break;  // already down
                }
                touches_.push_back({event.pointer, TouchPhase::Began, at});
                break;
            case Type::PointerMove:
                if (touch == touches_.end()) break;
                if (touch->phase == TouchPhase::Ended) {
                    defer(event);
                    continue;
                }
                if (touch->phase == TouchPhase::Stationary) touch->phase = TouchPhase::Moved;
                touch->position = at;
                break;
            case Type::PointerUp:
                if (touch == touches_.end()) break;
                if (touch->phase == TouchPhase::Began) {
                    defer(event);
                    continue;
                }
                touch->phase = TouchPhase::Ended;
                touch->position = at;
                break;
            default:
                break;
        }
        mouse_ = at;
    }
    pending_ = std::move(later);
}

}  // namespace kestrova::view
