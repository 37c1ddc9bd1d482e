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
#include "kestrova/contracts/interaction.h"

namespace kestrova {

class IPool {
  public:
    virtual ~IPool() = default;
    // Takes back an object of the pool's type that it lent; any other object is ignored.
    virtual void Abandon(IPoolable& used) = 0;
};

// A pooled object that knows its pool, so that it can hand itself back.
class Poolable : public host::Leasable, public IPoolable {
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
    void OnPrepared() override { isDisposed_ = false; }
    // Has been handed back.
    void OnAbandoned() override { isDisposed_ = true; }

  protected:
    Poolable() = default;
    Poolable(const Poolable&) : host::Leasable(), IPoolable() {}

  private:
    template <class T>
    friend class Pool;
    IPool* pool_ = nullptr;  // the pool outlives what it lends, and clears this when it goes
    bool isDisposed_ = false;
};

// T is Leasable (so that leases die when it goes back) and IPoolable.
template <class T>
class Pool : public IPool {
    static_assert(std::is_base_of_v<host::Leasable, T> && std::is_base_of_v<IPoolable, T>,
                  "pooled classes are Leasable and IPoolable");
    static constexpr bool kKnowsPool = std::is_base_of_v<Poolable, T>;

  public:
    Pool() = default;
    explicit Pool(int capacity) { Reserve(capacity); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() override {
        const std::lock_guard lock(mutex_);
        for (auto& object : lent_)
            Unlink(*object);
        for (auto& object : reserved_)
            Unlink(*object);
    }

    // Makes objects until `capacity` are idle. They have been prepared once already.
    void Reserve(int capacity) {
        const std::lock_guard lock(mutex_);
        while (static_cast<int>(reserved_.size()) < capacity)
            reserved_.push_back(Create());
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

    void Abandon(T& used) { Abandon(static_cast<IPoolable&>(used)); }
    void Abandon(IPoolable& used) override {
        auto* typed = dynamic_cast<T*>(&used);
        if (!typed) return;
        const std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(lent_.begin(), lent_.end(), [&](const auto& o) { return o.Get() == typed; });
        if (found == lent_.end()) return;  // already back
        host::Ref<T> object = std::move(*found);
        lent_.erase(found);
        Return(object);
    }

    // Drops the idle objects.
    void Clear() {
        const std::lock_guard lock(mutex_);
        for (auto& object : reserved_)
            Unlink(*object);
        reserved_.clear();
    }

    std::size_t IdleCount() const {
        const std::lock_guard lock(mutex_);
        return reserved_.size();
    }

  protected:
    virtual host::Ref<T> Create() {
        auto object = host::MakeRef<T>();
        if constexpr (kKnowsPool) object->pool_ = this;
        object->OnPrepared();
        return object;
    }

  private:
    static void Unlink(T& object) {
        if constexpr (kKnowsPool) object.pool_ = nullptr;
    }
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

// The pools of the engine by class, made on first use. Each board has one in its services, which
// its clones share, so the look-ahead copies of a board reuse each other's tiles and no two
// boards draw on one pool unless they were handed it.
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
    // Back to the registered pool of its class, if any.
    template <class T>
    void Abandon(T& used) {
        const auto found = pools_.find(std::type_index(typeid(used)));
        if (found != pools_.end()) found->second->Abandon(used);
    }

  private:
    std::unordered_map<std::type_index, std::unique_ptr<IPool>> pools_;
};

}  // namespace kestrova
