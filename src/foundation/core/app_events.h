#pragma once
// Focus, pause and quit for objects that are not scene components. Each notification goes to every
// listener in ascending callback order (ties in the order they were added); the walk is over a
// copy, so a listener may add or remove listeners and the change counts from the next one.

#include <cstdint>
#include <vector>

#include "host/core/signal.h"

namespace host {
class App;
}

namespace foundation {

class IApplicationEventListener {
  public:
    virtual ~IApplicationEventListener() = default;
    virtual int CallbackOrder() const { return 0; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
};

// A service of the app: hears the app's signals once it exists.
class ApplicationEventHelper {
  public:
    ApplicationEventHelper();
    static ApplicationEventHelper& Instance();

    // Adding twice or removing a stranger changes nothing. Listeners are not owned.
    void AddListener(IApplicationEventListener& listener);
    void RemoveListener(IApplicationEventListener& listener);
    std::size_t ListenerCount() const noexcept { return listeners_.size(); }

    void DispatchFocus(bool focused);
    void DispatchPause(bool paused);
    void DispatchQuit();

  private:
    template <class F>
    void Dispatch(const char* what, F&& call);

    std::vector<IApplicationEventListener*> listeners_;
    host::Subscriptions appSignals_;
};

}  // namespace foundation
