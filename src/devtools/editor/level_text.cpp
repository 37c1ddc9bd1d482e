/*
 * Drops the global settings that came from the defaults, then lays the level out as a file.
 * Settings are matched by value and one for one.
 */
#include "devtools/editor/level_text.h"

#include <vector>

#include "devtools/levels/level_file.h"
#include "host/core/json.h"

namespace devtools {

namespace {

using host::json::Value;

std::vector<Value> SettingsOf(const std::string& text) {
    // Absent or unreadable text, or text without a settings array, counts as naming no settings.
    if (text.empty()) return {};
    const auto parsed = host::json::Parse(text);
    if (!parsed) return {};
    const Value* settings = parsed.value.Find("globalSettings");
    if (!settings || !settings->IsArray()) return {};
    return settings->Items();
}

// Takes one entry equal to `value` out of `from`; false when there is none.
bool TakeOne(std::vector<Value>& from, const Value& value) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (*it == value) {
            from.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FormatLevelText(const std::string& compact, const std::string& asLoaded,
                            const std::string& defaults) {
    // Unlike the other two texts, this one must parse; otherwise it throws.
    Value level = host::json::ParseOrThrow(compact);
    if (Value* settings = level.Find("globalSettings");
        settings && settings->IsArray() && !defaults.empty()) {
        auto loaded = SettingsOf(asLoaded);
        auto unnamed = SettingsOf(defaults);
        Value kept = Value::MakeArray();
        for (const auto& setting : settings->Items()) {
            // With A loaded and A, B as defaults, the level's A, B, C become A, C. A is found in
            // the loaded list first, so its default is not used up.
            if (TakeOne(loaded, setting) || !TakeOne(unnamed, setting)) kept.PushBack(setting);
        }
        *settings = std::move(kept);
    }
    return LevelFileLayout(host::json::Dump(level));
}

}  // namespace devtools
