/*
 * Routes the input system's back signal to the listener on top of a stack. The constructor
 * subscribes HandleBack, and each way onto the stack builds its entry through Entry::Of, so
 * HandleBack can tell when a counted listener is gone. Gone entries are dropped only there, and
 * only while unlocked; until then they still take up a position and are counted.
 */
#include "foundation/scene/escape_button.h"

#include <iterator>
#include <stdexcept>

#include "host/core/app.h"
#include "host/input/input.h"

namespace foundation {

EscapeButtonHandler::EscapeButtonHandler() {
    back_ = host::App::Get().Service<host::input::InputSystem>().onBack.Connect([this] { HandleBack(); });
}

EscapeButtonHandler::Entry EscapeButtonHandler::Entry::Of(IEscapeListener& listener) {
    Entry entry{&listener, {}, false};
    // Only a listener that is also a counted object can be noticed as gone; another kind must
    // leave the stack before it is destroyed.
    if (auto* counted = dynamic_cast<host::Counted*>(&listener)) {
        entry.life = counted;
        entry.counted = true;
    }
    return entry;
}

EscapeButtonHandler& EscapeButtonHandler::Instance() {
    return host::App::Get().Service<EscapeButtonHandler>();
}

void EscapeButtonHandler::PopListener() {
    if (!listeners_.empty()) listeners_.pop_back();
}

void EscapeButtonHandler::Insert(std::size_t index, IEscapeListener& listener) {
    if (index > listeners_.size()) throw std::out_of_range("EscapeButtonHandler::Insert: index out of range");
    listeners_.insert(listeners_.begin() + static_cast<std::ptrdiff_t>(index), Entry::Of(listener));
}

void EscapeButtonHandler::Remove(std::size_t index) {
    if (index >= listeners_.size())
        throw std::out_of_range("EscapeButtonHandler::Remove: index out of range");
    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool EscapeButtonHandler::RemoveListener(const IEscapeListener& listener) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (it->listener == &listener) {
            // A reverse iterator's base() is one element further on, so next(it).base() is the
            // forward iterator to the matched entry itself.
            listeners_.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool EscapeButtonHandler::Contains(const IEscapeListener& listener) const {
    for (const auto& entry : listeners_) {
        if (entry.listener == &listener) return true;
    }
    return false;
}

void EscapeButtonHandler::HandleBack() {
    if (IsLocked()) return;
    while (!listeners_.empty() && listeners_.back().IsGone())
        listeners_.pop_back();
    if (listeners_.empty()) return;
    // The listener may pop itself (a popup closing); the stack is not walked further.
    IEscapeListener* top = listeners_.back().listener;
    // Nothing may use the stack's entries after this call, since OnEscape can change the vector.
    top->OnEscape();
}

}  // namespace foundation
