/*
 * Passes the app's focus, pause and quit signals on to registered listeners in callback order. The
 * constructor connects each signal to its own method, and all three methods share one template
 * that does the walk and the logging. Listeners are held as plain pointers, so each must be
 * removed before it is destroyed.
 */
#include "foundation/core/app_events.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"

namespace foundation {

ApplicationEventHelper::ApplicationEventHelper() {
    // Without an app nothing is connected, and no signal arrives by itself.
    if (!host::App::Exists()) return;
    auto& app = host::App::Get();
    appSignals_ += app.onFocus.Connect([this](bool focused) { DispatchFocus(focused); });
    appSignals_ += app.onPause.Connect([this](bool paused) { DispatchPause(paused); });
    appSignals_ += app.onQuit.Connect([this] { DispatchQuit(); });
}

ApplicationEventHelper& ApplicationEventHelper::Instance() {
    return host::App::Get().Service<ApplicationEventHelper>();
}

void ApplicationEventHelper::AddListener(IApplicationEventListener& listener) {
    // Adding a listener twice has no effect, so it is called once per event.
    if (std::ranges::find(listeners_, &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void ApplicationEventHelper::RemoveListener(IApplicationEventListener& listener) {
    std::erase(listeners_, &listener);
}

template <class F>
void ApplicationEventHelper::Dispatch(const char* what, F&& call) {
    Debugger::Verbose(fmt::format("ApplicationEventHelper::{} - start", what));
    // Walking a copy lets listeners add or remove others during a call; one added now first hears
    // the next event.
    auto ordered = listeners_;
    // Equal orders keep their order of registration: 0, 5, 0 runs first, third, second.
    std::ranges::stable_sort(ordered, {}, &IApplicationEventListener::CallbackOrder);
    for (auto* listener : ordered) {
        // A listener removed by an earlier one in this walk is gone and must not be touched.
        if (std::ranges::find(listeners_, listener) == listeners_.end()) continue;
        Debugger::Verbose(fmt::format("ApplicationEventHelper::{} - {}", what, typeid(*listener).name()));
        call(*listener);
    }
    Debugger::Verbose(fmt::format("ApplicationEventHelper::{} - end", what));
}

void ApplicationEventHelper::DispatchFocus(bool focused) {
    Dispatch("OnApplicationFocus",
             [focused](IApplicationEventListener& l) { l.OnApplicationFocus(focused); });
}

void ApplicationEventHelper::DispatchPause(bool paused) {
    Dispatch("OnApplicationPause", [paused](IApplicationEventListener& l) { l.OnApplicationPause(paused); });
}

void ApplicationEventHelper::DispatchQuit() {
    Dispatch("OnApplicationQuit", [](IApplicationEventListener& l) { l.OnApplicationQuit(); });
}

}  // namespace foundation
