#pragma once
// Whether the player should be asked to update the game, and how urgently. One check compares
// the installed version with the version the store offers and with the update suggestions that
// the backend publishes for this app: a suggestion counts when it is newer than what is
// installed and not newer than what the store has; the most urgent, then the newest, is chosen.
//
//   StoreUpdateChecker::Instance().SetGetters(storeGetter, suggestionsGetter, popupHandler);
//   tasks.Start(StoreUpdateChecker::Instance().InitializeAsync());
//   if (co_await StoreUpdateChecker::Instance().IsNeedUpdateAsync(5)) ...
//
// Until a check has completed it counts as in progress and nothing is needed. A check that
// fails (a version that does not read, a getter that throws) stays in progress. The getters
// answer their defaults on their own failures, so a slow or absent service still completes the
// check, as a rule with nothing to suggest.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utility/versions.h"
#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace platform {

enum class UpdatePriority {
    NearlyNoNeed = 0,
    Minor = 1,
    Flexible = 2,
    Recommended = 3,
    StronglyRecommended = 4,
    MustImmediately = 5,
};

// One entry of the backend's suggestions.
struct VersionSuggestion {
    std::string version;  // its first "n.n.n" is the semantic version
    std::int32_t versionCode = 0;
    int priority = 0;
    std::string message;  // the text of the update popup

    template <class V>
    void Fields(V& v) {
        v("version", version);
        v("versionCode", versionCode);
        v("priority", priority);
        v("message", message);
    }

    // Throws std::invalid_argument when the version text holds no "n.n.n".
    foundation::NorvVersion TargetVersion() const { return {version, versionCode}; }
    // 0 to 6: a 6 stays above MustImmediately.
    int GetUpdatePriority() const;
    // "(1.2.3, 123, Recommended, message)"; a priority without a name as its number.
    std::string ToString() const;
};

// The name of a priority, or its number when it has none.
std::string UpdatePriorityName(int priority);

class IStoreVersionGetter : public host::Counted {
  public:
    virtual host::Task<foundation::NorvVersion> Get(host::CancellationToken token) = 0;
};

class IVersionSuggestionsGetter : public host::Counted {
  public:
    virtual host::Task<std::vector<VersionSuggestion>> Get(host::CancellationToken token) = 0;
};

// How the store itself offers an update, where it has a way.
class ISystemUpdatePopupHandler : public host::Counted {
  public:
    virtual bool IsAvailable() = 0;
    virtual host::Task<> Show() = 0;
};

// The installed version: the application's version text with its bundle version code.
class LocalVersionGetter : public host::Counted {
  public:
    virtual host::Task<foundation::NorvVersion> Get(host::CancellationToken token);
};

class StoreUpdateChecker : public host::Counted {
  public:
    static constexpr float DefaultTimeoutSeconds = 3.0f;
    static constexpr const char* TimeoutConfigKey = "StoreupdateTimeoutSeconds";
    // The application version at which a forced update was last suggested.
    static constexpr const char* LastVersionKey = "storeupdate_lastversion";

    StoreUpdateChecker();
    ~StoreUpdateChecker() override;
    static StoreUpdateChecker& Instance();

    void SetStoreVersionGetter(host::Ref<IStoreVersionGetter> getter) {
        storeVersionGetter_ = std::move(getter);
    }
    void SetVersionSuggestionsGetter(host::Ref<IVersionSuggestionsGetter> getter) {
        versionSuggestionsGetter_ = std::move(getter);
    }
    void SetSystemUpdatePopupHandler(host::Ref<ISystemUpdatePopupHandler> handler) {
        systemUpdatePopupHandler_ = std::move(handler);
    }
    void SetLocalVersionGetter(host::Ref<LocalVersionGetter> getter) {
        localVersionGetter_ = std::move(getter);
    }

    // One check. Without a store or suggestions getter it ends at once with nothing chosen.
    host::Task<> InitializeAsync();
    // InitializeAsync as the checker's own routine, which outlives the scene that starts it.
    void Start();
    // Ends the checker's own routines (a check, an update popup): they hold the checker, so the
    // app's end closes them or the checker would never be freed.
    void CloseTasks() noexcept { tasks_.Close(); }

    bool IsProgressing() const noexcept { return isProgressing_; }
    bool IsDisabled() const noexcept { return disabled_; }
    // A check has completed, chose a suggestion, and the prompt is not switched off.
    bool IsNeedUpdate() const;
    // Waits for the check to complete, at most `timeOutSeconds`, then answers as IsNeedUpdate.
    host::Task<bool> IsNeedUpdateAsync(float timeOutSeconds = 5);
    // False once the prompt is off; otherwise switches it off and answers as it stood.
    bool IsNeedUpdateOnce();
    void DisableStoreUpdate() noexcept { disabled_ = true; }
    const std::optional<VersionSuggestion>& GetVersionSuggestion() const noexcept { return suggestion_; }
    // Called when the check completes, or at once when it has.
    void AddCallback(std::function<void(const std::optional<VersionSuggestion>&)> onCheckCompleted);
    bool IsAvailableSystemUpdatePopup();
    void ShowSystemUpdatePopup();

    // The suggestion a check with these versions chooses; `ignoreStore` drops the store's bound
    // (developer cheat mode). Throws what the version comparisons throw.
    static std::optional<VersionSuggestion> Choose(const foundation::NorvVersion& local,
                                                   const foundation::NorvVersion& store,
                                                   const std::vector<VersionSuggestion>& suggestions,
                                                   bool ignoreStore);

    host::Signal<const std::optional<VersionSuggestion>&> onCheckCompleted;

  private:
    host::Task<> RunCheck();
    void AfterCheck();

    bool isProgressing_ = true;
    bool disabled_ = false;
    std::optional<VersionSuggestion> suggestion_;
    host::Ref<IStoreVersionGetter> storeVersionGetter_;
    host::Ref<IVersionSuggestionsGetter> versionSuggestionsGetter_;
    host::Ref<ISystemUpdatePopupHandler> systemUpdatePopupHandler_;
    host::Ref<LocalVersionGetter> localVersionGetter_;
    std::vector<host::Subscription> callbacks_;
    host::TaskScope tasks_{"StoreUpdateChecker"};
};

}  // namespace platform
