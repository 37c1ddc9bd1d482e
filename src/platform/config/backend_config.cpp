/*
 * Turns the packaged JSON text into a cached configuration and answers lookups in it by
 * environment and section. Public calls go through `Loaded()`, which parses on first use;
 * environment names then pass through `EnvironmentsString` to index the `configs` map. The
 * pointers handed back point into the cached object, so they last only until `SetText` drops it.
 */
#include "platform/config/backend_config.h"

#include "foundation/time/server_time.h"
#include "host/core/resources.h"

namespace platform {

using foundation::Debugger;

namespace {
// The position is the enum's numeric value, so the order must follow `Environment`: "dev" at 2 is
// Development.
constexpr std::string_view kEnvironments[] = {"staging", "production", "dev"};
}

std::string EnvironmentsString::From(Environment env) {
    const auto index = static_cast<int>(env);
    return index >= 0 && index < 3 ? std::string(kEnvironments[index]) : std::string();
}

Environment EnvironmentsString::ToEnv(const std::optional<std::string>& envString) {
    if (envString) {
        for (int i = 0; i < 3; ++i) {
            if (*envString == kEnvironments[i]) return static_cast<Environment>(i);
        }
    }
    return Environment::Staging;
}

const host::json::Value* Config::FindEnvironment(const std::string& e) const {
    const auto it = configs.find(e);
    if (it == configs.end()) {
        Debugger::Error(fmt::format("------- not contains env key : {}", e));
        return nullptr;
    }
    return &it->second;
}

// An unknown environment or one that is not an object raises an assertion, while an absent section
// gets only a verbose line; all three answer null.
const host::json::Value* Config::FindSection(const std::string& e, std::string_view key) const {
    const auto* environment = FindEnvironment(e);
    if (!environment) {
        Debugger::Assert(false, fmt::format("------- envConfig is null {}", e));
        return nullptr;
    }
    if (!environment->IsObject()) {
        Debugger::Assert(false, fmt::format("fail load config // env : {}, key : {}\nnot an object", e, key));
        return nullptr;
    }
    const auto* section = environment->Find(key);
    if (!section) Debugger::Verbose(fmt::format("------- not contains config key : {}", key));
    return section;
}

// An environment without sections gives an empty list; `nullopt` means the environment is unknown
// or not an object.
std::optional<std::vector<std::string>> Config::GetConfigKeys(Environment env) const {
    const auto e = EnvironmentsString::From(env);
    const auto* environment = FindEnvironment(e);
    if (!environment) {
        Debugger::Error(fmt::format("------- envConfig is null {}", e));
        return std::nullopt;
    }
    if (!environment->IsObject()) {
        Debugger::Error(fmt::format("fail load config // env : {}", e));
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const auto& member : environment->Members())
        keys.push_back(member.key);
    return keys;
}

ConfigManager& ConfigManager::Instance() {
    return host::App::Get().Service<ConfigManager>();
}

// Passing `nullopt` still fills the outer optional, so the next load finds no text instead of
// going back to the packaged resource.
void ConfigManager::SetText(std::optional<std::string> text) {
    text_ = std::move(text);
    config_.reset();
}

const Config* ConfigManager::Loaded() {
    if (config_) return &*config_;
    auto text = text_ ? *text_ : host::App::Get().Service<host::Resources>().LoadText(kResourceName);
    if (!text) Debugger::Error(fmt::format("zalb.configuration not found - {}", kResourceName));
    try {
        // Thrown into the handler below so that absent text ends like malformed text, with null
        // and nothing cached.
        if (!text) throw foundation::JsonError("no text");
        const auto json = foundation::ParseJson(*text);
        if (!json.IsObject()) throw foundation::JsonError("not an object");
        Config config;
        if (const auto* target = json.Find("TargetEnv")) foundation::FromJsonValue(*target, config.TargetEnv);
        if (const auto* configs = json.Find("configs")) foundation::FromJsonValue(*configs, config.configs);
        // Cached only after both members have been read, so a conversion that throws halfway
        // leaves `config_` empty.
        config_ = std::move(config);
        return &*config_;
    } catch (const foundation::JsonError&) {
        Debugger::Error("load zalb.configuration fail");
        return nullptr;
    }
}

Environment ConfigManager::TargetEnvironment() {
    const auto* config = Loaded();
    return config ? EnvironmentsString::ToEnv(config->TargetEnv) : Environment::Staging;
}

std::optional<std::vector<std::string>> ConfigManager::TargetServices() {
    const auto* config = Loaded();
    if (!config) return std::nullopt;
    return config->GetConfigKeys(EnvironmentsString::ToEnv(config->TargetEnv));
}

std::string ConfigManager::ResolveUrl(const std::string& url) {
    // The empty check must come first, as `front()` on an empty string is undefined. The base is
    // joined without adding a slash: "/save" becomes the base followed by "/save".
    if (url.empty() || url.front() != '/') return url;
    return foundation::ServiceEndpoints::Instance().apiBaseUrl + url;
}

}  // namespace platform
