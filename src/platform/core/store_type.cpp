/*
 * Translates store kinds to and from their texts and answers which store and operating system the
 * app is dealing with. One table holds the label and abbreviation of each kind, and the lookups in
 * both directions scan it. The predicates rest on two independent sources: the store configured in
 * PlatformContext and the operating system held by RuntimeInfo. The IsRuntime...Store predicates
 * need both to agree.
 */
#include "platform/core/store_type.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/utility/text.h"
#include "host/core/app.h"
#include "platform/core/module.h"

namespace platform {

namespace {

// One row per StoreType. A new kind needs a row here and one in the JSON name table, which Name()
// reads.
struct StoreTexts {
    StoreType type;
    std::string_view label;
    std::string_view abbr;
};
constexpr StoreTexts kStores[] = {
    {StoreType::None, "none", "none"},
    {StoreType::AppleStore, "ios", "ap"},
    {StoreType::GoogleStore, "android", "go"},
    {StoreType::AmazonStore, "amazon", "am"},
    {StoreType::MacAppStore, "macosx", "ma"},
    {StoreType::WindowsStore, "windows", "ms"},
    {StoreType::WindowsStandAlone, "windowsstandalone", "windowsstandalone"},
    {StoreType::LinuxStandAlone, "linux", "linux"},
};

// Pick chooses the column to compare, so labels and abbreviations share one search; "GO" by
// abbreviation gives GoogleStore. The text "none" matches the first row and returns None without
// the assertion, so None alone does not tell a caller that the text was unknown.
template <class Pick>
StoreType Find(std::string_view text, Pick pick, std::string_view what) {
    for (const auto& store : kStores) {
        if (foundation::EqualsIgnoringCase(pick(store), text)) return store.type;
    }
    foundation::Debugger::Assert(false, fmt::format("Unknown {}: {}. It may perform actions that are not "
                                                    "appropriate for the current store",
                                                    what, text));
    return StoreType::None;
}

// The pointer is into the constant table, so it stays valid for the whole run. It is null for a
// value without a row, such as one cast from 8, and callers must check it.
const StoreTexts* Entry(StoreType type) {
    for (const auto& store : kStores) {
        if (store.type == type) return &store;
    }
    return nullptr;
}

bool Configured(StoreType type) {
    return PlatformContext::storeType() == type;
}
bool Running(RuntimePlatform os) {
    return RuntimeInfo::Instance().os == os;
}

}  // namespace

std::string StoreTypeExtensions::ToLabel(StoreType storeType) {
    const auto* entry = Entry(storeType);
    return entry ? std::string(entry->label) : std::string();
}
std::string StoreTypeExtensions::ToAbbr(StoreType storeType) {
    const auto* entry = Entry(storeType);
    return entry ? std::string(entry->abbr) : std::string();
}
StoreType StoreTypeExtensions::FromLabel(std::string_view argLabel) {
    return Find(argLabel, [](const StoreTexts& s) { return s.label; }, "StoreLabel");
}
StoreType StoreTypeExtensions::FromAbbr(std::string_view argAbbr) {
    return Find(argAbbr, [](const StoreTexts& s) { return s.abbr; }, "StoreAbbr");
}
// Gives the enumerator's own spelling, "GoogleStore", where ToLabel gives "android". The view
// points into a constant table, and is empty for an unlisted value.
std::string_view StoreTypeExtensions::Name(StoreType storeType) {
    for (const auto& [name, type] : foundation::JsonEnumNames<StoreType>::table) {
        if (type == storeType) return name;
    }
    return {};
}

RuntimeInfo& RuntimeInfo::Instance() {
    return host::App::Get().Service<RuntimeInfo>();
}

bool ApplicationUtil::HasNotStore() {
    return Configured(StoreType::None);
}
bool ApplicationUtil::IsAppleStore() {
    return Configured(StoreType::AppleStore);
}
bool ApplicationUtil::IsGoogleStore() {
    return Configured(StoreType::GoogleStore);
}
bool ApplicationUtil::IsAmazonStore() {
    return Configured(StoreType::AmazonStore);
}
bool ApplicationUtil::IsMacAppStore() {
    return Configured(StoreType::MacAppStore);
}
bool ApplicationUtil::IsWindowsStore() {
    return Configured(StoreType::WindowsStore);
}
bool ApplicationUtil::IsWindowsStandAlone() {
    return Configured(StoreType::WindowsStandAlone);
}
bool ApplicationUtil::IsLinuxStandAlone() {
    return Configured(StoreType::LinuxStandAlone);
}

bool ApplicationUtil::IsRuntimeAndroid() {
    return Running(RuntimePlatform::Android);
}
// BuildPlatform() never yields IPhonePlayer, so this holds only once RuntimeInfo::os has been set
// to it.
bool ApplicationUtil::IsRuntimeIOS() {
    return Running(RuntimePlatform::IPhonePlayer);
}
bool ApplicationUtil::IsRuntimeOSX() {
    return Running(RuntimePlatform::OSXPlayer);
}
// Android toolchains define __linux__ too; BuildPlatform() tests for Android first, which keeps
// this false there.
bool ApplicationUtil::IsRuntimeLinux() {
    return Running(RuntimePlatform::LinuxPlayer);
}
bool ApplicationUtil::IsRuntimeWindows() {
    return Running(RuntimePlatform::WindowsPlayer);
}
// A desktop run configured for GoogleStore answers false here though IsGoogleStore() is true; the
// constant IsAndroid plays no part.
bool ApplicationUtil::IsRuntimeGoogleStore() {
    return IsRuntimeAndroid() && IsGoogleStore();
}
bool ApplicationUtil::IsRuntimeAmazonStore() {
    return IsRuntimeAndroid() && IsAmazonStore();
}
bool ApplicationUtil::IsRuntimeAppleStore() {
    return IsRuntimeIOS() && IsAppleStore();
}
bool ApplicationUtil::IsRuntimeMacAppStore() {
    return IsRuntimeOSX() && IsMacAppStore();
}
bool ApplicationUtil::IsRuntimeWindowsStore() {
    return IsRuntimeWindows() && IsWindowsStore();
}

BuildInfo& BuildInfo::Instance() {
    return host::App::Get().Service<BuildInfo>();
}

}  // namespace platform
