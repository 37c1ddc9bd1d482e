#pragma once
// A weak link to a counted object seen through one of its interfaces: a transition, an
// animation, anything that a plain component or counted object implements beside its own base.
// False once the object is gone. Only a counted object can be linked, so an interface is never
// held by a bare pointer that might outlive its object.
//
//   host::InterfaceHandle<IPageTransition> transition = &fadeComponent;
//   if (IPageTransition* t = transition.Get()) co_await t->TransitionIn(page);

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "host/core/handle.h"

namespace host {

template <class I>
class InterfaceHandle {
  public:
    InterfaceHandle() noexcept = default;
    InterfaceHandle(std::nullptr_t) noexcept {}
    template <class T>
        requires(std::is_convertible_v<T*, I*> && std::is_convertible_v<T*, const Counted*>)
    InterfaceHandle(T* object) : life_(static_cast<Counted*>(object)), target_(object) {}
    template <class T>
        requires(std::is_convertible_v<T*, I*> && std::is_convertible_v<T*, const Counted*>)
    InterfaceHandle(const Ref<T>& object) : InterfaceHandle(object.Get()) {}

    I* Get() const noexcept { return life_ ? target_ : nullptr; }
    // Keeps the object for a use that spans waits.
    Ref<Counted> Lock() const noexcept { return life_.Lock(); }
    bool IsAlive() const noexcept { return life_.IsAlive(); }
    explicit operator bool() const noexcept { return IsAlive(); }
    I* operator->() const { return &Deref(); }
    I& operator*() const { return Deref(); }
    void Reset() noexcept { *this = InterfaceHandle(); }

  private:
    I& Deref() const {
        if (!IsAlive()) throw DeadReference(std::string("dead InterfaceHandle<") + typeid(I).name() + ">");
        return *target_;
    }
    Handle<Counted> life_;
    I* target_ = nullptr;
};

}  // namespace host
