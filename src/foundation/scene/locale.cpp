/*
 * Chooses one of five locales and serves texts from CSV tables, with the choice, the tables and
 * their source held in one LocaleState service. The first GetString loads both tables through
 * LoadTable, which asks Name and so Current for the row to take. Both results are then kept, so
 * SetSource has to run before the first lookup to affect them.
 */
#include "foundation/scene/locale.h"

#include <sstream>

#include "foundation/utility/small_utilities.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace foundation {
namespace {

// Indexed by the number of a LocaleType, so the order must match that enum; the names are also
// what the first column of a table is compared with.
constexpr std::string_view kLocaleNames[] = {"EN", "SE", "DK", "NO", "DE", "MAX_LOCALE"};

struct LocaleState {
    Locale::Source source = [](std::string_view name) { return host::Resources().LoadText(name); };
    std::optional<DeviceLanguage> deviceLanguage;
    // MAX_LOCALE stands for "not chosen yet" and is replaced on the first call of Current.
    LocaleType current = LocaleType::MAX_LOCALE;
    // No value means not loaded yet, while an empty map means loaded without finding texts. The
    // std::less<> comparator lets find take a string_view without building a string.
    std::optional<std::map<std::string, std::string, std::less<>>> table;
};
LocaleState& State() {
    return host::App::Get().Service<LocaleState>();
}

void LoadTable(std::string_view name, std::map<std::string, std::string, std::less<>>& table) {
    const auto text = State().source(name);
    if (!text) {
        host::LogWarning("Locale", "stringTable [{}] not found", name);
        return;
    }
    std::istringstream in(*text);
    CsvFileReader reader(in);
    CsvRow keys, row;
    if (!reader.ReadRow(keys)) return;
    // Rows until the chosen locale's, the end or an empty line; the row read last is taken.
    while (reader.ReadRow(row)) {
        if (!row.fields.empty() && row.fields[0] == Locale::Name()) break;
    }
    // Column 0 holds the locale name, so texts start at 1. With keys "key,ok,cancel" and the row
    // "SE,Ja", only "ok" is stored, and the error below names "cancel", the first key without a
    // text. emplace keeps an existing key, so the table loaded first wins.
    for (std::size_t i = 1; i < row.fields.size() && i < keys.fields.size(); ++i)
        table.emplace(keys.fields[i], row.fields[i]);
    if (!row.fields.empty() && row.fields.size() < keys.fields.size())
        host::LogError("Locale", "Miss match Locale String Table : {}", keys.fields[row.fields.size()]);
}

}  // namespace

void Locale::SetSource(Source source, DeviceLanguage deviceLanguage) {
    auto& state = State();
    state.source = std::move(source);
    state.deviceLanguage = deviceLanguage;
}

LocaleType Locale::Current() {
    auto& state = State();
    if (state.current == LocaleType::MAX_LOCALE) {
        // value_or evaluates its argument first, so the environment is read even when a device
        // language was set.
        switch (state.deviceLanguage.value_or(CurrentDeviceLanguage())) {
            case DeviceLanguage::Danish:
                state.current = LocaleType::DK;
                break;
            case DeviceLanguage::German:
                state.current = LocaleType::DE;
                break;
            case DeviceLanguage::Norwegian:
                state.current = LocaleType::NO;
                break;
            case DeviceLanguage::Swedish:
                state.current = LocaleType::SE;
                break;
            default:
                state.current = LocaleType::EN;
                break;
        }
    }
    return state.current;
}

std::string_view Locale::Name() {
    return kLocaleNames[static_cast<int>(Current())];
}

std::string Locale::GetString(std::string_view key) {
    auto& state = State();
    if (!state.table) {
        // The map is created before loading, so a table that was not found is not tried again at
        // the next lookup.
        state.table.emplace();
        LoadTable("platformCommonText", *state.table);
        LoadTable("StringTable", *state.table);
    }
    const auto it = state.table->find(key);
    return it == state.table->end() ? std::string(key) : it->second;
}

std::string LocaleString::ToString() const {
    switch (Locale::Current()) {
        case LocaleType::SE:
            return SE;
        case LocaleType::DK:
            return DK;
        case LocaleType::NO:
            return NO;
        case LocaleType::DE:
            return DE;
        default:
            return EN;
    }
}

void LocaleString::Set(std::string_view locale, std::string value) {
    if (locale == "EN")
        EN = std::move(value);
    else if (locale == "SE")
        SE = std::move(value);
    else if (locale == "DK")
        DK = std::move(value);
    else if (locale == "NO")
        NO = std::move(value);
    else if (locale == "DE")
        DE = std::move(value);
}

}  // namespace foundation
