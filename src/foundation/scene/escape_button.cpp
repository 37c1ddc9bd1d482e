#include "foundation/scene/escape_button.h"

#include <stdexcept>

#include "host/core/app.h"
#include "host/input/input.h"

namespace foundation {

EscapeButtonHandler::EscapeButtonHandler() {
    back_ = host::App::Get().Service<host::input::InputSystem>().onBack.Connect([this] { HandleBack(); });
}

EscapeButtonHandler& EscapeButtonHandler::Instance() {
    return host::App::Get().Service<EscapeButtonHandler>();
}

void EscapeButtonHandler::PopListener() {
    if (!listeners_.empty()) listeners_.pop_back();
}

void EscapeButtonHandler::Insert(std::size_t index, IEscapeListener& listener) {
    if (index > listeners_.size()) throw std::out_of_range("EscapeButtonHandler::Insert: index out of range");
    listeners_.insert(listeners_.begin() + static_cast<std::ptrdiff_t>(index), &listener);
}

void EscapeButtonHandler::Remove(std::size_t index) {
    if (index >= listeners_.size())
        throw std::out_of_range("EscapeButtonHandler::Remove: index out of range");
    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

void EscapeButtonHandler::HandleBack() {
    if (IsLocked() || listeners_.empty()) return;
    // The listener may pop itself (a popup closing); the stack is not walked further.
    IEscapeListener* top = listeners_.back();
    top->OnEscape();
}

}  // namespace foundation
