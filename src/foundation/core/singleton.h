#pragma once
// Objects that live for the whole run, made on first use. They are services of the running
// host::App, so quitting the app destroys them and a relaunch starts afresh on the same stored
// data. Main thread only.
//
//   class TimerManager : public foundation::Singleton<TimerManager> { ... };
//   TimerManager::Instance().Start(...);

#include "host/core/app.h"

namespace foundation {

template <class T>
class Singleton {
  public:
    // The app's instance, made with T's default constructor on first use.
    static T& Instance() { return host::App::Get().Service<T>(); }
    // The instance when one has been made, without making it.
    static T* Find() noexcept { return host::App::Exists() ? host::App::Get().FindService<T>() : nullptr; }

  protected:
    Singleton() = default;
    ~Singleton() = default;
};

}  // namespace foundation
