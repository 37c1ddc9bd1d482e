#pragma once
// Weak links. A Handle turns false once its object is destroyed or expired; a Lease is a Handle
// to one use of a pooled object and turns false when the object goes back to its pool.

#include <cstdint>
#include <string>
#include <typeinfo>

#include "host/core/counted.h"

namespace host {

template <class T>
class Handle {
  public:
    Handle() noexcept = default;
    Handle(std::nullptr_t) noexcept {}
    Handle(T* object) : ptr_(object) {
        if (object) {
            block_ = static_cast<const Counted*>(object)->Weak();
            ++block_->handles;
        }
    }
    Handle(const Ref<T>& object) : Handle(object.Get()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}
    Handle(const Handle& other) noexcept : ptr_(other.ptr_), block_(other.block_) {
        if (block_) ++block_->handles;
    }
    Handle(Handle&& other) noexcept
        : ptr_(std::exchange(other.ptr_, nullptr)), block_(std::exchange(other.block_, nullptr)) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(ptr_, other.ptr_);
        std::swap(block_, other.block_);
        return *this;
    }
    ~Handle() { Drop(); }

    // The object, or null once it is gone.
    T* Get() const noexcept { return IsAlive() ? ptr_ : nullptr; }
    Ref<T> Lock() const noexcept { return Ref<T>(Get()); }
    bool IsAlive() const noexcept { return block_ && block_->target && !block_->target->IsExpired(); }
    // Whether Get() answers `object`, read from the handle and the object without the weak block: a
    // live object's block is its own, and a handle of an earlier object at its address holds another.
    bool Refers(const T& object) const noexcept {
        return ptr_ == &object && block_ && block_ == static_cast<const Counted&>(object).weak_ &&
               !object.IsExpired();
    }
    explicit operator bool() const noexcept { return IsAlive(); }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    void Reset() noexcept { Handle().swap(*this); }
    void swap(Handle& other) noexcept {
        std::swap(ptr_, other.ptr_);
        std::swap(block_, other.block_);
    }

    // Identity, also after death: two handles are equal when they were taken of the same object.
    bool operator==(const Handle& other) const noexcept { return block_ == other.block_; }

  private:
    T& Deref() const {
        if (!IsAlive()) throw DeadReference(std::string("dead Handle<") + typeid(T).name() + ">");
        return *ptr_;
    }
    void Drop() noexcept {
        if (block_ && --block_->handles == 0 && !block_->target) delete block_;
        block_ = nullptr;
        ptr_ = nullptr;
    }

    T* ptr_ = nullptr;
    detail::WeakBlock* block_ = nullptr;
};

// A pooled object counts its uses; a Lease is valid during the use it was taken in.
class Leasable : public Counted {
  public:
    std::uint64_t CurrentUse() const noexcept { return use_; }
    bool IsInUse() const noexcept { return inUse_; }
    // Called by pools: a new use starts when the object is taken and ends when it goes back.
    std::uint64_t BeginUse() noexcept {
        inUse_ = true;
        return ++use_;
    }
    void EndUse() noexcept {
        inUse_ = false;
        ++use_;
    }

  private:
    std::uint64_t use_ = 0;
    bool inUse_ = false;
};

template <class T>
class Lease {
  public:
    Lease() noexcept = default;
    // Leases the object's current use.
    explicit Lease(T* object) : object_(object), use_(object ? object->CurrentUse() : 0) {}
    explicit Lease(const Ref<T>& object) : Lease(object.Get()) {}

    bool IsAlive() const noexcept { return object_ && object_->CurrentUse() == use_; }
    explicit operator bool() const noexcept { return IsAlive(); }
    T* Get() const noexcept { return IsAlive() ? object_.Get() : nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    void Reset() noexcept { *this = Lease(); }
    bool operator==(const Lease& other) const noexcept {
        return object_ == other.object_ && use_ == other.use_;
    }

  private:
    T& Deref() const {
        if (!IsAlive()) throw DeadReference(std::string("expired Lease<") + typeid(T).name() + ">");
        return *object_;
    }
    Ref<T> object_;
    std::uint64_t use_ = 0;
};

}  // namespace host
