#pragma once
// The consent screens' own words and links, apart from the game's localisation:
//
// - QLConsentSetting: the company's name and the addresses of its terms, privacy policy and
//   advertising partners (content/data/consent/<app name>.json).
// - CustomLocalizationManager: the screens' string table ("data/QLConsentLocalization").
// - FindAndLocalizeAllText, on a screen's root: each label whose node has a string in the
//   device's language (else English) takes it; "{0}" becomes the company's name, "\n" a line
//   break. Blank labels are left alone.
// - TextLinkHandler, on a tappable text: opens the address its link id names.

#include <memory>
#include <string>

#include "foundation/scene/localization.h"
#include "host/scene/component.h"

namespace host::prefab {
class Registry;
}

namespace platform::consent {

struct QLConsentSetting {
    std::string companyDisplayName;
    std::string termsOfServiceURL;
    std::string privacyPolicyURL;
    std::string advertisingPartnersURL;
    std::string emailAddressForCRM;
    std::string termsOfServiceKRURL;
    std::string privacyPolicyKRURL;

    template <class V>
    void Fields(V& v) {
        v("companyDisplayName", companyDisplayName);
        v("termsOfServiceURL", termsOfServiceURL);
        v("privacyPolicyURL", privacyPolicyURL);
        v("advertisingPartnersURL", advertisingPartnersURL);
        v("emailAddressForCRM", emailAddressForCRM);
        v("termsOfServiceKRURL", termsOfServiceKRURL);
        v("privacyPolicyKRURL", privacyPolicyKRURL);
    }
    bool DidFillEverything() const;
    // The settings of this app's company, or empty ones (with an assertion) when none load.
    static QLConsentSetting Load();
    // The address of a link id ("TOS", "PrivacyPolicy", "Ads", "TOS_KR", "PrivacyPolicy_KR"), or
    // none for another id.
    const std::string* UrlOf(std::string_view linkId) const;
};

class CustomLocalizationManager : public foundation::BaseLocalizationManager {
  public:
    static constexpr const char* kResource = "data/QLConsentLocalization";
    explicit CustomLocalizationManager(
        foundation::DeviceLanguage deviceLanguage = foundation::CurrentDeviceLanguage())
        : BaseLocalizationManager(deviceLanguage) {}
    void Initialize() override;
    bool TryGetEnglishString(std::string_view key, std::string& message) const;
};

class FindAndLocalizeAllText : public host::Component, public foundation::ILocalizationListener {
  public:
    // The language the screen is shown in; the device's unless set.
    CustomLocalizationManager& Manager();
    void ReloadAll(foundation::DeviceLanguage language);
    void OnChangeLanguage(foundation::DeviceLanguage oldLanguage,
                          foundation::DeviceLanguage newLanguage) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::unique_ptr<CustomLocalizationManager> manager_;
};

class TextLinkHandler : public host::Component {
  public:
    std::string linkId;
    // Opens the link's address with the device's browser; an unknown id opens nothing.
    void OnClickLink();
};

void RegisterConsentTextComponents(host::prefab::Registry& registry);

}  // namespace platform::consent
