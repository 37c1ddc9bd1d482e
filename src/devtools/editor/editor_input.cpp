/*
 * Turns the host's input events, which arrive at any moment, into a state that stays fixed for a
 * whole frame. The constructor's listeners queue events in pending_, and Roll empties the queue
 * once per frame into pointer position, button edges, held buttons, wheel and pressed keys.
 * Readers such as the palette therefore all see the same frame. The functions in keys bypass this
 * queue and ask the input system directly.
 */
#include "devtools/editor/editor_input.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/input/input.h"

namespace devtools {

using Type = host::render::PlatformEvent::Type;

namespace {

host::input::InputSystem& Input() {
    return host::App::Get().Service<host::input::InputSystem>();
}

// Any number other than 2 or 3 counts as the left button.
int ButtonOf(const host::render::PlatformEvent& event) {
    switch (event.button) {
        case 3:
            return EditorInput::kRight;
        case 2:
            return EditorInput::kMiddle;
        default:
            return EditorInput::kLeft;
    }
}

}  // namespace

EditorInput::EditorInput() {
    auto& app = host::App::Get();
    subscriptions_ += Input().onEvent.Connect([this](const host::render::PlatformEvent& event) {
        if (event.type == Type::PointerDown || event.type == Type::PointerUp ||
            event.type == Type::PointerMove || event.type == Type::Wheel || event.type == Type::KeyDown)
            pending_.push_back(event);
    });
    // A press spent on a click leaves the board alone: its press, and its release, go unseen.
    subscriptions_ += Input().onPressUsed.Connect([this](std::int64_t pointer) {
        if (pointer != -1) return;
        for (auto& event : pending_) {
            // The event is turned into a move, not removed, so the pointer's position still
            // follows it.
            if (event.pointer == -1 && (event.type == Type::PointerDown || event.type == Type::PointerUp))
                event.type = Type::PointerMove;
        }
        // The release may come frames later. With nothing held, Roll then reports no release for
        // it either.
        held_ = {};
    });
    subscriptions_ += app.OnFrame(host::FrameSlot::EarlyUpdate, [this] { Roll(); }, -1000);
}

EditorInput& EditorInput::Instance() {
    return host::App::Get().Service<EditorInput>();
}

// Edges, wheel and pressed keys last one frame and are cleared first; held_ and mouse_ carry over.
// Events are replayed in order, so a press and release within one frame set both edges and leave
// the button not held.
void EditorInput::Roll() {
    down_ = {};
    up_ = {};
    wheel_ = 0;
    keysDown_.clear();
    for (const auto& event : pending_) {
        switch (event.type) {
            case Type::PointerDown:
                if (event.pointer != -1) break;
                mouse_ = {event.x, event.y};
                down_[ButtonOf(event)] = true;
                held_[ButtonOf(event)] = true;
                break;
            case Type::PointerUp:
                if (event.pointer != -1) break;
                mouse_ = {event.x, event.y};
                // A release counts only if its press was seen, so this must read held_ before the
                // next line clears it.
                up_[ButtonOf(event)] = held_[ButtonOf(event)];
                held_[ButtonOf(event)] = false;
                break;
            case Type::PointerMove:
                if (event.pointer == -1) mouse_ = {event.x, event.y};
                break;
            case Type::Wheel:
                // Several wheel events in a frame add up, and opposite ones cancel out: 1, 1 and
                // -1 give 1.
                wheel_ += event.y;
                break;
            case Type::KeyDown:
                keysDown_.insert(static_cast<host::render::KeyCode>(event.key));
                break;
            default:
                break;
        }
    }
    pending_.clear();
}

namespace keys {

// Command counts as Control, so the same shortcuts work on a Mac keyboard.
bool ControlHeld() {
    using K = host::render::KeyCode;
    auto& input = Input();
    return input.IsKeyHeld(K::LeftControl) || input.IsKeyHeld(K::RightControl) ||
           input.IsKeyHeld(K::LeftCommand) || input.IsKeyHeld(K::RightCommand);
}

bool ShiftHeld() {
    using K = host::render::KeyCode;
    return Input().IsKeyHeld(K::LeftShift) || Input().IsKeyHeld(K::RightShift);
}

bool AnyModifierHeld() {
    using K = host::render::KeyCode;
    return ControlHeld() || ShiftHeld() || Input().IsKeyHeld(K::LeftAlt) || Input().IsKeyHeld(K::RightAlt);
}

bool AnyKeyHeld() {
    return Input().AnyKeyHeld();
}

// True while a text field has the typing, when letter keys are text and not shortcuts.
bool TypingInField() {
    return static_cast<bool>(Input().typingInto);
}

}  // namespace keys

}  // namespace devtools
