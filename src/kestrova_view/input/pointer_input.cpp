/*
 * Queues pointer events as they arrive and replays them once a frame into state that pollers read
 * until the next roll. Feed fills the queue; Spend edits it, or notes a press already shown so
 * that the next Roll can cancel it. Roll first ages the previous frame's phases, then applies the
 * cancellations, then replays the queue. An event that would hide an edge shown in the same frame
 * stays queued, together with the later events of its pointer. Pointer -1 is the mouse; other
 * pointers become touches, and both kinds move one shared position.
 */
#include "kestrova_view/input/pointer_input.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/input/input.h"

namespace kestrova::view {

using Type = host::render::PlatformEvent::Type;

// The callbacks capture this, so the object must stay at its address while they are connected.
PointerFrame::PointerFrame() {
    auto& app = host::App::Get();
    subscriptions_ += app.Service<host::input::InputSystem>().onEvent.Connect(
        [this](const host::render::PlatformEvent& event) { Feed(event); });
    subscriptions_ += app.Service<host::input::InputSystem>().onPressUsed.Connect(
        [this](std::int64_t pointer) { Spend(pointer); });
    // Before anything in the frame polls the pointer.
    subscriptions_ += app.OnFrame(host::FrameSlot::EarlyUpdate, [this] { Roll(); }, -1000);
}

void PointerFrame::Feed(const host::render::PlatformEvent& event) {
    if (event.type == Type::PointerDown || event.type == Type::PointerMove || event.type == Type::PointerUp)
        pending_.push_back(event);
}

void PointerFrame::Spend(std::int64_t pointer) {
    // For the mouse just button 1 counts as the press; for a touch the button is not looked at.
    const bool mouse = pointer == -1;
    const auto isPress = [&](const host::render::PlatformEvent& event) {
        return event.pointer == pointer && event.type == Type::PointerDown && (!mouse || event.button == 1);
    };
    // Searching backwards finds the latest press, so an earlier tap still queued survives. With
    // down, up, down, up of one finger, the match is at index 2 and the first two events are kept.
    const auto press = std::find_if(pending_.rbegin(), pending_.rend(), isPress);
    // From the press on when it is still waiting to be shown, else everything waiting of this
    // pointer, which ends a press already shown.
    const std::size_t from =
        press == pending_.rend() ? 0 : static_cast<std::size_t>(pending_.rend() - press - 1);
    // No queued press means that an earlier Roll has shown it, so it can no longer be hidden, just
    // cancelled.
    if (press == pending_.rend()) spent_.push_back(pointer);
    std::vector<host::render::PlatformEvent> kept(pending_.begin(),
                                                  pending_.begin() + static_cast<std::ptrdiff_t>(from));
    for (std::size_t i = from; i < pending_.size(); ++i) {
        host::render::PlatformEvent event = pending_[i];
        if (event.pointer != pointer) {
            // Other pointers keep their events in order. A spent touch loses all of its own from
            // here on, the release included, so it cannot end as a tap.
            kept.push_back(event);
        } else if (mouse) {
            // The mouse still moves the pointer's position; only its button edges go.
            if (event.type == Type::PointerDown || event.type == Type::PointerUp)
                event.type = Type::PointerMove;
            kept.push_back(event);
        }
    }
    pending_ = std::move(kept);
}

void PointerFrame::Roll() {
    // Finished touches are visible for exactly one frame. They go before the replay, so a new
    // press with the same finger id can begin afresh.
    std::erase_if(touches_, [](const Touch& touch) {
        return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    });
    // Must run before the cancellations below, which it would otherwise overwrite with Stationary.
    for (Touch& touch : touches_)
        touch.phase = TouchPhase::Stationary;
    buttonDown_ = buttonUp_ = buttonCanceled_ = false;
    for (const std::int64_t pointer : spent_) {
        if (pointer == -1 && buttonHeld_) {
            buttonHeld_ = false;
            buttonCanceled_ = true;
        }
        for (Touch& touch : touches_)
            if (touch.fingerId == pointer) touch.phase = TouchPhase::Canceled;
    }
    spent_.clear();

    // An event that would undo what this frame already shows for its pointer waits for the next
    // frame, and so does everything after it for that pointer.
    std::vector<host::render::PlatformEvent> later;
    std::vector<std::int64_t> deferred;
    const auto defer = [&](const host::render::PlatformEvent& event) {
        later.push_back(event);
        if (std::find(deferred.begin(), deferred.end(), event.pointer) == deferred.end())
            deferred.push_back(event.pointer);
    };
    // Two quick taps queued together take four frames: began, ended, began, ended. Each roll
    // applies one event of that pointer and puts off the rest in order, while other pointers carry
    // on.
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
                // A press while the button is already held gives no second edge.
                if (!buttonHeld_) buttonDown_ = buttonHeld_ = true;
            } else if (event.type == Type::PointerUp && event.button == 1) {
                if (buttonDown_) {
                    defer(event);
                    continue;
                }
                // A release without a held button changes no button state, so a release edge
                // always follows a press that was shown.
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
                // Appending keeps the touches in order of pressing, which SingleTouch relies on
                // when it takes the front one.
                touches_.push_back({event.pointer, TouchPhase::Began, at});
                break;
            case Type::PointerMove:
                if (touch == touches_.end()) break;
                if (touch->phase == TouchPhase::Ended) {
                    defer(event);
                    continue;
                }
                // A touch that began in this frame stays Began, or the move would hide its press
                // from pollers; its position still follows the move.
                if (touch->phase == TouchPhase::Stationary) touch->phase = TouchPhase::Moved;
                touch->position = at;
                break;
            case Type::PointerUp:
                if (touch == touches_.end()) break;
                // Ending it now would replace Began before anything could poll it, so the release
                // waits for the next roll.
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
        // Reached by moves of a pointer without a touch too, but not by deferred events: their
        // continue skips it, so the position does not run ahead of the phases shown.
        mouse_ = at;
    }
    // Deferred events become the head of the queue and new ones are appended behind them, which
    // preserves the order per pointer.
    pending_ = std::move(later);
}

}  // namespace kestrova::view
