/*
 * Turns JSON text into tuning records and keeps one record per name. GetCurrentConfiguration
 * answers from its cache and on a miss calls Load, which fetches the text and hands it to
 * FromJson; there Apply writes each known member over a new record through the Read helpers. A
 * helper that meets a wrong kind of value returns false, and that false travels up until FromJson
 * drops the half-filled record. Load then falls back to the default record, as it does for absent
 * or malformed text.
 */
#include "kestrova/model/config/configuration.h"

#include <limits>

#include "host/core/json.h"
#include "host/core/log.h"

namespace kestrova {

namespace {

namespace json = host::json;

// Mapping of one member: false when the value has the wrong kind. A null leaves the member.
bool ReadInt(const json::Value& value, std::int32_t& out) {
    if (value.IsNull()) return true;
    if (!value.IsNumber()) return false;
    const double number = value.AsDouble();
    // A fraction is refused rather than cut off: 8.0 equals its whole part and passes, while 8.5
    // becomes 8, differs and fails.
    if (value.IsDouble() && number != static_cast<double>(static_cast<std::int64_t>(number))) return false;
    const std::int64_t whole = value.IsInteger() ? value.AsInt() : static_cast<std::int64_t>(number);
    // Checked while still 64 bits wide, so 2147483648 is refused instead of wrapping to a negative
    // number in the cast below.
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(whole);
    return true;
}

bool ReadBool(const json::Value& value, bool& out) {
    if (value.IsNull()) return true;
    if (!value.IsBool()) return false;
    out = value.AsBool();
    return true;
}

bool ReadString(const json::Value& value, std::string& out) {
    if (value.IsNull()) return true;
    if (!value.IsString()) return false;
    out = *value.GetString();
    return true;
}

bool ReadOption(const json::Value& value, CascadingConfiguration::Option& out) {
    if (!value.IsObject()) return false;
    for (const auto& member : value.Members()) {
        if (member.key == "remainMove" && !ReadInt(member.value, out.remainMove)) return false;
        if (member.key == "rate" && !ReadInt(member.value, out.rate)) return false;
    }
    return true;
}

bool ReadCascading(const json::Value& value, CascadingConfiguration& out) {
    if (!value.IsObject()) return false;
    const json::Value* options = value.Find("options");
    if (!options || options->IsNull()) return true;
    if (!options->IsArray()) return false;
    // A list in the text replaces the old one whole; an absent or null list has already returned
    // above and leaves it alone.
    out.options.clear();
    for (const auto& item : options->Items()) {
        CascadingConfiguration::Option option;
        if (!ReadOption(item, option)) return false;
        out.options.push_back(option);
    }
    return true;
}

// Map members are named by the difficulty's number, clamped into 1 to 3.
template <class T, class ReadFn>
bool ReadDifficultyMap(const json::Value& value, std::map<DynamicDifficulty, T>& out, ReadFn read) {
    if (!value.IsObject()) return false;
    for (const auto& member : value.Members()) {
        const auto difficulty = DynamicDifficulty::Parse(member.key);
        if (!difficulty) return false;
        // ReadInt accepts null without writing, so without this skip a null ratio would be stored
        // as 0 in place of, say, NORMAL's 163.
        if (member.value.IsNull()) continue;
        // Each entry starts blank, so a named difficulty is replaced whole, not merged with its
        // earlier entry; when two keys give the same difficulty, the later one wins.
        T entry{};
        if (!read(member.value, entry)) return false;
        out.insert_or_assign(*difficulty, std::move(entry));
    }
    return true;
}

bool Apply(const json::Value& root, Configuration& config) {
    if (!root.IsObject()) return false;
    for (const auto& [key, value] : root.Members()) {
        bool ok = true;
        if (key == "maximumFailCount") {
            ok = ReadInt(value, config.maximumFailCount);
        } else if (key == "cascadingConfigurations") {
            if (value.IsNull()) continue;
            // An empty object still creates the table, whereas a null leaves the record without
            // one.
            if (!config.cascadingConfigurations) config.cascadingConfigurations.emplace();
            ok = ReadDifficultyMap(value, *config.cascadingConfigurations, ReadCascading);
        } else if (key == "normalPieceHighRatio") {
            if (value.IsNull()) continue;
            ok = ReadDifficultyMap(value, config.normalPieceHighRatio, ReadInt);
        } else if (key == "textAssetDirectories") {
            if (value.IsNull()) continue;
            if (!value.IsArray()) return false;
            std::vector<std::string> directories;
            for (const auto& item : value.Items()) {
                // A null is tolerated as the member's value but not as an item of the list, where
                // it fails the whole text.
                if (!item.IsString()) return false;
                directories.push_back(*item.GetString());
            }
            config.textAssetDirectories = std::move(directories);
        } else if (key == "initializerName") {
            ok = ReadString(value, config.initializerName);
        } else if (key == "hideEntityTooltip") {
            ok = ReadBool(value, config.hideEntityTooltip);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::int32_t CascadingConfiguration::RateFor(std::int32_t movesLeft) const {
    // List order decides, so narrower limits must come first. With limits 5 and 10 in that order,
    // 3 moves left takes the first rate, 7 the second and 11 none; with 10 first, the option for 5
    // would never be reached.
    for (const auto& option : options)
        if (option.remainMove >= movesLeft) return option.rate;
    return std::numeric_limits<std::int32_t>::min();
}

Configuration::Configuration()
    : normalPieceHighRatio{{DynamicDifficulty::EASY, 284},
                           {DynamicDifficulty::NORMAL, 163},
                           {DynamicDifficulty::HARD, 100}},
      initializerName("custom::CustomGameInitializer") {}

Configuration Configuration::CreateDefault() {
    Configuration config;
    config.maximumFailCount = 8;
    config.cascadingConfigurations.emplace();
    // Each difficulty from MIN to MAX gets an entry without options, so GetCascadingConfig finds
    // one instead of throwing and RateFor answers the lowest int.
    for (int difficulty = DynamicDifficulty::MIN.Value(); difficulty <= DynamicDifficulty::MAX.Value();
         ++difficulty)
        config.cascadingConfigurations->emplace(DynamicDifficulty(difficulty), CascadingConfiguration{});
    config.textAssetDirectories = std::vector<std::string>{"Assets/data/text/MASTER/000_NORMAL/000_NORMAL"};
    return config;
}

std::optional<Configuration> Configuration::FromJson(std::string_view text) {
    const json::Value root = json::ParseOrThrow(text);
    Configuration config;
    if (!Apply(root, config)) return std::nullopt;
    return config;
}

const CascadingConfiguration& Configuration::GetCascadingConfig(DynamicDifficulty difficulty) const {
    if (cascadingConfigurations) {
        const auto found = cascadingConfigurations->find(difficulty);
        if (found != cascadingConfigurations->end()) return found->second;
    }
    throw KeyNotFound(std::to_string(difficulty.Value()));
}

std::string ConfigurationUtility::GetResourcePath(std::string_view configName) {
    return std::string(configDirectory) + "/" + std::string(configName);
}

Configuration& ConfigurationUtility::GetCurrentConfiguration() {
    if (const auto found = configDict_.find(currentConfigName); found != configDict_.end())
        return *found->second;
    auto loaded = std::make_unique<Configuration>(Load(currentConfigName));
    // Bound before the pointer moves into the map; the record itself stays where it is on the
    // heap, so the reference remains good.
    Configuration& config = *loaded;
    // A default that Load fell back to is cached too, so its text is not asked for again under
    // this name.
    configDict_.emplace(currentConfigName, std::move(loaded));
    return config;
}

Configuration ConfigurationUtility::Load(std::string_view configName) const {
    // Calling an empty std::function would throw, so with no source set the text counts as absent.
    const std::optional<std::string> text =
        resources_ ? resources_(GetResourcePath(configName)) : std::nullopt;
    if (!text || text->empty()) return Configuration::CreateDefault();
    try {
        // An empty result means a value of the wrong kind; it throws nothing, so control passes
        // the catch unlogged and reaches the default below.
        if (auto config = Configuration::FromJson(*text)) return std::move(*config);
    } catch (const host::json::Error& error) {
        // A damaged packaged text must not stop play; the default tuning is always usable.
        host::LogError("Kestrova", "Configuration {} is unreadable: {}", configName, error.what());
    }
    return Configuration::CreateDefault();
}

}  // namespace kestrova
