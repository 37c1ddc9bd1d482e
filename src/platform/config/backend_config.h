#pragma once
// Where the game's own backend services answer, per deployment environment, from the packaged
// JSON object "zalb.configuration": the target environment and, per environment, one section per
// service. The resource holds no host: a section's address is a path on the services' base
// address, which the app sets at start-up (foundation::ServiceEndpoints).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/signal.h"

namespace platform {

enum class Environment { Staging = 0, Production = 1, Development = 2 };

struct EnvironmentsString {
    // "staging", "production", "dev"; empty outside the three.
    static std::string From(Environment env);
    // The exact text of an environment; anything else, or none, is Staging.
    static Environment ToEnv(const std::optional<std::string>& envString);
};

// The services' section keys.
namespace ConfigKey {
inline constexpr std::string_view Orlim = "orlim";
inline constexpr std::string_view Plessary = "plessary";
inline constexpr std::string_view Wendrow = "wendrow";
inline constexpr std::string_view Quorrel = "quorrel";
inline constexpr std::string_view Band = "band";
inline constexpr std::string_view BandChest = "bandchest";
inline constexpr std::string_view BandBattle = "bandbattle";
inline constexpr std::string_view Varda = "varda";
inline constexpr std::string_view LevelPatch = "levelpatch";
inline constexpr std::string_view CommonDB = "commondb";
inline constexpr std::string_view Tibbet = "tibbet";
inline constexpr std::string_view RemoteConfig = "remoteconfig";
inline constexpr std::string_view SignIn = "signin";
inline constexpr std::string_view Realtime = "realtime";
inline constexpr std::string_view HouseAds = "houseads";
inline constexpr std::string_view Control = "control";
inline constexpr std::string_view CloudSdk = "cloudsdk";
inline constexpr std::string_view Crash = "crash";
inline constexpr std::string_view HelpDesk = "helpdesk";
inline constexpr std::string_view Storage = "storage";
}  // namespace ConfigKey

// Account sign-in and social linking.
struct OrlimConfig {
    static constexpr std::string_view kKey = ConfigKey::Orlim;
    std::string loginUrl;
    std::string socialUrl;
    int timeOutSec = 15;
    template <class V>
    void Fields(V& v) {
        v("loginUrl", loginUrl);
        v("socialUrl", socialUrl);
        v("timeOutSec", timeOutSec);
    }
};
// Cloud save.
struct PlessaryConfig {
    static constexpr std::string_view kKey = ConfigKey::Plessary;
    std::string url;
    int timeOutSec = 15;
    bool useAnonymousSync = false;
    template <class V>
    void Fields(V& v) {
        v("url", url);
        v("timeOutSec", timeOutSec);
        v("useAnonymousSync", useAnonymousSync);
    }
};
// A service section of an address and a time-out alone.
template <const std::string_view& Key>
struct UrlConfig {
    static constexpr std::string_view kKey = Key;
    std::string url;
    int timeOutSec = 15;
    template <class V>
    void Fields(V& v) {
        v("url", url);
        v("timeOutSec", timeOutSec);
    }
};
using WendrowConfig = UrlConfig<ConfigKey::Wendrow>;    // server gifts
using QuorrelConfig = UrlConfig<ConfigKey::Quorrel>;    // leaderboard
using CommonDBConfig = UrlConfig<ConfigKey::CommonDB>;  // shared key-value store
using TibbetConfig = UrlConfig<ConfigKey::Tibbet>;      // player profile statistics
using SignInConfig = UrlConfig<ConfigKey::SignIn>;      // the social providers' sign-in
using RealtimeConfig = UrlConfig<ConfigKey::Realtime>;  // the realtime database
using HouseAdsConfig = UrlConfig<ConfigKey::HouseAds>;  // the house-ad network
using ControlConfig = UrlConfig<ConfigKey::Control>;    // the control center (operator messages)
using CrashConfig = UrlConfig<ConfigKey::Crash>;        // crash reports
using HelpDeskConfig = UrlConfig<ConfigKey::HelpDesk>;  // the help desk
using StorageConfig = UrlConfig<ConfigKey::Storage>;    // content bundles and their catalogue
// The cloud SDK's start-up check and push token registry, and its push messages.
struct CloudSdkConfig {
    static constexpr std::string_view kKey = ConfigKey::CloudSdk;
    std::string url;
    std::string pushUrl;
    int timeOutSec = 15;
    template <class V>
    void Fields(V& v) {
        v("url", url);
        v("pushUrl", pushUrl);
        v("timeOutSec", timeOutSec);
    }
};
// Teams and chat.
struct BandConfig {
    static constexpr std::string_view kKey = ConfigKey::Band;
    std::string bandUrl;
    std::string chatUrl;
    int timeOutSec = 3;
    template <class V>
    void Fields(V& v) {
        v("bandUrl", bandUrl);
        v("chatUrl", chatUrl);
        v("timeOutSec", timeOutSec);
    }
};
// Competitive events.
struct VardaConfig {
    static constexpr std::string_view kKey = ConfigKey::Varda;
    std::string url;
    int timeOutSec = 15;
    bool usePreInit = false;
    template <class V>
    void Fields(V& v) {
        v("url", url);
        v("timeOutSec", timeOutSec);
        v("usePreInit", usePreInit);
    }
};

class Config {
  public:
    std::optional<std::string> TargetEnv;
    std::map<std::string, host::json::Value> configs;

    // The section `key` of environment `env`, or none (logged) when it is absent or does not read
    // as a T.
    template <class T>
    std::optional<T> GetConfig(Environment env, std::string_view key) const {
        const auto e = EnvironmentsString::From(env);
        const auto* section = FindSection(e, key);
        if (!section) return std::nullopt;
        try {
            T record{};
            foundation::FromJsonValue(*section, record);
            return record;
        } catch (const std::exception& error) {
            foundation::Debugger::Assert(
                false, fmt::format("fail load config // env : {}, key : {}\n{}", e, key, error.what()));
            return std::nullopt;
        }
    }
    // The service keys of environment `env`, or none (logged) without that environment.
    std::optional<std::vector<std::string>> GetConfigKeys(Environment env) const;

  private:
    const host::json::Value* FindEnvironment(const std::string& e) const;
    const host::json::Value* FindSection(const std::string& e, std::string_view key) const;
};

class ConfigManager {
  public:
    static constexpr std::string_view kResourceName = "data/zalb.configuration";

    static ConfigManager& Instance();

    // The environment the resource names; Staging when it cannot be loaded.
    Environment TargetEnvironment();
    // Tells every service to read its section of `env`; what the resource names stays the target.
    void SetTargetEnvironment(Environment env) { OnChangeTargetEnvironment.Emit(env); }
    std::optional<std::vector<std::string>> TargetServices();

    template <class T>
    std::optional<T> GetConfig(std::string_view key) {
        return GetConfig<T>(TargetEnvironment(), key);
    }
    template <class T>
    std::optional<T> GetConfig(Environment env, std::string_view key) {
        const auto* config = Loaded();
        if (!config) return std::nullopt;
        return config->GetConfig<T>(env, key);
    }

    host::Signal<Environment> OnChangeTargetEnvironment;

    // Replaces the packaged text, for tests and tools; read on next use.
    void SetText(std::optional<std::string> text);
    // A service address: a path is taken on the app's services base address, an absolute
    // address as it stands, an empty one stays empty.
    static std::string ResolveUrl(const std::string& url);

  private:
    // The loaded configuration; a failed load is tried again on the next use.
    const Config* Loaded();

    std::optional<Config> config_;
    std::optional<std::optional<std::string>> text_;
};

// A service's section of the target environment, read on first use and again whenever the target
// environment is changed. Without a section the service has no record and uses T's defaults.
template <class T>
class ServiceConfig {
  public:
    ServiceConfig() {
        reload_ = ConfigManager::Instance().OnChangeTargetEnvironment.Connect([this](Environment env) {
            record_ = ConfigManager::Instance().GetConfig<T>(env, T::kKey);
            loaded_ = true;
        });
    }
    static ServiceConfig& Instance() { return host::App::Get().Service<ServiceConfig>(); }

    const T* Record() {
        if (!loaded_) {
            record_ = ConfigManager::Instance().GetConfig<T>(T::kKey);
            loaded_ = true;
        }
        return record_ ? &*record_ : nullptr;
    }
    int TimeOutSec() {
        const auto* record = Record();
        return record ? record->timeOutSec : T{}.timeOutSec;
    }

  private:
    std::optional<T> record_;
    bool loaded_ = false;
    host::Subscription reload_;
};

}  // namespace platform
