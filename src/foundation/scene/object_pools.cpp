/*
 * Hands out and takes back scene nodes made from templates. In the manager, a request pops the
 * front of a named queue or makes a copy, and a give-back finds the pool again through the name
 * kept on the object's PoolObject. Init (for presets) or RegisterPool must have added a pool
 * before it can serve. The recycler has no queue: its copies stay in one list until the next Init,
 * and a copy's own active flag says whether it is free.
 */
#include "foundation/scene/object_pools.h"

#include <algorithm>
#include <cctype>

#include "host/core/log.h"
#include "host/scene/scene.h"

namespace foundation {
namespace {

constexpr std::string_view kLogCategory = "ObjectPool";

// True for an empty string as well, since all_of holds on an empty range.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

void PlaceAtRoot(host::Node& node) {
    auto* scenes = host::SceneManager::Current();
    if (host::Scene* scene = scenes ? scenes->ActiveScene() : nullptr) scene->AddRoot(node);
}

}  // namespace

void ObjectPoolManager::Init() {
    for (auto& preset : ObjectPoolingPresets::Instance().presets) {
        // The fallback name is stored in the preset before the duplicate check, so a blank preset
        // whose template name is already taken is left out too.
        if (IsBlank(preset.name)) preset.name = preset.source.name;
        if (pools_.contains(preset.name)) {
            host::LogError(kLogCategory, "Two presets named {}: the second is left out", preset.name);
            continue;
        }
        AddPool(preset.name, preset.source, preset.initialCount);
    }
}

// Callers make sure the name is free: emplace would keep an existing entry, and the holder created
// here would belong to no pool. The returned reference survives later insertions because std::map
// does not move its elements.
ObjectPoolManager::Pool& ObjectPoolManager::AddPool(std::string name, PoolTemplate source, int initialCount) {
    host::Ref<host::Node> holder = host::Node::Create(name + " Object Pool", &GetNode());
    Pool& pool = pools_.emplace(name, Pool{name, std::move(source), holder, {}}).first->second;
    for (int i = 0; i < initialCount; ++i) {
        host::Ref<host::Node> object = NewObject(pool);
        AddToPool(pool, *object->GetComponent<PoolObject>());
    }
    return pool;
}

bool ObjectPoolManager::RegisterPool(std::string_view poolName, PoolTemplate source, int initialCount) {
    if (Contains(poolName)) {
        host::LogInfo(kLogCategory, "Already registered pool.");
        return false;
    }
    AddPool(std::string(poolName), std::move(source), initialCount);
    return true;
}

// Stamps the copy with the pool's name, which ReturnObject uses as its lookup key. A PoolObject
// already on the template is reused.
host::Ref<host::Node> ObjectPoolManager::NewObject(Pool& pool) {
    host::Ref<host::Node> object = pool.source.make();
    object->name = pool.source.name + "(Clone)";
    auto* marker = object->GetComponent<PoolObject>();
    if (!marker) marker = &object->AddComponent<PoolObject>();
    marker->poolName = pool.name;
    return object;
}

// Both checks come before any change, so a refused object keeps its parent, state and use count.
// Without the isPooled check one object could stand in the queue twice and go to two callers.
void ObjectPoolManager::AddToPool(Pool& pool, PoolObject& object) {
    if (object.poolName != pool.name) {
        host::LogError(kLogCategory, "Cannot add obj to other pool!");
        return;
    }
    if (object.isPooled) {
        host::LogError(kLogCategory, "Cannot add already pooled object!");
        return;
    }
    host::Node& node = object.GetNode();
    node.SetActive(false);
    node.SetParent(pool.holder.Get(), false);
    // Changes only here, so a different CurrentUse tells a caller that the object has gone back
    // since the last look.
    ++object.use_;
    pool.queue.emplace_back(&object);
    object.isPooled = true;
}

host::Lease<PoolObject> ObjectPoolManager::GetObject(std::string_view poolName, host::Node* parent) {
    auto it = pools_.find(poolName);
    if (it == pools_.end()) {
        host::LogInfo(kLogCategory, "Unregistered pool. {}", poolName);
        return {};
    }
    Pool& pool = it->second;
    PoolObject* object = nullptr;
    host::Ref<host::Node> fresh;
    // A queue of destroyed, A, B drops the first entry, takes A and leaves B. With no live entry a
    // fresh copy is made, so a pool has no upper limit.
    while (!object && !pool.queue.empty()) {
        object = pool.queue.front().Get();  // skips objects destroyed while queued
        pool.queue.pop_front();
    }
    if (!object) {
        fresh = NewObject(pool);
        object = fresh->GetComponent<PoolObject>();
    }
    object->isPooled = false;
    host::Node& node = object->GetNode();
    if (parent)
        node.SetParent(parent, false);
    else
        PlaceAtRoot(node);
    // Activated last, when the object already has its new place in the tree.
    node.SetActive(true);
    return host::Lease<PoolObject>(object);
}

void ObjectPoolManager::ReturnObject(host::Node* node) {
    if (!node) return;
    auto* object = node->GetComponent<PoolObject>();
    if (!object) {
        host::LogError(kLogCategory, "{} Object is not pooling object", node->name);
        node->DestroyImmediate();
        return;
    }
    // The name alone decides: an object handed out before ClearPool is destroyed here, unless a
    // pool of that name has been registered again.
    auto it = pools_.find(object->poolName);
    if (it == pools_.end()) {
        host::LogError(kLogCategory, "{} has not pool", node->name);
        node->DestroyImmediate();
        return;
    }
    AddToPool(it->second, *object);
}

void ObjectPoolManager::PreparePool(std::string_view poolName, int count) {
    if (!Contains(poolName)) {
        host::LogInfo(kLogCategory, "Unregistered pool. {}", poolName);
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto object = GetObject(poolName, &GetNode());
        ReturnObject(&object->GetNode());
    }
}

// Reaches queued objects only; those handed out stay as they are. Handles can outlive their
// objects, hence the test.
void ObjectPoolManager::ClearQueue(Pool& pool) {
    for (auto& object : pool.queue) {
        if (object) object->GetNode().Destroy();
    }
    pool.queue.clear();
}

void ObjectPoolManager::ClearPooledObjects(std::string_view poolName) {
    if (auto it = pools_.find(poolName); it != pools_.end()) ClearQueue(it->second);
}

void ObjectPoolManager::ClearAllPooledObjects() {
    for (auto& [name, pool] : pools_)
        ClearQueue(pool);
}

void ObjectPoolManager::ClearPool(std::string_view poolName) {
    auto it = pools_.find(poolName);
    if (it == pools_.end()) return;
    ClearQueue(it->second);
    it->second.holder->Destroy();
    // poolName may be a view of this entry's own key, as when ClearAllPools calls, so it must not
    // be read after the erase.
    pools_.erase(it);
}

void ObjectPoolManager::ClearAllPools() {
    while (!pools_.empty())
        ClearPool(pools_.begin()->first);
}

// Can be less than the queue's length, since destroyed objects keep their entry until GetObject
// pops it or the queue is cleared.
std::size_t ObjectPoolManager::QueuedCount(std::string_view poolName) const {
    auto it = pools_.find(poolName);
    if (it == pools_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second.queue.begin(), it->second.queue.end(),
                                                  [](const auto& h) { return h.IsAlive(); }));
}

// ---- recycler

void ObjectRecycler::Init(PoolTemplate source, int totalObjectsAtStart, host::Node* parent) {
    objects_.clear();
    source_ = std::move(source);
    totalObjectsAtStart_ = totalObjectsAtStart;
    parent_ = parent;
    for (int i = 0; i < totalObjectsAtStart; ++i)
        MakeCopy()->SetActive(false);
}

host::Ref<host::Node> ObjectRecycler::MakeCopy() {
    host::Ref<host::Node> copy = source_.make();
    copy->name = source_.name + "(Clone)";
    if (parent_) parent_->AddChild(copy, true);
    objects_.push_back(copy);
    return copy;
}

host::Node& ObjectRecycler::NextFree() {
    host::Node* free = nullptr;
    for (const auto& object : objects_) {
        if (!object->IsExpired() && !object->IsActiveSelf()) {
            free = object.Get();
            break;
        }
    }
    if (!free) free = MakeCopy().Get();
    // Activation comes before the event, so the counts already exclude this object: three inactive
    // copies give (2, 3), three active ones lead to a fourth and (0, 4).
    free->SetActive(true);
    FireRecycledEvent();
    return *free;
}

void ObjectRecycler::FreeObject(host::Node& object) {
    object.SetActive(false);
    FireRecycledEvent();
}

void ObjectRecycler::FreeAll() {
    for (const auto& object : objects_)
        object->SetActive(false);
}

void ObjectRecycler::FireRecycledEvent() {
    const int available = static_cast<int>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->IsActiveSelf(); }));
    onObjectRecyclerChanged.Emit(available, static_cast<int>(objects_.size()));
}

}  // namespace foundation
