/*
 * Fills the consent screens' labels from a string table of their own and opens the addresses
 * behind their tappable texts. On enabling, the localising component gets its manager, listens for
 * language changes and rewrites the labels under its node, with node names as the table's keys.
 * The company's name and the link addresses come from the one settings object that both components
 * reach through QLConsentBehaviour::Setting().
 */
#include "platform/consent/consent_texts.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/config/configuration_table.h"
#include "platform/consent/consent_flow.h"
#include "platform/core/module.h"
#include "platform/native/native_interface.h"

namespace platform::consent {
namespace {

using foundation::Debugger;
using foundation::DeviceLanguage;

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty: an empty one matches at every position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Empty text counts as blank too, as the search then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

void CollectLabels(host::Node& node, std::vector<host::text::Label*>& labels) {
    for (auto* label : node.GetComponents<host::text::Label>())
        labels.push_back(label);
    for (const auto& child : node.Children())
        CollectLabels(*child, labels);
}

}  // namespace

bool QLConsentSetting::DidFillEverything() const {
    return !companyDisplayName.empty() && !termsOfServiceURL.empty() && !privacyPolicyURL.empty() &&
           !advertisingPartnersURL.empty() && !emailAddressForCRM.empty() && !termsOfServiceKRURL.empty() &&
           !privacyPolicyKRURL.empty();
}

QLConsentSetting QLConsentSetting::Load() {
    QLConsentSetting setting;
    const std::string name = "data/consent/" + PlatformContext::ConfigurationTable().appname.value_or("");
    if (const auto text = host::App::Get().Service<host::Resources>().LoadText(name)) {
        try {
            // A parse that throws skips this assignment, so the settings stay empty for the check
            // below.
            setting = foundation::FromJson<QLConsentSetting>(*text);
        } catch (const std::exception& error) {
            Debugger::Error(fmt::format("QLConsentSetting.Load {} : {}", name, error.what()));
        }
    }
    Debugger::Assert(setting.DidFillEverything(), "QLConsent : Fill everything!");
    return setting;
}

// The pointer leads into this object and lasts no longer than it. A known id with an empty address
// still gives a non-null pointer; null means the id itself is unknown.
const std::string* QLConsentSetting::UrlOf(std::string_view linkId) const {
    if (linkId == "TOS") return &termsOfServiceURL;
    if (linkId == "PrivacyPolicy") return &privacyPolicyURL;
    if (linkId == "Ads") return &advertisingPartnersURL;
    if (linkId == "TOS_KR") return &termsOfServiceKRURL;
    if (linkId == "PrivacyPolicy_KR") return &privacyPolicyKRURL;
    return nullptr;
}

void CustomLocalizationManager::Initialize() {
    const auto text = host::App::Get().Service<host::Resources>().LoadText(kResource);
    Debugger::Assert(text.has_value(), "CustomLocalizationManager.LoadResources textAsset is null");
    if (text) {
        try {
            localizationString.LoadStringInfosFromJson(*text);
        } catch (const std::exception& error) {
            Debugger::Error(fmt::format("CustomLocalizationManager.LoadResources : {}", error.what()));
        }
    }
    BaseLocalizationManager::Initialize();
}

bool CustomLocalizationManager::TryGetEnglishString(std::string_view key, std::string& message) const {
    return localizationString.TryGetString(DeviceLanguage::English, key, message);
}

CustomLocalizationManager& FindAndLocalizeAllText::Manager() {
    // The manager is kept while the component is disabled, so enabling it again does not read the
    // table again.
    if (!manager_) {
        manager_ = std::make_unique<CustomLocalizationManager>();
        manager_->Initialize();
    }
    return *manager_;
}

void FindAndLocalizeAllText::OnEnable() {
    auto& manager = Manager();
    manager.AddListener(*this);
    const DeviceLanguage system = foundation::CurrentDeviceLanguage();
    // OnChangeLanguage ignores a change to the same language, so a manager already in the device's
    // language needs this direct reload.
    if (manager.GetLanguage() == system) ReloadAll(system);
    manager.ChangeLanguage(system);
}

void FindAndLocalizeAllText::OnDisable() {
    // Tests the pointer instead of calling Manager(), which would load a table just to leave it.
    if (manager_) manager_->RemoveListener(*this);
}

void FindAndLocalizeAllText::OnChangeLanguage(DeviceLanguage oldLanguage, DeviceLanguage newLanguage) {
    if (oldLanguage != newLanguage) ReloadAll(newLanguage);
}

void FindAndLocalizeAllText::ReloadAll(DeviceLanguage language) {
    try {
        std::vector<host::text::Label*> labels;
        CollectLabels(GetNode(), labels);
        Debugger::Assert(!labels.empty(), "FindAndLocalizeAllText.ReloadAll resource.Any() is false");
        auto& manager = Manager();
        for (auto* label : labels) {
            if (IsBlank(label->GetText())) continue;
            const std::string& key = label->GetNode().name;
            std::string message;
            // An empty string counts as missing. The choice falls from the requested language to
            // English, then to what the label shows now, which after an earlier reload is that
            // reload's text.
            const bool own =
                manager.localizationString.TryGetString(language, key, message) && !message.empty();
            if (!own && !(manager.TryGetEnglishString(key, message) && !message.empty()))
                message = label->GetText();
            // Turns the two characters backslash and n into one line break. It runs before the
            // name goes in, so the company's name is inserted as it is written.
            ReplaceAll(message, "\\n", "\n");
            if (message.find("{0}") != std::string::npos)
                ReplaceAll(message, "{0}", QLConsentBehaviour::Setting().companyDisplayName);
            label->SetText(message);
        }
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("FindAndLocalizeAllText.ReloadAll Exception {}", error.what()));
    }
}

void TextLinkHandler::OnClickLink() {
    const QLConsentSetting& setting = QLConsentBehaviour::Setting();
    const std::string* url = setting.UrlOf(linkId);
    if (!url) {
        Debugger::Error("TextLinkHandler : no link named " + linkId);
        return;
    }
    NativeInterface::OpenURL(*url);
}

void RegisterConsentTextComponents(host::prefab::Registry& registry) {
    // Prefabs refer to the components, field and action by these names, so a rename here must be
    // made there too.
    registry.Add<FindAndLocalizeAllText>("FindAndLocalizeAllText");
    registry.Add<TextLinkHandler>("TextLinkHandler")
        .Field("linkId",
               [](TextLinkHandler& c, const host::prefab::Attribute& a) { c.linkId = std::string(a.Text()); })
        .Action("OnClickLink", [](TextLinkHandler& handler) { handler.OnClickLink(); });
}

}  // namespace platform::consent
