#pragma once
// The consent choices a consent form leaves on the device, as the transparency-and-consent
// framework names them ("IABTCF_..."), read from the app's default key-value store: on a desktop
// the stored preferences, where the game's own consent form writes them. Nothing here writes.
//
//   if (CMPDataAccess::IsAgreed()) ...   // at least two vendors listed and one of them consented

#include <memory>
#include <string>

namespace platform::consent {

class INativeDataStoreInterface {
  public:
    virtual ~INativeDataStoreInterface() = default;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
};

// The stored preferences, where a desktop keeps the framework's values.
class PreferencesNativeDataStore : public INativeDataStoreInterface {
  public:
    int GetInt(const std::string& key, int defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
};

// Where no store exists: every read logs and answers its default.
class DummyNativeDataStore : public INativeDataStoreInterface {
  public:
    int GetInt(const std::string& key, int defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
};

class NativeDataStore {
  public:
    static INativeDataStoreInterface& Impl();
    static void SetImpl(std::shared_ptr<INativeDataStoreInterface> impl);
    static int GetInt(const std::string& key, int defaultValue) { return Impl().GetInt(key, defaultValue); }
    static float GetFloat(const std::string& key, float defaultValue) {
        return Impl().GetFloat(key, defaultValue);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue) {
        return Impl().GetString(key, defaultValue);
    }
};

class CMPDataAccess {
  public:
    static int GetCmpSdkID() { return NativeDataStore::GetInt("IABTCF_CmpSdkID", -1); }
    static int GetCmpSdkVersion() { return NativeDataStore::GetInt("IABTCF_CmpSdkVersion", -1); }
    static int GetPolicyVersion() { return NativeDataStore::GetInt("IABTCF_PolicyVersion", -1); }
    static int GetGDPRApplicability() { return NativeDataStore::GetInt("IABTCF_gdprApplies", -1); }
    static std::string GetPublisherCC() { return NativeDataStore::GetString("IABTCF_PublisherCC", "AA"); }
    static int GetPurposeOneTreatment() { return NativeDataStore::GetInt("IABTCF_PurposeOneTreatment", 0); }
    static int GetUseNonStandardTexts() { return NativeDataStore::GetInt("IABTCF_UseNonStandardTexts", 0); }
    static std::string GetTCString() { return Text("IABTCF_TCString"); }
    static std::string GetVendorConsents() { return Text("IABTCF_VendorConsents"); }
    static std::string GetVendorLegitimateInterests() { return Text("IABTCF_VendorLegitimateInterests"); }
    static std::string GetPurposeConsents() { return Text("IABTCF_PurposeConsents"); }
    static std::string GetPurposeLegitimateInterests() { return Text("IABTCF_PurposeLegitimateInterests"); }
    static std::string GetSpecialFeaturesOptIns() { return Text("IABTCF_SpecialFeaturesOptIns"); }
    static std::string GetPublisherRestrictions(int id);
    static std::string GetPublisherConsent() { return Text("IABTCF_PublisherConsent"); }
    static std::string GetPublisherLegitimateInterests() {
        return Text("IABTCF_PublisherLegitimateInterests");
    }
    static std::string GetPublisherCustomPurposesConsents() {
        return Text("IABTCF_PublisherCustomPurposesConsents");
    }
    static std::string GetPublisherCustomPurposesLegitimateInterests() {
        return Text("IABTCF_PublisherCustomPurposesLegitimateInterests");
    }

    // The player agreed: the vendor consents list two vendors or more and at least one of them
    // is consented ("1"). A list of refusals ("00") is not an agreement.
    static bool IsAgreed();
    // Every value, one line each.
    static std::string GetHumanReadableTCString();

  private:
    static std::string Text(const char* key) { return NativeDataStore::GetString(key, ""); }
};

}  // namespace platform::consent
