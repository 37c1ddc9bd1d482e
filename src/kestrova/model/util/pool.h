#pragma once
// The engine's pool of short-lived objects: tiles of cloned boards and interaction records. A
// pool keeps one count on every object it made. An object comes back when it is disposed, or,
// once its last other owner lets go without disposing it, at the next Get that finds the
// reserve empty; either way it is reused, never destroyed. Leases taken on an object die when
// it goes back.

#include <algorithm>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"

namespace kestrova {

class Poolable;

class IPool {
  public:
    virtual ~IPool() = default;
    // Takes back an object of the pool's type; any other object is ignored.
    virtual void Abandon(Poolable& used) = 0;
};

class Poolable : public host::Leasable {
  public:
    ~Poolable() override = default;

    // Hands the object back to the pool it came from, once; later calls do nothing.
    void Dispose() {
        if (isDisposed_) return;
        isDisposed_ = true;
        if (pool_) pool_->Abandon(*this);
    }
    bool IsDisposed() const noexcept { return isDisposed_; }

    // About to be handed out; subclasses reset their state here.
    virtual void OnPrepared() { isDisposed_ = false; }
    // Has been handed back.
    virtual void OnAbandoned() { isDisposed_ = true; }

  protected:
    Poolable() = default;
    Poolable(const Poolable&) : host::Leasable() {}

  private:
    template <class T>
    friend class Pool;
    IPool* pool_ = nullptr;  // the pool outlives what it lends, and clears this when it goes
    bool isDisposed_ = false;
};

template <class T>
class Pool : public IPool {
    static_assert(std::is_base_of_v<Poolable, T>, "pooled classes derive from Poolable");

  public:
    Pool() = default;
    explicit Pool(int capacity) { Reserve(capacity); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() override {
        const std::lock_guard lock(mutex_);
        for (auto& object : lent_) object->pool_ = nullptr;
        for (auto& object : reserved_) object->pool_ = nullptr;
    }

    // Makes objects until `capacity` are idle. They have been prepared once already.
    void Reserve(int capacity) {
        const std::lock_guard lock(mutex_);
        while (static_cast<int>(reserved_.size()) < capacity) reserved_.push_back(Create());
    }

    host::Ref<T> Get() {
        const std::lock_guard lock(mutex_);
        if (reserved_.empty()) Reclaim();
        host::Ref<T> object;
        if (reserved_.empty()) {
            object = Create();
        } else {
            object = std::move(reserved_.back());
            reserved_.pop_back();
            object->OnPrepared();
        }
        object->BeginUse();
        lent_.push_back(object);
        return object;
    }

    void Abandon(T& used) { Abandon(static_cast<Poolable&>(used)); }
    void Abandon(Poolable& used) override {
        auto* typed = dynamic_cast<T*>(&used);
        if (!typed || typed->pool_ != this) return;
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(lent_.begin(), lent_.end(), [&](const auto& o) { return o.Get() == typed; });
        if (found == lent_.end()) return;  // already back
        host::Ref<T> object = std::move(*found);
        lent_.erase(found);
        Return(object);
    }

    // Drops the idle objects.
    void Clear() {
        const std::lock_guard lock(mutex_);
        for (auto& object : reserved_) object->pool_ = nullptr;
        reserved_.clear();
    }

    std::size_t IdleCount() const {
        const std::lock_guard lock(mutex_);
        return reserved_.size();
    }

  protected:
    virtual host::Ref<T> Create() {
        auto object = host::MakeRef<T>();
        object->pool_ = this;
        object->OnPrepared();
        return object;
    }

  private:
    void Return(host::Ref<T>& object) {
        object->OnAbandoned();
        object->EndUse();
        reserved_.push_back(std::move(object));
    }
    // Takes back the objects that only the pool still holds.
    void Reclaim() {
        for (std::size_t i = 0; i < lent_.size();) {
            if (lent_[i]->RefCount() == 1) {
                host::Ref<T> object = std::move(lent_[i]);
                lent_.erase(lent_.begin() + static_cast<std::ptrdiff_t>(i));
                Return(object);
            } else {
                ++i;
            }
        }
    }

    mutable std::mutex mutex_;
    std::vector<host::Ref<T>> reserved_;
    std::vector<host::Ref<T>> lent_;
};

// The pools of the engine by class, made on first use. One lives in the app (a service), so
// every board of a process shares it and a test can start from an empty one.
class PoolHelper {
  public:
    template <class T>
    Pool<T>& GetPool() {
        auto& slot = pools_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>&>(*slot);
    }
    template <class T>
    host::Ref<T> Get() {
        return GetPool<T>().Get();
    }
    template <class T>
    void Reserve(int capacity) {
        GetPool<T>().Reserve(capacity);
    }
    // Back to the pool the object came from; an object from no pool is simply dropped.
    static void Abandon(Poolable* used) {
        if (used) used->Dispose();
    }

  private:
    std::unordered_map<std::type_index, std::unique_ptr<IPool>> pools_;
};

}  // namespace kestrova
