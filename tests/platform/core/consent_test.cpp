/*
 * Checks how consent answers are stored, announced and reset, and how the country decides whether
 * the targeting question applies. Answers go through Platform into the stored preferences, and the
 * tests read the raw keys back to pin the stored format. Listeners added with OnChangeConsentAgree
 * hear changes as they are made and again when InitConsentAsync replays them at start-up.
 * PublisherTransfer works on the same keys, so its tests seed them before calling Init.
 */
#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/device_clock.h"
#include "host/core/preferences.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"

namespace {

using platform::Consent;
using platform::Platform;

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// Replaces the device behind the platform, so a test can change country midway without a new app.
void UseLocale(const std::string& locale) {
    platform::NativeInterface::Use(std::make_unique<test::CountryDevice>(host::DataFolder(), locale));
}

TEST(Consent, TargetingAdsAreAskedInTheListedCountriesOnly) {
    test::PlatformApp run;
    struct Case {
        std::string device;
        std::optional<std::string> given;
        bool asked;
    };
    // A given country overrides the device's: a US device is asked when GB is passed in. The match
    // is case-sensitive, so DE is asked while de is not. An empty optional leaves the choice to
    // the device.
    for (const auto& [device, given, asked] :
         {Case{"DE", {}, true}, Case{"US", {}, false}, Case{"de", {}, false}, Case{"fr", {}, false},
          Case{"US", "GB", true}, Case{"DE", "", false}, Case{"US", "BR", true}, Case{"HR", {}, true}}) {
        UseLocale(device);
        EXPECT_EQ(Platform::IsNeedTargetingAdsAgree(given), asked) << device << " " << given.value_or("none");
        EXPECT_EQ(Platform::IsEU(given), asked);
    }
}

TEST(Consent, AnOlderTermsKeyReadsAsAgreedUntilThePublisherResetsIt) {
    test::PlatformApp run;
    auto& platform = Platform::Instance();
    EXPECT_FALSE(platform.IsTOSAgreed());
    Prefs().SetInt("QL_TermsAgree", 1);
    // This read has a side effect: finding the older key, it also writes the two newer keys
    // checked next.
    EXPECT_TRUE(platform.IsTOSAgreed());
    EXPECT_EQ(Prefs().GetString("TOS_Agreed"), "yes");
    EXPECT_EQ(Prefs().GetInt("GDPR_Agreed"), 1);
    platform.SetTOSAgreed(false);
    EXPECT_EQ(Prefs().GetString("TOS_Agreed"), "no");
    EXPECT_TRUE(platform.IsTOSAgreed());  // the older key still holds 1
    platform::PublisherTransfer::DeleteConsent();
    EXPECT_FALSE(platform.IsTOSAgreed());
    Prefs().SetString("TOS_Agreed", "YES");
    // Only the exact lower-case text counts as agreement.
    EXPECT_FALSE(platform.IsTOSAgreed());
}

TEST(Consent, EveryAnswerIsStoredAndToldAndTheFirstAgreementTimeIsKept) {
    test::DeviceClock clock;
    test::PlatformApp run;
    auto& platform = Platform::Instance();
    std::vector<std::pair<Consent, bool>> told;
    platform.OnChangeConsentAgree("Analytics.OnConsent",
                                  [&](Consent type, bool agreed) { told.emplace_back(type, agreed); });

    EXPECT_FALSE(platform.IsShownTargetingAdsAgreed());
    platform.SetTargetingAdsAgreed(true);
    const auto first = platform.GetTargetingAdsAgreedTime();
    EXPECT_EQ(first, host::DateTime::Now().Format("MM/dd/yyyy HH:mm:ss"));
    // An hour passes so that a time written again by the second agreement would differ from the
    // first.
    clock.Pass(3600);
    platform.SetTargetingAdsAgreed(true);
    EXPECT_EQ(platform.GetTargetingAdsAgreedTime(), first);
    platform.SetTargetingAdsAgreed(false);
    EXPECT_EQ(platform.GetTargetingAdsAgreedTime(), "");
    // Tells whether the question was answered, not how, so a refusal leaves it true.
    EXPECT_TRUE(platform.IsShownTargetingAdsAgreed());
    platform.SetTargetingAdsAgreed(true);
    EXPECT_NE(platform.GetTargetingAdsAgreedTime(), first);
    EXPECT_EQ(told.size(), 4u);  // the repeated agreement is told too
    // The calls were true, true, false, true, which puts the refusal at index 2.
    EXPECT_EQ(told[2], std::pair(Consent::Targeting_Ads_Agreed, false));

    // Stored before a failing listener is reached.
    platform.OnChangeConsentAgree("Broken.OnConsent", [](Consent, bool) { throw std::runtime_error("bad"); });
    EXPECT_THROW(platform.SetTOSAgreed(true), std::runtime_error);
    EXPECT_EQ(Prefs().GetString("TOS_Agreed"), "yes");
}

TEST(Consent, TheStartUpReplaysTheTargetingConsentWhereItIsAsked) {
    test::PlatformApp run("DE");
    auto& platform = Platform::Instance();
    platform.SetTargetingAdsAgreed(true);
    std::vector<std::pair<Consent, bool>> told;
    // Added after the answer was set, so the list holds just what the start-up replays.
    platform.OnChangeConsentAgree("Ads.OnConsent",
                                  [&](Consent type, bool agreed) { told.emplace_back(type, agreed); });
    std::vector<float> progress;
    const auto task = Platform::InitConsentAsync([&](float f) { progress.push_back(f); });
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(told, (std::vector<std::pair<Consent, bool>>{{Consent::TOS_Agreed, false},
                                                           {Consent::Targeting_Ads_Agreed, true}}));
    // Two consents are replayed, each worth half; the last 1.0 is the closing report.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f, 1.0f}));
}

TEST(Consent, LogsLeaveTheDeviceOnlyOnceTheTermsAreAgreedWhereTheyMustBe) {
    test::PlatformApp run("US");
    platform::DebuggerInitializer rule;
    EXPECT_FALSE(rule.IsDebuggerBlocked());
    UseLocale("DE");
    // The same rule object changes its answer, so the country and the terms must be looked up at
    // each call and not kept from the first.
    EXPECT_TRUE(rule.IsDebuggerBlocked());
    Platform::Instance().SetTOSAgreed(true);
    EXPECT_FALSE(rule.IsDebuggerBlocked());
}

TEST(PublisherTransfer, APublisherChangeOrAFirstStartUnderTheTransferIdResetsConsents) {
    struct Case {
        std::optional<std::string> stored;
        std::string pubid;
        bool reset;
    };
    // With nothing stored, the reset depends on the new id alone, as the first two cases show.
    // With an id stored, a differing one resets. A blank stored id does not count as a former
    // publisher.
    for (const auto& [stored, pubid, reset] :
         {Case{{}, "glimmer", false}, Case{{}, "BrAnnock", true}, Case{"glimmer", "glimmer", false},
          Case{"glimmer", "other", true}, Case{"   ", "other", false}}) {
        SCOPED_TRACE(pubid);
        test::PlatformApp run;
        // Init compares against the loaded table, so the table has to be in place first. The
        // doubled braces are fmt escapes that yield the single braces of the JSON object.
        host::App::Get().Service<platform::LoadedConfigurationTable>().table =
            platform::ConfigurationTable::Parse(fmt::format(R"({{"pubid":"{}"}})", pubid));
        if (stored) Prefs().SetString(platform::PublisherTransfer::kBeforePublisherKey, *stored);
        Prefs().SetString("TOS_Agreed", "yes");
        Prefs().SetInt("GDPR_Agreed", 1);
        platform::PublisherTransfer::Init();
        // The current id is stored whether or not a reset took place, so the next start compares
        // against it.
        EXPECT_EQ(Prefs().GetString(platform::PublisherTransfer::kBeforePublisherKey), pubid);
        EXPECT_EQ(Prefs().GetString("TOS_Agreed"), reset ? "no" : "yes");
        // A reset removes this key altogether, whereas the two text keys are set to no.
        EXPECT_EQ(Prefs().HasKey("GDPR_Agreed"), !reset);
        EXPECT_EQ(Prefs().GetString("Targeting_Ads_Agreed"), reset ? "no" : "");
    }
}

}  // namespace
