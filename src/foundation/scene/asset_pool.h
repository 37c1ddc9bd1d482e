#pragma once
// The asset pool: scene objects made from named templates ("items") are handed out and taken back
// for reuse instead of being destroyed. Effects, cells, toasts and popups come from here.
//
//   host::Lease<Recycler> bubble = Pool::GetItem("RewardBubble", &parentNode);
//   ...
//   Pool::Abandon(bubble->GetNode());   // the lease turns false; reusable from the next frame on
//
// Names are compared without regard to letter case. Every object handed out carries a Recycler
// that records its state; a user holds a Lease<Recycler>, which dies when the object goes back.
// An object given back with Abandon waits in a queue that the manager empties once per frame,
// after the frame's updates, so it is never handed out again in the call chain that gave it back;
// AbandonImmediate makes it reusable at once.
//
// The manager is one component on a node kept across scene loads, made on first use. Pool
// activity is announced on its SubjectManager (IPoolEvent); the usage recorders listen there.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/subjects.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace foundation {

enum class RecycleState { Abandoned = 0, Prepared = 1, Occupied = 2 };

class PoolManager;

class Recycler : public host::Component {
  public:
    RecycleState state = RecycleState::Prepared;
    std::string itemName;  // empty until the pool names it

    // Not active in itself: free to be handed out.
    virtual bool IsRecyclable() const { return !GetNode().IsActiveSelf(); }
    // Named apart from Counted::Release, which Ref calls to drop a count.
    virtual void ReleaseObject() { GetNode().SetActive(false); }
    virtual void ResetObject() { GetNode().SetActive(true); }
    bool IsPrepared() const { return state == RecycleState::Prepared && IsRecyclable(); }

    // One use lasts from a hand-out to the give-back; leases are taken of the current use.
    std::uint64_t CurrentUse() const noexcept { return use_; }

  private:
    friend class PoolManager;
    std::uint64_t use_ = 0;
};

// How a pool makes its objects: a name and a factory of fresh node trees.
struct PoolTemplate {
    std::string name;
    std::function<host::Ref<host::Node>()> make;
    explicit operator bool() const noexcept { return static_cast<bool>(make); }
};

enum class InstantiateReason { GetItem = 0, WarmUp = 1 };

class IPoolEvent : public virtual ISubjectEvent {
  public:
    virtual void OnInstantiate(const std::string& itemName, InstantiateReason reason) = 0;
    virtual void OnGetItem(const std::string& itemName) = 0;
    virtual void OnAbandon(const std::string& itemName) = 0;
    virtual void OnClearPool() = 0;
};

class IPoolRecorder {
  public:
    virtual ~IPoolRecorder() = default;
    virtual void WriteProfile() = 0;
};

struct WarmUpInfo {
    std::string itemName;
    int count = 0;
    bool operator==(const WarmUpInfo&) const = default;
};

// The pool's settings, read from the packaged JSON "QLPoolSetting": { "templatePath": "...",
// "warmUpInfos": [{"itemName": "...", "count": n}] }. Templates made in code are added by whoever
// installs the settings.
struct PoolSetting {
    static constexpr std::string_view kAssetName = "QLPoolSetting";
    std::vector<PoolTemplate> templates;
    std::string templatePath;  // a folder searched before the bare item name
    std::vector<WarmUpInfo> warmUpInfos;
};

class PoolManager : public host::Component {
  public:
    static constexpr std::string_view kRecordModeToDeviceKey = "QLPoolRecordModeToDevice";
    static constexpr std::string_view kRecordSimpleModeKey = "QLPoolRecordSimpleMode";
    static constexpr std::string_view kRecordModeKey = "QLPoolRecordMode";

    struct PoolInfo {
        PoolTemplate source;
        // Every instance made for the item, in creation order, whatever its state.
        std::vector<host::Handle<Recycler>> pooledObjects;
    };

    // Where templates come from by path; answers nothing when there is none. The default finds
    // the prefab of that path in the content's prefab folder. The asynchronous one runs the
    // synchronous one unless replaced.
    using TemplateLoader = std::function<std::optional<PoolTemplate>(std::string_view path)>;
    using AsyncTemplateLoader = std::function<host::Task<std::optional<PoolTemplate>>(std::string path)>;
    using SettingSource = std::function<std::optional<PoolSetting>()>;

    PoolManager();
    ~PoolManager() override;

    // The manager of the running app, made with its node on first use.
    static PoolManager& Instance();
    static PoolManager* Find();

    // Replaces how settings and templates are found; call before the manager's first use
    // (they are read on first use).
    static void SetSources(SettingSource settings, TemplateLoader loader,
                           AsyncTemplateLoader asyncLoader = {});

    SubjectManager& Subjects() noexcept { return subjects_; }
    IPoolRecorder* Recorder() const noexcept { return recorder_.get(); }
    void SetRecorder(std::unique_ptr<IPoolRecorder> recorder);
    const PoolSetting& Setting();
    void ApplyRecordMode();

    bool Contains(std::string_view itemName) const;
    bool RegisterPool(std::string_view poolName, PoolTemplate mold);
    bool UnregisterPool(std::string_view poolName);
    void CheckTemplate(std::string_view itemName);
    host::Task<> CheckTemplateAsync(std::string itemName);
    void CheckTemplate(PoolTemplate source);
    // The entry; throws std::out_of_range when absent.
    PoolInfo& GetPool(std::string_view itemName);

    // Null lease, with an assertion "Can't find item - <name>", when the item has no template.
    host::Lease<Recycler> GetItem(std::string_view itemName, host::Node* parent = nullptr);
    host::Task<host::Lease<Recycler>> GetItemAsync(std::string itemName, host::Node* parent = nullptr);
    std::vector<host::Node*> GetUsingItems(std::optional<std::string_view> itemName = std::nullopt);
    void Abandon(Recycler& recycler);
    void AbandonImmediate(Recycler& recycler);

    void WarmUpItem(std::string_view itemName, int count);
    host::Task<> WarmUpItemAsync(std::string itemName, int count);
    host::Task<> WarmUpItemAsyncIndividually(std::string itemName);
    // Makes `count` new instances per entry whatever the pool holds, reporting (done, total), and
    // gives the frame back whenever 34 ms of work have passed.
    host::Task<> WarmUpByRecordAsync(std::vector<WarmUpInfo> infos,
                                     std::function<void(int, int)> progress = {});
    int GetPreparedItemCount(std::string_view itemName);

    void ClearPool();
    void Clear();
    std::size_t QueuedCount() const noexcept { return prepareQueue_.size(); }

  protected:
    void LateUpdate() override;  // the recycle step

  private:
    static std::string Key(std::string_view name);
    PoolInfo* FindPool(std::string_view itemName);
    host::Node* GetObject(PoolInfo& entry, std::string_view itemName);  // null when the template fails
    host::Lease<Recycler> HandOut(std::string_view itemName, host::Node* parent);
    void WarmUpPoolInfo(PoolInfo& entry, std::string_view itemName);
    void ClearPooledObjects(PoolInfo& entry);
    static Recycler& EnsureRecycler(host::Node& node);
    static void RepairName(Recycler& recycler);
    template <class F>
    void NotifyAll(F&& notify) {
        subjects_.Notify<IPoolEvent>(notify);
    }

    SubjectManager subjects_;
    std::unique_ptr<IPoolRecorder> recorder_;
    std::optional<PoolSetting> setting_;
    std::map<std::string, PoolInfo> pools_;  // by lower-cased name
    std::vector<host::Handle<Recycler>> prepareQueue_;
};

// The static face of the pool: every call goes to PoolManager::Instance().
class Pool {
  public:
    enum class ClearFlag { None = 0, DontClear = 1 };
    // None for each app run; nothing in the game sets it. With DontClear, Clear and ClearPool do
    // nothing unless forced.
    static ClearFlag GetClearFlag();
    static void SetClearFlag(ClearFlag flag);

    static bool Contains(std::string_view itemName) { return PoolManager::Instance().Contains(itemName); }
    static void WarmUpItem(std::string_view itemName, int count) {
        PoolManager::Instance().WarmUpItem(itemName, count);
    }
    static bool RegisterPool(std::string_view itemName, PoolTemplate mold) {
        return PoolManager::Instance().RegisterPool(itemName, std::move(mold));
    }
    // Registers `itemName`, unless it is known already, as copies of the prefab at `prefab`; the
    // prefab's errors are logged under `logCategory` each time a copy is made.
    static void RegisterPrefabPool(const std::string& itemName, const std::string& prefab,
                                   const std::string& logCategory);
    static bool UnregisterPool(std::string_view itemName) {
        return PoolManager::Instance().UnregisterPool(itemName);
    }
    static host::Lease<Recycler> GetItem(std::string_view itemName, host::Node* parent = nullptr) {
        return PoolManager::Instance().GetItem(itemName, parent);
    }
    // The object's T component, null when there is no object or no T on it (the object stays out).
    template <class T>
    static T* GetItem(std::string_view itemName, host::Node* parent = nullptr) {
        host::Lease<Recycler> item = GetItem(itemName, parent);
        return item ? item->GetNode().GetComponent<T>() : nullptr;
    }
    static host::Task<host::Lease<Recycler>> GetItemAsync(std::string itemName,
                                                          host::Node* parent = nullptr) {
        return PoolManager::Instance().GetItemAsync(std::move(itemName), parent);
    }
    static std::vector<host::Node*> GetUsingItems(std::optional<std::string_view> itemName = std::nullopt) {
        return PoolManager::Instance().GetUsingItems(itemName);
    }
    template <class T>
    static std::vector<host::Node*> GetUsingItems(std::optional<std::string_view> itemName = std::nullopt) {
        std::vector<host::Node*> found;
        for (host::Node* node : GetUsingItems(itemName)) {
            if (node->GetComponent<T>()) found.push_back(node);
        }
        return found;
    }
    static bool IsOccupied(const host::Node& node);
    static void Abandon(host::Node& node);
    static void AbandonImmediate(host::Node& node);
    static void Clear(bool force = false);
    static void ClearPool(bool force = false);
    static IPoolRecorder* GetRecorder() { return PoolManager::Instance().Recorder(); }
    static int GetPreparedItemCount(std::string_view itemName) {
        return PoolManager::Instance().GetPreparedItemCount(itemName);
    }
    static std::vector<WarmUpInfo> GetWarmUpInfosFromSetting() {
        return PoolManager::Instance().Setting().warmUpInfos;
    }
    // Authoring tools keep the list; at run time this only makes sure the manager exists.
    static void SetWarmUpInfosEditorOnly(const std::vector<WarmUpInfo>&) { PoolManager::Instance(); }
    static host::Task<> WarmUpByRecordAsync(std::vector<WarmUpInfo> infos,
                                            std::function<void(int, int)> progress = {}) {
        return PoolManager::Instance().WarmUpByRecordAsync(std::move(infos), std::move(progress));
    }
};

}  // namespace foundation
