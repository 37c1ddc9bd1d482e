/*
 * Makes scene objects from named templates, hands them out on lease and takes them back for reuse.
 * A request first makes sure the item has an entry in the pool map, asking the configured loader
 * if needed, then reuses a prepared instance or makes a new one and marks it occupied. A returned
 * object is deactivated and queued, and the late update turns it back to prepared under the
 * manager's node. The app-wide home service holds the sources, the manager and the clear flag, so
 * sources and flag can be set before a manager exists.
 */
#include "foundation/scene/asset_pool.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "foundation/config/configuration.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/pool_recorder.h"
#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"

namespace foundation {
namespace {

// Answers nothing when the asset is missing, is not valid JSON or is not an object. The templates
// list stays empty, because JSON cannot carry a factory.
std::optional<PoolSetting> ReadPackagedPoolSetting() {
    const auto text = host::Resources().LoadText(PoolSetting::kAssetName);
    if (!text) return std::nullopt;
    const auto parsed = host::json::Parse(*text);
    if (!parsed || !parsed.value.IsObject()) return std::nullopt;
    PoolSetting setting;
    setting.templatePath = parsed.value["templatePath"].AsString();
    for (const auto& info : parsed.value["warmUpInfos"].Items())
        setting.warmUpInfos.push_back({info["itemName"].AsString(), static_cast<int>(info["count"].AsInt())});
    return setting;
}

// A prefab of the content's prefab folder by its path; its template is named by the last part.
std::optional<PoolTemplate> FindPrefabTemplate(std::string_view path) {
    // For "ui/Toast" the file checked is "ui/Toast.xml" in the prefab folder, the template is
    // named "Toast", and the library is later asked for "ui/Toast" without the extension. Empty
    // paths, absolute paths and paths with a ".." part are refused, so the lookup stays below that
    // folder.
    const std::filesystem::path relative(std::string(path) + ".xml");
    if (path.empty() || relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; }))
        return std::nullopt;
    auto& prefabs = host::App::Get().Service<host::prefab::PrefabLibrary>();
    // The file is checked now so that a missing prefab answers nothing and the caller can try
    // another path. The prefab itself is only instantiated when the factory runs.
    if (!std::filesystem::is_regular_file(std::filesystem::path(prefabs.Folder()) / relative))
        return std::nullopt;
    const auto slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // The path is copied into the factory because the view may be gone by the time a copy is made.
    // Errors are logged for each copy, and the node is returned whatever they say.
    return PoolTemplate{std::move(name), [prefab = std::string(path)]() -> host::Ref<host::Node> {
                            std::vector<host::prefab::PrefabError> errors;
                            auto node = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
                                prefab, nullptr, &errors);
                            for (const auto& error : errors)
                                Debugger::Error(error.ToString());
                            return node;
                        }};
}

// What the pool reads on first use; one per app run.
struct PoolHome {
    PoolManager::SettingSource settings = ReadPackagedPoolSetting;
    PoolManager::TemplateLoader loader = FindPrefabTemplate;
    // Empty means that asynchronous lookups run the synchronous loader.
    PoolManager::AsyncTemplateLoader asyncLoader;
    host::Ref<host::Node> node;
    // Turns false if the component is destroyed, and Instance then builds a new node and manager.
    host::Handle<PoolManager> manager;
    // Kept here rather than in the manager, so reading or setting it does not create one.
    Pool::ClearFlag clearFlag = Pool::ClearFlag::None;
};

PoolHome& Home() {
    return host::App::Get().Service<PoolHome>();
}

}  // namespace

PoolManager::PoolManager() = default;
PoolManager::~PoolManager() = default;

PoolManager& PoolManager::Instance() {
    PoolHome& home = Home();
    if (home.manager) return *home.manager;
    home.node = host::Node::Create("PoolManager");
    auto& manager = home.node->AddComponent<PoolManager>();
    // Stored before the set-up below, so that a call to Instance from a setting source or a
    // listener finds this manager instead of making a second one.
    home.manager = &manager;
    // Set-up: the settings' templates, then record mode.
    for (const PoolTemplate& source : manager.Setting().templates) {
        // Entries without a factory are skipped. The others are copied into the pool map, and the
        // setting keeps its own.
        if (source) manager.CheckTemplate(source);
    }
    if (auto* scenes = host::SceneManager::Current()) scenes->KeepAcrossLoads(*home.node);
    if (Configuration::Instance().Get<bool>(kRecordModeToDeviceKey, false)) manager.ApplyRecordMode();
    return manager;
}

// Unlike Instance, this makes no manager: it answers null with no app, no home service or no
// living manager.
PoolManager* PoolManager::Find() {
    if (!host::App::Exists()) return nullptr;
    auto* home = host::App::Get().FindService<PoolHome>();
    return home ? home->manager.Get() : nullptr;
}

void PoolManager::SetSources(SettingSource settings, TemplateLoader loader, AsyncTemplateLoader asyncLoader) {
    PoolHome& home = Home();
    // An empty settings source or loader keeps the current one, but the asynchronous loader is
    // replaced even by an empty one, which brings back the synchronous lookup.
    if (settings) home.settings = std::move(settings);
    if (loader) home.loader = std::move(loader);
    home.asyncLoader = std::move(asyncLoader);
}

void PoolManager::SetRecorder(std::unique_ptr<IPoolRecorder> recorder) {
    // The old recorder must leave the subject list before the assignment below destroys it. The
    // cast gives null for no recorder or one that does not listen, so passing null just removes
    // the current recorder.
    if (auto* old = dynamic_cast<ISubjectEvent*>(recorder_.get())) subjects_.UnsubscribeSubjects(*old);
    recorder_ = std::move(recorder);
    if (auto* listener = dynamic_cast<ISubjectEvent*>(recorder_.get()))
        subjects_.SubscribeSubjects(*listener);
}

void PoolManager::ApplyRecordMode() {
    if (Configuration::Instance().Get<bool>(kRecordSimpleModeKey, false))
        SetRecorder(std::make_unique<PoolSimpleRecorder>());
    else
        SetRecorder(std::make_unique<PoolRecorder>());
}

const PoolSetting& PoolManager::Setting() {
    static const PoolSetting kEmpty;
    // Read once and kept. A failed read leaves this empty, and callers get a shared empty setting
    // whose reference stays valid.
    if (!setting_) setting_ = Home().settings();
    if (!setting_) {
        // Tried again on the next access.
        Debugger::Assert(false, "The pool settings (QLPoolSetting) are missing from the packaged resources");
        return kEmpty;
    }
    return *setting_;
}

// Folds only the ASCII letters, so "RewardBubble" becomes "rewardbubble" while any other byte is
// compared as it stands.
std::string PoolManager::Key(std::string_view name) {
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return key;
}

// The pointer survives the adding of other pools, since map entries do not move, but not
// UnregisterPool or Clear.
PoolManager::PoolInfo* PoolManager::FindPool(std::string_view itemName) {
    auto it = pools_.find(Key(itemName));
    return it == pools_.end() ? nullptr : &it->second;
}

bool PoolManager::Contains(std::string_view itemName) const {
    return pools_.contains(Key(itemName));
}

PoolManager::PoolInfo& PoolManager::GetPool(std::string_view itemName) {
    if (auto* entry = FindPool(itemName)) return *entry;
    throw std::out_of_range("no pool for " + std::string(itemName));
}

// With the template path "ui" and the item "Toast" the loader is asked for "ui/Toast" and then for
// "Toast". An item already in the map costs no lookup, and a failed one is not remembered, so the
// next call searches again.
void PoolManager::CheckTemplate(std::string_view itemName) {
    if (FindPool(itemName)) return;
    PoolHome& home = Home();
    const std::string& folder = Setting().templatePath;
    std::optional<PoolTemplate> found;
    if (!folder.empty()) found = home.loader(folder + "/" + std::string(itemName));
    if (!found || !*found) found = home.loader(itemName);
    if (!found || !*found) {
        Debugger::Assert(false, std::string(itemName) + " is not located");
        return;
    }
    CheckTemplate(std::move(*found));
}

host::Task<> PoolManager::CheckTemplateAsync(std::string itemName) {
    // Checked before the wait only. Two overlapping calls may both load, and the insertion at the
    // end keeps the first result.
    if (FindPool(itemName)) co_return;
    const std::string& folder = Setting().templatePath;
    // Only one path is tried here, unlike the synchronous lookup.
    std::string path = folder.empty() ? itemName : folder + "/" + itemName;
    PoolHome& home = Home();
    std::optional<PoolTemplate> found;
    if (home.asyncLoader)
        found = co_await home.asyncLoader(path);
    else
        found = home.loader(path);
    if (!found || !*found) {
        Debugger::Assert(false, path + " is not located");
        co_return;
    }
    CheckTemplate(std::move(*found));
}

void PoolManager::CheckTemplate(PoolTemplate source) {
    // Keyed by the template's own name; an entry already there (two overlapping loads) stays.
    std::string key = Key(source.name);
    // The key is worked out first because the template's name is moved away here.
    pools_.try_emplace(std::move(key), PoolInfo{std::move(source), {}});
}

bool PoolManager::RegisterPool(std::string_view poolName, PoolTemplate mold) {
    if (FindPool(poolName)) {
        Debugger::Verbose(fmt::format("The object {} is Already registered.", poolName));
        return false;
    }
    if (!mold) {
        Debugger::Assert(false, "A registered template must not be null");
        return false;
    }
    // The entry is keyed by the pool name, and the template's own name goes into the node names
    // and messages. An unnamed template borrows the pool name.
    if (mold.name.empty()) mold.name = std::string(poolName);
    pools_.emplace(Key(poolName), PoolInfo{std::move(mold), {}});
    return true;
}

bool PoolManager::UnregisterPool(std::string_view poolName) {
    auto it = pools_.find(Key(poolName));
    if (it == pools_.end()) {
        Debugger::Verbose(fmt::format("The object {} is Already unregistered.", poolName));
        return false;
    }
    // Destroys the instances still in use as well and ends their leases. This has to come before
    // the erase, which drops the only list of them.
    ClearPooledObjects(it->second);
    pools_.erase(it);
    return true;
}

Recycler& PoolManager::EnsureRecycler(host::Node& node) {
    // A template that brings its own Recycler keeps it, along with its overrides of the release
    // and reset steps.
    if (auto* recycler = node.GetComponent<Recycler>()) return *recycler;
    return node.AddComponent<Recycler>();
}

void PoolManager::RepairName(Recycler& recycler) {
    // Only an object the pool has not named gets here with an empty name. Its node name is then
    // used without the clone marks: "Toast(Clone)(Clone)" gives "Toast".
    if (!recycler.itemName.empty()) return;
    std::string name = recycler.GetNode().name;
    constexpr std::string_view kClone = "(Clone)";
    for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone))
        name.erase(at, kClone.size());
    recycler.itemName = std::move(name);
}

host::Node* PoolManager::GetObject(PoolInfo& entry, std::string_view itemName) {
    // The first prepared instance in creation order wins. Handles of destroyed instances stay in
    // the list and are passed over.
    for (const auto& instance : entry.pooledObjects) {
        if (instance && instance->IsPrepared()) return &instance->GetNode();
    }
    host::Ref<host::Node> copy = entry.source.make();
    if (!copy) {
        Debugger::Error("The template of " + std::string(itemName) + " made nothing");
        return nullptr;
    }
    // The node is named after the template, while the recycler below takes the name the caller
    // asked for, in the caller's spelling.
    copy->name = entry.source.name + "(Clone)";
    Debugger::Log(LogLevel::Debug, "<color=orange>GetObject:Instantiate: {0}, {1}</color>", entry.source.name,
                  entry.pooledObjects.size());
    // A new instance goes to the root of the active scene; with no scene, under the manager.
    auto* scenes = host::SceneManager::Current();
    if (host::Scene* active = scenes ? scenes->ActiveScene() : nullptr)
        active->AddRoot(*copy);
    else
        GetNode().AddChild(copy);
    Recycler& recycler = EnsureRecycler(*copy);
    recycler.itemName = std::string(itemName);
    // The new instance is listed while still in the default prepared state; HandOut marks it
    // occupied.
    entry.pooledObjects.emplace_back(&recycler);
    const std::string name(itemName);
    NotifyAll([&](IPoolEvent& e) { e.OnInstantiate(name, InstantiateReason::GetItem); });
    // The raw pointer outlives the local reference because the node was attached to a scene or to
    // the manager above.
    return copy.Get();
}

host::Lease<Recycler> PoolManager::HandOut(std::string_view itemName, host::Node* parent) {
    PoolInfo* entry = FindPool(itemName);
    if (!entry) {
        Debugger::Assert(false, "Can't find item - " + std::string(itemName));
        return {};
    }
    host::Node* made = GetObject(*entry, itemName);
    if (!made) return {};
    host::Node& node = *made;
    // Moved to its parent before it is activated, so it does not become active in its old place.
    if (parent) node.SetParent(parent, true);
    Recycler& recycler = EnsureRecycler(node);
    recycler.ResetObject();
    recycler.state = RecycleState::Occupied;
    // The count must go up before the lease is taken, since a lease covers the current use. A
    // first hand-out makes it 1, the give-back makes it 2 and ends that lease, and the next
    // hand-out makes it 3.
    ++recycler.use_;
    host::Lease<Recycler> lease(&recycler);
    const std::string name(itemName);
    NotifyAll([&](IPoolEvent& e) { e.OnGetItem(name); });
    return lease;
}

host::Lease<Recycler> PoolManager::GetItem(std::string_view itemName, host::Node* parent) {
    CheckTemplate(itemName);
    return HandOut(itemName, parent);
}

host::Task<host::Lease<Recycler>> PoolManager::GetItemAsync(std::string itemName, host::Node* parent) {
    // The parent is held as a plain pointer during this wait, so the caller must keep it alive
    // until the task ends.
    co_await CheckTemplateAsync(itemName);
    co_return HandOut(itemName, parent);
}

std::vector<host::Node*> PoolManager::GetUsingItems(std::optional<std::string_view> itemName) {
    std::vector<host::Node*> found;
    auto collect = [&](const PoolInfo& entry) {
        for (const auto& instance : entry.pooledObjects) {
            // In use means not prepared, so an object given back but still waiting in the queue is
            // listed too, as is a prepared one that something else activated.
            if (instance && !instance->IsPrepared()) found.push_back(&instance->GetNode());
        }
    };
    if (!itemName) {
        for (const auto& [key, entry] : pools_)
            collect(entry);
    } else if (const PoolInfo* entry = FindPool(*itemName)) {
        collect(*entry);
    }
    return found;
}

void PoolManager::Abandon(Recycler& recycler) {
    // This state keeps the object from being handed out although it is inactive from here on.
    // LateUpdate changes it to prepared and moves the node.
    recycler.state = RecycleState::Abandoned;
    ++recycler.use_;  // the user's lease ends here
    prepareQueue_.emplace_back(&recycler);
    recycler.ReleaseObject();
    RepairName(recycler);
    // Copied, so the name stays valid whatever a listener does to the recycler.
    const std::string name = recycler.itemName;
    NotifyAll([&](IPoolEvent& e) { e.OnAbandon(name); });
}

void PoolManager::AbandonImmediate(Recycler& recycler) {
    recycler.state = RecycleState::Abandoned;
    ++recycler.use_;
    // Does at once what Abandon leaves to LateUpdate, without using the queue, so the object can
    // be handed out again before this call returns to its caller.
    recycler.GetNode().SetParent(&GetNode(), true);
    recycler.ReleaseObject();
    recycler.state = RecycleState::Prepared;
    RepairName(recycler);
    const std::string name = recycler.itemName;
    NotifyAll([&](IPoolEvent& e) { e.OnAbandon(name); });
}

void PoolManager::LateUpdate() {
    // Items given back during this step wait for the next one.
    std::vector<host::Handle<Recycler>> queue;
    // Swapping also lets the loop run over a list that a give-back cannot grow under it.
    queue.swap(prepareQueue_);
    for (const auto& recycler : queue) {
        // The handle is null when the object was destroyed while it waited, for instance by a
        // clear of the pool.
        if (!recycler) {
            Debugger::Warning("There is a null in prepareQueue ! Please check the life cycle of Pool !");
            continue;
        }
        recycler->state = RecycleState::Prepared;
        recycler->GetNode().SetParent(&GetNode(), true);
    }
}

void PoolManager::WarmUpPoolInfo(PoolInfo& entry, std::string_view itemName) {
    host::Ref<host::Node> copy = entry.source.make();
    if (!copy) {
        Debugger::Error("The template of " + std::string(itemName) + " made nothing");
        return;
    }
    copy->name = std::string(itemName);
    GetNode().AddChild(copy);
    Recycler& recycler = EnsureRecycler(*copy);
    // Deactivating is enough to make it available, as a new recycler starts out prepared; it does
    // not pass through the queue.
    recycler.ReleaseObject();
    recycler.itemName = std::string(itemName);
    entry.pooledObjects.emplace_back(&recycler);
    const std::string name(itemName);
    NotifyAll([&](IPoolEvent& e) { e.OnInstantiate(name, InstantiateReason::WarmUp); });
}

void PoolManager::WarmUpItem(std::string_view itemName, int count) {
    CheckTemplate(itemName);
    PoolInfo* entry = FindPool(itemName);
    if (!entry) {
        Debugger::Assert(false, "Can't find item - " + std::string(itemName));
        return;
    }
    // Tops the pool up to the count: with 2 listed and 5 wanted it makes 3, and with 5 or more it
    // makes none. Objects in use and handles of destroyed ones count as listed. The number is
    // fixed at the start, so a template that makes nothing cannot loop forever.
    for (int missing = count - static_cast<int>(entry->pooledObjects.size()); missing > 0; --missing)
        WarmUpPoolInfo(*entry, itemName);
}

host::Task<> PoolManager::WarmUpItemAsync(std::string itemName, int count) {
    co_await CheckTemplateAsync(itemName);
    // Looked up after the wait, because the entry may first appear, or be removed, during it.
    PoolInfo* entry = FindPool(itemName);
    if (!entry) {
        Debugger::Assert(false, "Can't find item - " + itemName);
        co_return;
    }
    for (int missing = count - static_cast<int>(entry->pooledObjects.size()); missing > 0; --missing)
        WarmUpPoolInfo(*entry, itemName);
}

host::Task<> PoolManager::WarmUpItemAsyncIndividually(std::string itemName) {
    co_await CheckTemplateAsync(itemName);
    PoolInfo* entry = FindPool(itemName);
    if (!entry) {
        Debugger::Assert(false, "Can't find item - " + itemName);
        co_return;
    }
    WarmUpPoolInfo(*entry, itemName);
}

host::Task<> PoolManager::WarmUpByRecordAsync(std::vector<WarmUpInfo> infos,
                                              std::function<void(int, int)> progress) {
    constexpr double kSliceSeconds = 0.034;
    int total = 0;
    // Negative counts add nothing, matching the loop below that skips them: counts of 3, -1 and 2
    // give a total of 5, reported from (0, 5) up to (5, 5).
    for (const auto& info : infos)
        total += std::max(info.count, 0);
    int done = 0;
    if (progress) progress(0, total);
    double sliceStart = host::Clock::MonotonicSeconds();
    for (const auto& info : infos) {
        for (int i = 0; i < info.count; ++i) {
            co_await WarmUpItemAsyncIndividually(info.itemName);
            // Counts attempts, so progress reaches the total even when a template is missing or
            // makes nothing.
            ++done;
            if (progress) progress(done, total);
            // The time is checked after each instance, so every slice makes at least one. At 10 ms
            // each, the fourth brings the slice to 40 ms and yields. The start is taken again
            // after the wait, so the time between frames is not counted as work.
            if (host::Clock::MonotonicSeconds() - sliceStart >= kSliceSeconds) {
                co_await host::NextFrame();
                sliceStart = host::Clock::MonotonicSeconds();
            }
        }
    }
}

int PoolManager::GetPreparedItemCount(std::string_view itemName) {
    PoolInfo* entry = FindPool(itemName);
    if (!entry) {
        Debugger::Assert(false);
        return 0;
    }
    // Leaves out objects in use, those waiting in the queue and destroyed ones.
    return static_cast<int>(std::count_if(entry->pooledObjects.begin(), entry->pooledObjects.end(),
                                          [](const auto& r) { return r && r->IsPrepared(); }));
}

void PoolManager::ClearPooledObjects(PoolInfo& entry) {
    for (const auto& instance : entry.pooledObjects) {
        if (instance) {
            // Must come before the destruction, while the recycler can still be reached.
            ++instance->use_;  // a lease of a destroyed instance is over too
            instance->GetNode().Destroy();
        } else
            Debugger::Verbose("Object is already destroyed: " + entry.source.name);
    }
    entry.pooledObjects.clear();
}

void PoolManager::ClearPool() {
    // The entries and their templates stay, so the next request makes new instances without a
    // lookup.
    for (auto& [key, entry] : pools_)
        ClearPooledObjects(entry);
    NotifyAll([](IPoolEvent& e) { e.OnClearPool(); });
}

void PoolManager::Clear() {
    // Listeners hear of the clearing while the emptied entries still exist. Dropping them then
    // forgets the templates: the loader can find its own again, but those registered in code or
    // taken from the settings must be added anew.
    ClearPool();
    pools_.clear();
}

bool Pool::IsOccupied(const host::Node& node) {
    const auto* recycler = node.GetComponent<Recycler>();
    if (!recycler) {
        Debugger::Assert(false, "This object cannot be managed by the pool: " + node.name);
        return false;
    }
    // False as soon as the object is given back, even while it waits in the queue.
    return recycler->state == RecycleState::Occupied;
}

void Pool::RegisterPrefabPool(const std::string& itemName, const std::string& prefab,
                              const std::string& logCategory) {
    // Makes a repeated registration silent and keeps the first prefab. The prefab is not looked at
    // here, so a bad path shows only when a copy is made.
    if (Contains(itemName)) return;
    RegisterPool(itemName,
                 PoolTemplate{itemName, [prefab, logCategory]() -> host::Ref<host::Node> {
                                  std::vector<host::prefab::PrefabError> errors;
                                  auto node =
                                      host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
                                          prefab, nullptr, &errors);
                                  for (const auto& error : errors)
                                      host::LogError(logCategory, "{}", error.ToString());
                                  return node;
                              }});
}

void Pool::Abandon(host::Node& node) {
    auto* recycler = node.GetComponent<Recycler>();
    if (!recycler) {
        Debugger::Assert(false, node.name + " is not 'QLRecycler' item");
        return;
    }
    PoolManager::Instance().Abandon(*recycler);
}

void Pool::AbandonImmediate(host::Node& node) {
    auto* recycler = node.GetComponent<Recycler>();
    if (!recycler) {
        Debugger::Assert(false, node.name + " is not 'QLRecycler' item");
        return;
    }
    PoolManager::Instance().AbandonImmediate(*recycler);
}

Pool::ClearFlag Pool::GetClearFlag() {
    return Home().clearFlag;
}
void Pool::SetClearFlag(ClearFlag flag) {
    Home().clearFlag = flag;
}

void Pool::Clear(bool force) {
    // Returns before touching Instance, so a blocked clear does not create a manager.
    if (GetClearFlag() == ClearFlag::DontClear && !force) return;
    PoolManager::Instance().Clear();
}

void Pool::ClearPool(bool force) {
    if (GetClearFlag() == ClearFlag::DontClear && !force) return;
    PoolManager::Instance().ClearPool();
}

}  // namespace foundation
