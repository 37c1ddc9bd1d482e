/*
 * Reads the player's consent values from a replaceable key-value store and derives answers from
 * them. `CMPDataAccess` goes through `NativeDataStore`, which forwards to the implementation held
 * by the app's `StoreHolder`. That is the stored preferences until `SetImpl` installs another.
 * Nothing is cached here, so each read asks the current store.
 */
#include "platform/consent/cmp_data.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace platform::consent {
namespace {

// `impl` starts filled and `SetImpl` ignores null, so `Impl()` can dereference it without a check.
struct StoreHolder {
    std::shared_ptr<INativeDataStoreInterface> impl = std::make_shared<PreferencesNativeDataStore>();
};

}  // namespace

int PreferencesNativeDataStore::GetInt(const std::string& key, int defaultValue) {
    return foundation::StoredPreferences().GetInt(key, defaultValue);
}

float PreferencesNativeDataStore::GetFloat(const std::string& key, float defaultValue) {
    return foundation::StoredPreferences().GetFloat(key, defaultValue);
}

std::string PreferencesNativeDataStore::GetString(const std::string& key, const std::string& defaultValue) {
    return foundation::StoredPreferences().GetString(key, defaultValue);
}

// Answers the caller's default whatever the key and logs the call, so a run on this store shows up
// in the log.
int DummyNativeDataStore::GetInt(const std::string&, int defaultValue) {
    host::LogInfo("Consent", "this is DummyNativeDataStore :: GetInt");
    return defaultValue;
}

float DummyNativeDataStore::GetFloat(const std::string&, float defaultValue) {
    host::LogInfo("Consent", "this is DummyNativeDataStore :: GetFloat");
    return defaultValue;
}

std::string DummyNativeDataStore::GetString(const std::string&, const std::string& defaultValue) {
    host::LogInfo("Consent", "this is DummyNativeDataStore :: GetString");
    return defaultValue;
}

// The reference does not share ownership: `SetImpl` may destroy the store behind it, so fetch it
// anew for each use instead of keeping it.
INativeDataStoreInterface& NativeDataStore::Impl() {
    return *host::App::Get().Service<StoreHolder>().impl;
}

void NativeDataStore::SetImpl(std::shared_ptr<INativeDataStoreInterface> impl) {
    if (impl) host::App::Get().Service<StoreHolder>().impl = std::move(impl);
}

// The id is appended to the key without a separator: 3 reads "IABTCF_PublisherRestrictions3". An
// absent entry gives an empty string.
std::string CMPDataAccess::GetPublisherRestrictions(int id) {
    return NativeDataStore::GetString(fmt::format("IABTCF_PublisherRestrictions{}", id), "");
}

// Only the vendor consent string decides: it needs at least two characters and a '1' somewhere.
// "0100" is agreed; "0000", a lone "1" and an empty string are not.
bool CMPDataAccess::IsAgreed() {
    const std::string vendors = GetVendorConsents();
    return vendors.size() > 1 && vendors.find('1') != std::string::npos;
}

std::string CMPDataAccess::GetHumanReadableTCString() {
    std::string text;
    // Generic over the value because the getters return both numbers and strings; each call
    // appends one "label: value" line, so the text ends with a line break.
    const auto line = [&text](std::string_view label, const auto& value) {
        text += fmt::format("{}: {}\n", label, value);
    };
    line("IABTCF_CmpSdkID", GetCmpSdkID());
    line("IABTCF_CmpSdkVersion", GetCmpSdkVersion());
    line("IABTCF_PolicyVersion", GetPolicyVersion());
    line("IABTCF_gdprApplies", GetGDPRApplicability());
    line("IABTCF_PublisherCC", GetPublisherCC());
    line("IABTCF_PurposeOneTreatment", GetPurposeOneTreatment());
    line("IABTCF_UseNonStandardTexts", GetUseNonStandardTexts());
    line("IABTCF_TCString", GetTCString());
    line("IABTCF_VendorConsents", GetVendorConsents());
    line("IABTCF_VendorLegitimateInterests", GetVendorLegitimateInterests());
    line("IABTCF_PurposeConsents", GetPurposeConsents());
    line("IABTCF_PurposeLegitimateInterests", GetPurposeLegitimateInterests());
    line("IABTCF_SpecialFeaturesOptIns", GetSpecialFeaturesOptIns());
    // Restrictions are stored per id, and this dump shows only the entry for id 0.
    line("IABTCF_PublisherRestrictions", GetPublisherRestrictions(0));
    line("IABTCF_PublisherConsent", GetPublisherConsent());
    line("IABTCF_PublisherLegitimateInterests", GetPublisherLegitimateInterests());
    line("IABTCF_PublisherCustomPurposesConsents", GetPublisherCustomPurposesConsents());
    line("IABTCF_PublisherCustomPurposesLegitimateInterests",
         GetPublisherCustomPurposesLegitimateInterests());
    return text;
}

}  // namespace platform::consent
