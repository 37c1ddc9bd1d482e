#pragma once
// Three small pools beside the asset pool:
// - ObjectPoolManager: named queues of inactive scene objects made from a template, declared up
//   front (ObjectPoolingPresets) or registered at run time. Pooled objects carry a PoolObject.
// - SimplePool: plain objects, one queue per type.
// - ObjectRecycler: a list of copies of one template that reuses the inactive ones.
//
// Templates are factories of fresh node trees (PoolTemplate). Misuse goes to the log, not the
// caller: a refused give-back changes nothing, an object that belongs to no pool is destroyed.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "foundation/core/singleton.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/singleton_component.h"
#include "host/core/signal.h"

namespace foundation {

class PoolObject : public host::Component {
  public:
    std::string poolName;
    bool isPooled = false;  // waiting in its pool's queue
    std::uint64_t CurrentUse() const noexcept { return use_; }

  private:
    friend class ObjectPoolManager;
    std::uint64_t use_ = 0;
};

// The pools declared up front; fill before the manager's first use.
struct ObjectPoolingPresets {
    static constexpr std::string_view kAssetName = "ObjectPoolingPresets";
    struct PresetPoolTemplate {
        std::string name;  // empty: the template's name
        PoolTemplate source;
        int initialCount = 0;
    };
    std::vector<PresetPoolTemplate> presets;
    static ObjectPoolingPresets& Instance() { return host::App::Get().Service<ObjectPoolingPresets>(); }
};

class ObjectPoolManager : public SingletonComponent<ObjectPoolManager> {
  public:
    bool Contains(std::string_view poolName) const { return pools_.contains(std::string(poolName)); }
    // False, logged, when the name is taken.
    bool RegisterPool(std::string_view poolName, PoolTemplate source, int initialCount = 0);
    // An object of the pool, active, under `parent` (the active scene's root when null); a null
    // lease, logged, for a name without pool.
    host::Lease<PoolObject> GetObject(std::string_view poolName, host::Node* parent = nullptr);
    template <class T>
    T* GetObject(std::string_view poolName, host::Node* parent = nullptr) {
        auto object = GetObject(poolName, parent);
        return object ? object->GetNode().GetComponent<T>() : nullptr;
    }
    void ReturnObject(host::Node* node);
    // Takes the oldest queued object out and puts it back, `count` times.
    void PreparePool(std::string_view poolName, int count);
    void ClearPooledObjects(std::string_view poolName);
    void ClearAllPooledObjects();
    // Clears that pool entirely and forgets it.
    void ClearPool(std::string_view poolName);
    void ClearAllPools();
    std::size_t QueuedCount(std::string_view poolName) const;

  protected:
    void Init() override;

  private:
    struct Pool {
        std::string name;
        PoolTemplate source;
        host::Ref<host::Node> holder;
        std::deque<host::Handle<PoolObject>> queue;  // oldest first
    };
    Pool& AddPool(std::string name, PoolTemplate source, int initialCount);
    host::Ref<host::Node> NewObject(Pool& pool);
    void AddToPool(Pool& pool, PoolObject& object);
    void ClearQueue(Pool& pool);

    std::map<std::string, Pool, std::less<>> pools_;  // names compare exactly
};

class SimplePool : public Singleton<SimplePool> {
  public:
    // A queued object of T, or a new one.
    template <class T>
    std::shared_ptr<T> GetObject() {
        auto& queue = pools_[std::type_index(typeid(T))];
        if (queue.empty()) return std::make_shared<T>();
        auto object = std::static_pointer_cast<T>(std::move(queue.front()));
        queue.pop_front();
        return object;
    }
    // Filed under T, the type argument, whatever the object's own type.
    template <class T>
    void ReturnObject(std::shared_ptr<T> object) {
        pools_[std::type_index(typeid(T))].push_back(std::move(object));
    }
    void Clear() {
        for (auto& [type, queue] : pools_)
            queue.clear();
    }

  private:
    std::map<std::type_index, std::deque<std::shared_ptr<void>>> pools_;
};

class ObjectRecycler {
  public:
    ObjectRecycler() = default;
    ObjectRecycler(PoolTemplate source, int totalObjectsAtStart) {
        Init(std::move(source), totalObjectsAtStart, nullptr);
    }

    // Replaces the list by `totalObjectsAtStart` inactive copies, under `parent` when given.
    void Init(PoolTemplate source, int totalObjectsAtStart, host::Node* parent);
    void Init(host::Node* parent) { Init(source_, totalObjectsAtStart_, parent); }

    // The first object not active in itself (freed by any means), or a new copy; activated.
    host::Node& NextFree();
    void FreeObject(host::Node& object);
    void FreeAll();
    const std::vector<host::Ref<host::Node>>& Objects() const noexcept { return objects_; }

    // (available, total) after NextFree and FreeObject.
    host::Signal<int, int> onObjectRecyclerChanged;

  private:
    host::Ref<host::Node> MakeCopy();
    void FireRecycledEvent();

    PoolTemplate source_;
    int totalObjectsAtStart_ = 0;
    host::Node* parent_ = nullptr;
    std::vector<host::Ref<host::Node>> objects_;
};

}  // namespace foundation
