#pragma once
// Intrusive reference counting for the objects that the game shares: entities, tiles, abilities,
// states, controllers, nodes and components. Ownership points down the tree through Ref<T>; weak
// back links are Handle<T> (handle.h). Counts are not atomic: these objects live on the main thread.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace host {

// Following an empty Ref or a dead Handle throws this, so a slip is a logged error, never a crash.
class DeadReference : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class Counted;

namespace detail {
// Outlives its object for as long as Handles point at it.
struct WeakBlock {
    Counted* target = nullptr;
    std::uint32_t handles = 0;
};
}  // namespace detail

class Counted {
  public:
    Counted() noexcept = default;
    // A copy is a new object with its own count and no handles.
    Counted(const Counted&) noexcept {}
    Counted& operator=(const Counted&) noexcept { return *this; }
    virtual ~Counted();

    void Retain() const noexcept { ++refs_; }
    void Release() const noexcept {
        if (--refs_ == 0) delete this;
    }
    std::uint32_t RefCount() const noexcept { return refs_; }

    // Turns every Handle to this object false before the last Ref goes, as a destroyed scene node
    // does while tasks still hold it.
    void Expire() noexcept;
    bool IsExpired() const noexcept { return expired_; }

  private:
    template <class T>
    friend class Handle;
    detail::WeakBlock* Weak() const;

    mutable std::uint32_t refs_ = 0;
    mutable detail::WeakBlock* weak_ = nullptr;
    bool expired_ = false;
};

// Owning pointer to a Counted object. Empty Refs throw DeadReference when followed.
template <class T>
class Ref {
  public:
    using element_type = T;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Adopts a raw pointer by adding a count: an object made by MakeRef, or `this` inside one.
    // The counting calls name their class, so a type's own `Retain` or `Release` (a manager that
    // "releases" what it holds) never hides them.
    explicit Ref(T* object) noexcept : ptr_(object) {
        if (ptr_) ptr_->Counted::Retain();
    }
    Ref(const Ref& other) noexcept : Ref(other.ptr_) {}
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) noexcept : Ref(static_cast<T*>(other.Get())) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : ptr_(other.Detach()) {}
    ~Ref() {
        if (ptr_) ptr_->Counted::Release();
    }

    Ref& operator=(Ref other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    T* Get() const noexcept { return ptr_; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    void Reset() noexcept { Ref().swap(*this); }
    void swap(Ref& other) noexcept { std::swap(ptr_, other.ptr_); }

    // Gives up ownership without releasing; for converting moves.
    T* Detach() noexcept { return std::exchange(ptr_, nullptr); }

    // A Ref of the derived type, empty when the object is not a U.
    template <class U>
    Ref<U> As() const noexcept {
        return Ref<U>(dynamic_cast<U*>(ptr_));
    }
    template <class U>
    bool Is() const noexcept {
        return dynamic_cast<const U*>(ptr_) != nullptr;
    }

    template <class U>
    bool operator==(const Ref<U>& other) const noexcept {
        return ptr_ == other.Get();
    }
    bool operator==(std::nullptr_t) const noexcept { return ptr_ == nullptr; }
    bool operator==(const T* other) const noexcept { return ptr_ == other; }

  private:
    // The check stays small enough to inline everywhere a Ref is followed; the throw is out of line.
    T& Deref() const {
        if (!ptr_) [[unlikely]]
            ThrowEmpty();
        return *ptr_;
    }
    [[noreturn, gnu::cold, gnu::noinline]] static void ThrowEmpty() {
        throw DeadReference(std::string("empty Ref<") + typeid(T).name() + ">");
    }
    T* ptr_ = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// A Ref to an object that the caller holds by plain pointer or reference.
template <class T>
Ref<T> RefOf(T* object) noexcept {
    return Ref<T>(object);
}
template <class T>
Ref<T> RefOf(T& object) noexcept {
    return Ref<T>(&object);
}

}  // namespace host

template <class T>
struct std::hash<host::Ref<T>> {
    std::size_t operator()(const host::Ref<T>& ref) const noexcept { return std::hash<T*>()(ref.Get()); }
};
