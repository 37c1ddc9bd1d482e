/*
 * Turns bundle catalogues into JSON and back, picks the highest usable version from one, and loads
 * them from the packaged resources, the preferences or the cloud database. Text from all three
 * sources passes through BundleSerializer::Deserialize, where the exceptions of the readers below
 * are logged and become none; the shipped and cloud loaders then put an empty catalogue in its
 * place. A cloud catalogue takes one more step, ConvertCloudKeys, because its names carry '|'
 * where lookups use '/'. The user version of a bundle is kept apart from the catalogues, as an
 * integer preference under its own key.
 */
#include "platform/bundles/bundle_versions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/data/json_asset.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/completion.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"

namespace platform {

namespace {

constexpr std::string_view kCategory = "AssetBundle";

void Verbose(std::string message) {
    host::Log(host::LogLevel::Verbose, kCategory, message);
}

std::string Replace(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

host::json::Value ToValue(const AssetBundleVersion& version) {
    auto value = host::json::Value::MakeObject();
    value.Insert("version", version.version);
    // An absent minimum is left out, as the shipped files have it.
    if (version.minAppVersion) value.Insert("minAppVersion", *version.minAppVersion);
    value.Insert("isTestVersion", version.isTestVersion);
    return value;
}

// A null member counts as missing, so the readers below keep the field's default and throw only
// for a value of the wrong kind.
const host::json::Value* Member(const host::json::Value& object, std::string_view name) {
    const auto* found = object.FindAnyCase(name);
    return found && !found->IsNull() ? found : nullptr;
}

// Fields left out keep the defaults of the empty constructor: {"version": 3} gives version 3, no
// minimum, and isTestVersion false, unlike the two-argument constructor, which sets that flag.
AssetBundleVersion FromValue(const host::json::Value& value) {
    if (!value.IsObject()) throw std::invalid_argument("a version is not an object");
    AssetBundleVersion version;
    if (const auto* number = Member(value, "version")) {
        if (!number->IsInteger()) throw std::invalid_argument("\"version\" is not a whole number");
        version.version = static_cast<int>(number->AsInt());
    }
    if (const auto* text = Member(value, "minAppVersion")) {
        if (!text->IsString()) throw std::invalid_argument("\"minAppVersion\" is not a text");
        version.minAppVersion = *text->GetString();
    }
    if (const auto* flag = Member(value, "isTestVersion")) {
        if (!flag->IsBool()) throw std::invalid_argument("\"isTestVersion\" is not a bool");
        version.isTestVersion = flag->AsBool();
    }
    return version;
}

// One malformed version rejects the whole catalogue, since its exception is not caught here. A
// missing or null "versionDict" gives an empty catalogue, and a null list gives a name without
// versions.
AssetBundleVersionCatalog CatalogFromValue(const host::json::Value& value) {
    if (!value.IsObject()) throw std::invalid_argument("a catalogue is not an object");
    AssetBundleVersionCatalog catalog;
    const auto* dict = Member(value, "versionDict");
    if (!dict) return catalog;
    if (!dict->IsObject()) throw std::invalid_argument("\"versionDict\" is not an object");
    for (const auto& member : dict->Members()) {
        std::vector<AssetBundleVersion> versions;
        if (!member.value.IsNull()) {
            if (!member.value.IsArray()) throw std::invalid_argument("a bundle's versions are not a list");
            for (const auto& item : member.value.Items())
                versions.push_back(FromValue(item));
        }
        // A name listed twice keeps its last list, as a dictionary would.
        auto same = std::find_if(catalog.versionDict.begin(), catalog.versionDict.end(),
                                 [&](const auto& entry) { return entry.first == member.key; });
        // Replacing the list in place leaves the name at its first position, so the catalogue's
        // order does not change.
        if (same != catalog.versionDict.end()) {
            same->second = std::move(versions);
        } else {
            catalog.versionDict.emplace_back(member.key, std::move(versions));
        }
    }
    return catalog;
}

// Holds the result of the read, because the raced tasks return nothing themselves. It is counted
// so that a read still running after DownloadVersionAsync has returned writes into memory that is
// still alive.
struct ReadSlot : host::Counted {
    std::optional<std::string> value;
};

// Takes its arguments by value so that the coroutine owns them while suspended; a reference to the
// caller's locals could dangle once the time-out has won.
host::Task<> ReadInto(host::Ref<IDatabase> database, std::string path, host::CancellationToken token,
                      host::Ref<ReadSlot> slot) {
    slot->value = co_await database->GetValueAsync(std::move(path), std::move(token));
}

}  // namespace

std::string AssetBundleVersion::ToString() const {
    return fmt::format("Version: {}, MinAppVer: {}, isTestVer: {}", version, minAppVersion.value_or(""),
                       isTestVersion ? "True" : "False");
}

// Null means the name is not listed, while a pointer to an empty list means it is listed without
// versions. The pointer leads into versionDict, so adding or erasing entries can invalidate it.
const std::vector<AssetBundleVersion>* AssetBundleVersionCatalog::Find(std::string_view bundleName) const {
    for (const auto& [name, versions] : versionDict)
        if (name == bundleName) return &versions;
    return nullptr;
}

// The app version is parsed before the lookup starts, so a malformed one throws even when the
// bundle is not listed.
int AssetBundleVersionCatalog::GetHighestAvailableVersion(std::string_view bundleName,
                                                          bool includeTestVersion) const {
    return GetHighestAvailableVersion(bundleName, includeTestVersion,
                                      DottedVersion(foundation::Profile::Instance().CurrentVersion()));
}

// For app version 1.5 without test versions, take the entries 1 (minimum 1.0), 3 (minimum 1.2), 4
// (test) and 5 (minimum 2.0). The candidate starts at 1, 3 replaces it, 4 is skipped as a test
// version and 5 for its minimum, so the result is 3.
int AssetBundleVersionCatalog::GetHighestAvailableVersion(std::string_view bundleName,
                                                          bool includeTestVersion,
                                                          const DottedVersion& appVersion) const {
    const auto* versions = Find(bundleName);
    if (!versions || versions->empty()) return 0;
    // Needed because the candidate below starts at the first entry: without this check, a list of
    // nothing but test versions would return that entry's number instead of 0.
    if (!includeTestVersion &&
        std::all_of(versions->begin(), versions->end(), [](const auto& v) { return v.isTestVersion; }))
        return 0;
    // The first entry is the starting candidate whatever its flags; later ones replace it only
    // when eligible and strictly higher.
    const AssetBundleVersion* candidate = &versions->front();
    for (const auto& entry : *versions) {
        // Test versions are skipped before their minimum is parsed, so a malformed minimum on one
        // throws only when test versions are included. An empty minimum is not an absent one: it
        // fails to parse and throws.
        if (!includeTestVersion && entry.isTestVersion) continue;
        // An entry without a minimum suits every app version.
        if (entry.minAppVersion && !(DottedVersion(*entry.minAppVersion) <= appVersion)) continue;
        if (candidate->version < entry.version) candidate = &entry;
    }
    return candidate->version;
}

std::vector<std::string> AssetBundleVersionCatalog::GetBundleNames() const {
    std::vector<std::string> names;
    names.reserve(versionDict.size());
    for (const auto& entry : versionDict)
        names.push_back(entry.first);
    return names;
}

// "maps|town" becomes "maps/town" and moves to the end of the catalogue. If "maps/town" is already
// listed, it stays in place and its versions are replaced by those of "maps|town".
void AssetBundleVersionCatalog::ConvertCloudKeys() {
    // Works from a copy of the names, since the loop erases from and appends to versionDict and
    // would upset an iteration over it.
    std::vector<std::string> names = GetBundleNames();
    for (const auto& oldName : names) {
        if (oldName.find('|') == std::string::npos) continue;
        const std::string newName = Replace(oldName, '|', '/');
        Verbose("Deserialized Key converted: " + oldName + " -> " + newName);
        // This search succeeds for each copied name: an entry is erased only on its own turn, and
        // converted names contain no '|'.
        auto old = std::find_if(versionDict.begin(), versionDict.end(),
                                [&](const auto& entry) { return entry.first == oldName; });
        // The list is moved out before the erase destroys its entry. The search for the new name
        // has to come after the erase, which invalidates iterators into the vector.
        auto versions = std::move(old->second);
        versionDict.erase(old);
        auto existing = std::find_if(versionDict.begin(), versionDict.end(),
                                     [&](const auto& entry) { return entry.first == newName; });
        if (existing != versionDict.end()) {
            existing->second = std::move(versions);
        } else {
            versionDict.emplace_back(newName, std::move(versions));
        }
    }
}

std::optional<std::string> BundleSerializer::Serialize(const AssetBundleVersionCatalog& catalog) {
    try {
        auto dict = host::json::Value::MakeObject();
        for (const auto& [name, versions] : catalog.versionDict) {
            // A bundle without versions is written as an empty list, so its name survives a round
            // trip.
            auto list = host::json::Value::MakeArray();
            for (const auto& version : versions)
                list.PushBack(ToValue(version));
            dict.Insert(name, std::move(list));
        }
        auto root = host::json::Value::MakeObject();
        root.Insert("versionDict", std::move(dict));
        return host::json::Dump(root, 2);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "Json Serialize Error!!: {}, {}", error.what(), catalog.versionDict.size());
        return std::nullopt;
    }
}

std::optional<AssetBundleVersionCatalog> BundleSerializer::Deserialize(std::string_view text) {
    try {
        const auto root = host::json::ParseOrThrow(text);
        // JSON null gives none without an error in the log, unlike text that fails to parse.
        if (root.IsNull()) return std::nullopt;
        return CatalogFromValue(root);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "Json Deserialize Error!!: {}, {}", error.what(), text);
        return std::nullopt;
    }
}

// When serializing fails, nothing is written and the text stored earlier under the key stays.
void BundleSerializer::SaveJson(const std::string& key, const AssetBundleVersionCatalog& catalog) {
    if (auto text = Serialize(catalog)) foundation::StoredPreferences().SetString(key, std::move(*text));
}

std::optional<AssetBundleVersionCatalog> BundleSerializer::LoadJson(const std::string& key) {
    const std::string text = foundation::StoredPreferences().GetString(key);
    // Empty text ends here, before the parser would log it as an error.
    if (text.empty()) return std::nullopt;
    return Deserialize(text);
}

std::string AssetBundleVersionHelper::GetUserVersionKey(std::string_view bundleName) {
    return std::string(kUserVersionKeyPrefix) + std::string(bundleName);
}

// Falls back to 0, the same number GetHighestAvailableVersion gives for an unlisted bundle.
int AssetBundleVersionHelper::GetUserVersion(std::string_view bundleName) {
    return foundation::StoredPreferences().GetInt(GetUserVersionKey(bundleName), 0);
}

void AssetBundleVersionHelper::SetUserVersion(std::string_view bundleName, int version) {
    foundation::StoredPreferences().SetInt(GetUserVersionKey(bundleName), version);
}

std::string AssetBundleVersionHelper::GetRemoteVersionPath(std::string_view platformString) {
    return "version_data/" + std::string(platformString);
}

// '/' separates the levels of the path, so a name containing it has to be rewritten to stay one
// level: "Android" and "maps/town" give "version_data/Android/versionDict/maps|town".
// ConvertCloudKeys does the reverse.
std::string AssetBundleVersionHelper::GetRemoteVersionPath(std::string_view platformString,
                                                           std::string_view bundleName) {
    return GetRemoteVersionPath(platformString) + "/versionDict/" + Replace(bundleName, '/', '|');
}

std::string AssetBundleVersionHelper::GetResourcePath(std::string_view platformString) {
    static constexpr std::pair<std::string_view, std::string_view> kResources[] = {
        {"OSXPlayer", "AssetBundle/StandaloneOSX/version"},
        {"WindowsPlayer", "AssetBundle/StandaloneWindows64/version"},
        {"IPhonePlayer", "AssetBundle/iOS/version"},
        {"LinuxPlayer", "AssetBundle/StandaloneLinux64/version"},
        {"WSAPlayer", "AssetBundle/WSAPlayer/version"},
        {"Android", "AssetBundle/Android/version"},
    };
    for (const auto& [platform, path] : kResources)
        if (platform == platformString) return std::string(path);
    throw std::invalid_argument(std::string(platformString));
}

AssetBundleVersionCatalog AssetBundleVersionHelper::LoadLocalVersionData(std::string_view platformString) {
    // Stands outside the try, so an unknown platform string throws to the caller, while a failure
    // to load the resource is logged and gives an empty catalogue.
    const std::string path = GetResourcePath(platformString);
    std::optional<std::string> text;
    try {
        text = foundation::LoadPackagedText(path);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "리소스폴더에 있는 버전 데이터 파일 Deserialize 오류 발생 ({}): {}", path,
                       error.what());
        return {};
    }
    if (!text) {
        Verbose("리소스폴더에 버전 데이터 파일이 없음: " + path);
        return {};
    }
    return BundleSerializer::Deserialize(*text).value_or(AssetBundleVersionCatalog{});
}

// Rounds before multiplying, so the result is in whole seconds: 2.5 gives 2000, 3.5 gives 4000 and
// 0.4 gives 0.
int AssetBundleVersionHelper::TimeoutMilliseconds(double timeout) {
    return static_cast<int>(std::nearbyint(timeout)) * 1000;  // the default rounding is to even
}

// Races the read against a delay. The order of the two pushes matters, because the index from
// WhenAny tells them apart: 0 is the read, 1 the delay.
host::Task<std::optional<AssetBundleVersionCatalog>> AssetBundleVersionHelper::DownloadVersionAsync(
    host::Ref<IDatabase> database, std::string platformString, double timeout) {
    host::CancellationSource cancel;
    auto slot = host::MakeRef<ReadSlot>();
    std::vector<host::Task<>> race;
    race.push_back(ReadInto(database, GetRemoteVersionPath(platformString), cancel.Token(), slot));
    // Dividing by 1000.0 turns the rounded time-out back into seconds, so a time-out of 2.5 waits
    // 2. Unscaled time keeps a paused or slowed game from stretching the wait.
    race.push_back(host::DelayTask(TimeoutMilliseconds(timeout) / 1000.0, host::TimeKind::Unscaled));
    std::size_t first = 1;
    try {
        first = co_await host::WhenAny(std::move(race));
    } catch (const host::Cancelled&) {
        first = 1;  // the read gave up on its token
    }
    if (first == 1) {
        // Tells the losing read to stop; if it finishes anyway, its result lands in the slot and
        // is not used.
        cancel.Cancel();
        host::LogError(kCategory, "Get version data timeout!!");
        co_return std::nullopt;
    }
    // The read ended without a value, so the answer is an empty catalogue, which the caller can
    // tell from the none of a time-out. ServicesDatabase also returns none when its request fails,
    // and that case ends here too.
    if (!slot->value) {
        Verbose("DB에 저장된 버전데이터가 없음.: " + platformString);
        co_return AssetBundleVersionCatalog{};
    }
    auto catalog = BundleSerializer::Deserialize(*slot->value).value_or(AssetBundleVersionCatalog{});
    catalog.ConvertCloudKeys();
    co_return catalog;
}

}  // namespace platform
