// The consent steps by taps on their real screens: the terms windows of each region, the game's
// consent form and what it stores, the tracking prompt, the settings' second ask, and the time
// limits that keep every step from holding the start.

#include "platform/consent/consent_flow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "platform/consent/cmp_data.h"
#include "platform/consent/ump.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::Platform;
using platform::consent::CMPDataAccess;
using platform::consent::ConsentForm;
using platform::consent::HouseUmpConsent;
using platform::consent::QLConsentBehaviour;
using platform::consent::QLConsentHelper;
using platform::consent::UmpHelper;
using platform::consent::UmpResult;
using platform::consent::UmpStatusType;

// HasKey on this store shows that a key was never written, which a false from a getter would not
// prove.
host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// A device of a given country that remembers the addresses it was asked to open.
class LinkDevice : public platform::DesktopExt {
  public:
    // The opener keeps a reference to `opened`, so that vector must live for as long as links can
    // be opened through this device.
    LinkDevice(std::filesystem::path folder, std::string locale, std::vector<std::string>& opened)
        : DesktopExt(std::move(folder),
                     [&opened](const std::vector<std::string>& args) {
                         // The address is the last argument of the open command; the words before
                         // it are dropped so that tests can compare plain addresses.
                         opened.push_back(args.back());
                         return true;
                     }),
          locale_(std::move(locale)) {}
    // The country given to Start comes back as the locale ID, and the steps choose by it between
    // the world, Korean and European windows and decide whether the form is needed.
    std::string GetCurrentLocaleID() override { return locale_; }

  private:
    std::string locale_;
};

// Holds the app, the frame driver and the pending terms task of one test. The steps advance as the
// driver runs frames, so a test begins a step, taps its controls, and runs frames until the step's
// task is done.
class ConsentFlowTest : public ::testing::Test {
  protected:
    // Must come before any use of `driver`, which is null until then. With `withForm` false the
    // game's own form is not installed, so a test can run without one or set a service of its own.
    void Start(const std::string& country, bool withForm = true) {
        // The device is replaced first, so that the set-up below and the steps after it see the
        // test's country and not the machine's.
        platform::NativeInterface::Use(std::make_unique<LinkDevice>(host::DataFolder(), country, opened));
        platform::consent::RegisterConsentComponents(
            run.App().Service<host::prefab::PrefabLibrary>().GetRegistry());
        if (withForm) platform::consent::InstallConsent(run.App());
        driver = std::make_unique<host::drive::Driver>(run.App());
        driver->Stage();
    }
    // Runs frames until `done` holds or the limit passes, and returns its last answer, so a
    // timeout shows as false. The limit is counted at 60 frames to the second: 5 seconds are at
    // most 300 frames, 0.1 seconds are 6. A condition that already holds runs no frame.
    template <class Condition>
    bool FramesUntil(Condition done, double seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            driver->Frame();
        return done();
    }
    // Runs the terms step to its end and answers whether its callback came after Begin returned.
    void StartTerms() {
        // The task goes into the fixture because the step stays open after this returns: the test
        // taps the window and then asks the task whether it is done.
        terms = QLConsentHelper::BeginAsync();
        driver->Frame();
    }
    // A missing node and a node without a label both read as an empty text, so a wrong path fails
    // the comparison instead of crashing the test.
    std::string Text(const std::string& path) {
        auto* node = driver->Find(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : "";
    }

    // Declared first, so it is built before the driver and the terms task and destroyed after
    // them.
    test::PlatformApp run;
    std::unique_ptr<host::drive::Driver> driver;
    std::vector<std::string> opened;
    host::Task<> terms;
};

// Each prefix ends in a slash, so a control's path is the prefix with its name appended.
constexpr const char* kWorld = "QLConsent/ConsentWorld/Root/";
constexpr const char* kKR = "QLConsent/ConsentKR/Root/";
constexpr const char* kEU = "QLConsent/ConsentEU/Root/";

TEST_F(ConsentFlowTest, TheWorldWindowStoresTheTermsOnlyOnceTheirToggleIsOn) {
    Start("US");
    // An ads choice is made beforehand so that the check after the agreement means something: a
    // window that wrongly cleared it would go unnoticed if it were false from the start.
    Platform::Instance().SetTargetingAdsAgreed(true);
    StartTerms();
    ASSERT_TRUE(driver->WaitFor(std::string(kWorld) + "Start")) << driver->Error();
    EXPECT_TRUE(foundation::ScreenLock::IsLock());
    EXPECT_EQ(
        Text(std::string(kWorld) + "WorldIntro"),
        "Before you play, please read the Terms of Service and the Privacy Policy of Glimmerfall Games.");

    // The start button does nothing before the toggle.
    driver->Tap(std::string(kWorld) + "Start");
    // The tap's own result is not asserted, as a button without effect may refuse it. The frames
    // give a wrongly accepted tap the time to end the step.
    driver->Frames(3);
    EXPECT_FALSE(terms.IsDone());
    EXPECT_FALSE(Platform::Instance().IsTOSAgreed());

    // The links open the company's pages.
    ASSERT_TRUE(driver->Tap(std::string(kWorld) + "Links/PrivacyLink")) << driver->Error();
    // Comparing the whole list also shows that the tap on Start opened nothing and that the link
    // opened once.
    EXPECT_EQ(opened, std::vector<std::string>{"https://glimmerfall.example/privacy"});

    ASSERT_TRUE(driver->Tap(std::string(kWorld) + "TermsRow/TermsToggle")) << driver->Error();
    ASSERT_TRUE(driver->Tap(std::string(kWorld) + "Start")) << driver->Error();
    // The step need not end in the frame of the tap, so frames run until its task is done.
    EXPECT_TRUE(FramesUntil([&] { return terms.IsDone(); }));
    EXPECT_TRUE(Platform::Instance().IsTOSAgreed());
    EXPECT_TRUE(Platform::Instance().IsTargetingAdsAgreed());  // left as it was
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(QLConsentBehaviour::HasInstance());

    // Agreed once, the next start shows nothing and calls back in a later frame.
    bool called = false;
    QLConsentHelper::Begin([&] { called = true; });
    // A caller may count on its code after Begin running before the callback, so the false here
    // matters as much as the true one frame later.
    EXPECT_FALSE(called);
    driver->Frame();
    EXPECT_TRUE(called);
    EXPECT_EQ(driver->Find("QLConsent/ConsentWorld"), nullptr);
}

TEST_F(ConsentFlowTest, KoreaNeedsTermsAndPrivacyAndAsksForAdsOnTheSide) {
    Start("KR");
    StartTerms();
    ASSERT_TRUE(driver->WaitFor(std::string(kKR) + "Start")) << driver->Error();
    ASSERT_TRUE(driver->Tap(std::string(kKR) + "TermsRow/TermsToggle"));
    driver->Tap(std::string(kKR) + "Start");
    // The terms are on and the privacy toggle is still off: one of the two required agreements
    // must not end the step.
    driver->Frames(3);
    EXPECT_FALSE(terms.IsDone());
    ASSERT_TRUE(driver->Tap(std::string(kKR) + "PrivacyRow/PrivacyToggle"));
    ASSERT_TRUE(driver->Tap(std::string(kKR) + "AdsRow/AdsToggle"));
    ASSERT_TRUE(driver->Tap(std::string(kKR) + "Links/TermsLink"));
    // The Korean window has its own pages, under /kr/, and does not share the addresses of the
    // world window.
    EXPECT_EQ(opened, std::vector<std::string>{"https://glimmerfall.example/kr/terms"});
    ASSERT_TRUE(driver->Tap(std::string(kKR) + "Start"));
    EXPECT_TRUE(FramesUntil([&] { return terms.IsDone(); }));
    EXPECT_TRUE(Platform::Instance().IsTOSAgreed());
    EXPECT_TRUE(Platform::Instance().IsTargetingAdsAgreed());
    // Only the presence of the time is checked, since its value depends on the clock.
    EXPECT_FALSE(Platform::Instance().GetTargetingAdsAgreedTime().empty());
}

TEST_F(ConsentFlowTest, WithoutAConsentFormTheEuropeanWindowAsksForAdsItself) {
    // With no form installed nothing else would ask for ads, so the European window shows its own
    // ads row. With a form, Europe gets the world window instead.
    Start("DE", false);
    StartTerms();
    ASSERT_TRUE(driver->WaitFor(std::string(kEU) + "Start")) << driver->Error();
    EXPECT_EQ(Text(std::string(kEU) + "AdsRow/EUAdsText"),
              "Show me ads chosen for me by Glimmerfall Games and its partners (optional)");
    ASSERT_TRUE(driver->Tap(std::string(kEU) + "TermsRow/TermsToggle"));
    // The ads toggle is left off: Start needs the terms alone.
    ASSERT_TRUE(driver->Tap(std::string(kEU) + "Start"));
    EXPECT_TRUE(FramesUntil([&] { return terms.IsDone(); }));
    EXPECT_TRUE(Platform::Instance().IsTOSAgreed());
    // Being asked and agreeing are kept apart. The question counts as shown while the answer stays
    // false, which tells a player who left the toggle off from one who never saw it.
    EXPECT_TRUE(Platform::Instance().IsShownTargetingAdsAgreed());
    EXPECT_FALSE(Platform::Instance().IsTargetingAdsAgreed());
}

TEST_F(ConsentFlowTest, AnUnansweredTermsWindowEndsItsStepWithNothingStored) {
    Start("US");
    StartTerms();
    ASSERT_TRUE(driver->WaitFor(std::string(kWorld) + "Start"));
    // Stops two seconds short of the limit, then runs three more to pass it, so neither an early
    // nor a missing end goes through. The margin leaves room for frames already run since the
    // window opened.
    driver->Seconds(QLConsentBehaviour::kWindowSeconds - 2);
    EXPECT_FALSE(terms.IsDone());
    driver->Seconds(3);
    EXPECT_TRUE(terms.IsDone());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    // Running out of time is no answer: the key must be missing altogether, not stored as a
    // refusal.
    EXPECT_FALSE(Prefs().HasKey("TOS_Agreed"));
    EXPECT_EQ(driver->Find("QLConsent"), nullptr);
}

// The consent form where it is needed, answered both ways.
TEST_F(ConsentFlowTest, TheFormStoresTheChoiceThatTheConsentStepApplies) {
    Start("FR");
    auto step = QLConsentHelper::BeginCmpAsync();
    ASSERT_TRUE(driver->WaitFor("ConsentForm/Root/DoNotConsent")) << driver->Error();
    EXPECT_TRUE(foundation::ScreenLock::IsLock());
    // The first ask wants an answer: the back key does not take it down.
    driver->Back();
    // Gives the back key a frame to take effect, so that the form is not found standing merely
    // because nothing has run yet.
    driver->Frame();
    EXPECT_NE(ConsentForm::Current(), nullptr);
    ASSERT_TRUE(driver->Tap("ConsentForm/Root/DoNotConsent")) << driver->Error();
    EXPECT_TRUE(FramesUntil([&] { return step.IsDone(); }));
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(Platform::Instance().IsTargetingAdsAgreed());
    // The refusal is remembered apart from the ads choice because the tracking step looks at it
    // and then shows no prompt.
    EXPECT_TRUE(QLConsentBehaviour::IsGdprRejected());
    // A refusal is stored as refusals ("00"), which is no agreement.
    EXPECT_EQ(CMPDataAccess::GetVendorConsents(), "00");
    EXPECT_FALSE(CMPDataAccess::IsAgreed());
    EXPECT_EQ(CMPDataAccess::GetGDPRApplicability(), 1);

    // Asked again from the settings, the form shows whatever is stored; a consent now is kept,
    // and the refusal stays remembered.
    bool closed = false;
    // A stored choice does not stop the settings from showing the form again, as it would at a
    // start.
    QLConsentHelper::ShowOptOutAdsSetting([&] { closed = true; });
    ASSERT_TRUE(driver->WaitFor("ConsentForm/Root/Consent"));
    ASSERT_TRUE(driver->Tap("ConsentForm/Root/Consent"));
    EXPECT_TRUE(FramesUntil([&] { return closed; }));
    EXPECT_TRUE(Platform::Instance().IsTargetingAdsAgreed());
    EXPECT_TRUE(CMPDataAccess::IsAgreed());
    EXPECT_TRUE(QLConsentBehaviour::IsGdprRejected());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());

    // The next run finds the choice stored and shows no form.
    HouseUmpConsent later;
    // A new object knows nothing of the form just answered, so the status it reports has to come
    // from what Load reads.
    later.Load();
    EXPECT_EQ(later.Status(), UmpStatusType::Obtained);
}

TEST_F(ConsentFlowTest, OutsideTheConsentCountriesTheFormIsNotNeeded) {
    Start("US");
    std::vector<UmpResult> heard;
    auto listening = UmpHelper::OnChangeConsent().Connect([&](const UmpResult& r) { heard.push_back(r); });
    auto ask = UmpHelper::ShowConsent();
    EXPECT_TRUE(FramesUntil([&] { return ask.IsDone(); }));
    const UmpResult expected{UmpStatusType::NotRequired, "ConsentStatus is NotRequired"};
    EXPECT_EQ(ask.Result(), expected);
    // One ask gives one notice, and listeners hear the same result that the task returns.
    EXPECT_EQ(heard, std::vector<UmpResult>{expected});
    EXPECT_EQ(ConsentForm::Current(), nullptr);
}

TEST_F(ConsentFlowTest, AnUnansweredFormIsTakenDownAndAnsweredAsAnError) {
    Start("IT");
    auto ask = UmpHelper::ShowConsent();
    ASSERT_TRUE(driver->WaitFor("ConsentForm/Root/Consent"));
    // No control is tapped, so only the form's own time limit can end the ask.
    driver->Seconds(UmpHelper::kFormSeconds + 1);
    ASSERT_TRUE(ask.IsDone());
    EXPECT_EQ(ask.Result().status, UmpStatusType::ShowError);
    // The result can arrive before the screen is gone, so one more frame runs before the form is
    // looked for.
    driver->Frame();
    EXPECT_EQ(driver->Find("ConsentForm"), nullptr);
    // A timeout stores no vendor consents, while a refusal stores "00".
    EXPECT_EQ(CMPDataAccess::GetVendorConsents(), "");
}

// A form service that never answers, as a consent SDK that never calls back.
class SilentConsent : public platform::consent::IUmpConsent {
  public:
    host::Task<std::optional<UmpResult>> Show() override { return Never(); }
    host::Task<std::optional<UmpResult>> ShowAgain() override { return Never(); }
    bool IsShowingForm() const override { return false; }

  private:
    static host::Task<std::optional<UmpResult>> Never() {
        // The condition never turns true, so the task stays pending however many frames run and
        // the return below is not reached.
        co_await host::WaitUntil([] { return false; });
        co_return std::nullopt;
    }
};

TEST_F(ConsentFlowTest, ASilentFormServiceCannotHoldTheConsentStep) {
    Start("ES", false);
    // Replaces whatever service the helper had, so the step's only way to end is the helper's own
    // silence limit.
    UmpHelper::SetUmpConsent(std::make_shared<SilentConsent>());
    auto step = QLConsentHelper::BeginCmpAsync();
    // Looks one second before the limit and half a second after it. The lock must hold through the
    // wait and be released by the timeout, or the player could not go on.
    driver->Seconds(UmpHelper::kSilenceSeconds - 1);
    EXPECT_FALSE(step.IsDone());
    EXPECT_TRUE(foundation::ScreenLock::IsLock());
    driver->Seconds(1.5);
    EXPECT_TRUE(step.IsDone());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(Prefs().HasKey("Targeting_Ads_Agreed"));
}

// A form service that answers at once with a fixed result.
class AnsweringConsent : public platform::consent::IUmpConsent {
  public:
    explicit AnsweringConsent(UmpResult answer) : answer_(std::move(answer)) {}
    host::Task<std::optional<UmpResult>> Show() override {
        // The task is complete when it is returned, so the answer needs no frame and no screen.
        return host::Task<std::optional<UmpResult>>::FromResult(answer_);
    }
    host::Task<std::optional<UmpResult>> ShowAgain() override { return Show(); }
    bool IsShowingForm() const override { return false; }

  private:
    UmpResult answer_;
};

TEST_F(ConsentFlowTest, TheSettingsAskThroughTheFormLeavesNothingOverTheGame) {
    Start("DE", false);
    UmpHelper::SetUmpConsent(
        std::make_shared<AnsweringConsent>(UmpResult{UmpStatusType::Obtained, "ConsentStatus is Obtained"}));
    test::LogCapture log;
    bool closed = false;
    QLConsentHelper::ShowOptOutAdsSetting([&] { closed = true; });
    EXPECT_TRUE(FramesUntil([&] { return closed; }));
    // One more frame after the callback, so that the checks see the scene once the ask has cleaned
    // up.
    driver->Frame();
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    // The root's sky and shade go too, or they would cover the game and take its taps.
    EXPECT_FALSE(QLConsentBehaviour::HasInstance());
    EXPECT_EQ(driver->Find("QLConsent"), nullptr);
    // The settings ask has no handling for Obtained from this service: it logs the result, still
    // calls back, and leaves the ads choice unwritten.
    EXPECT_TRUE(log.Contains("ShowOptOutAdsSetting :: result type Obtained is not supported type"));
    EXPECT_FALSE(Prefs().HasKey("Targeting_Ads_Agreed"));
}

TEST_F(ConsentFlowTest, NoFormServiceAnswersNoInstanceAndTheStepLocksNothing) {
    Start("DE", false);
    EXPECT_FALSE(UmpHelper::UmpImplemented());
    int heard = 0;
    auto listening = UmpHelper::OnChangeConsent().Connect([&](const UmpResult&) { ++heard; });
    auto ask = UmpHelper::ShowConsent();
    // No frame has run since the ask: without a service the task must be done on return, so a
    // caller never waits for a form that cannot come.
    ASSERT_TRUE(ask.IsDone());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ask.Result(), (UmpResult{UmpStatusType::NoInstance, "IUmpConsent impl does not exist"}));
    // Listeners hear nothing here, unlike the NotRequired result, which is announced.
    EXPECT_EQ(heard, 0);
    auto step = QLConsentHelper::BeginCmpAsync();
    EXPECT_TRUE(step.IsDone());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
}

TEST_F(ConsentFlowTest, TheSettingsAskWithoutAFormStoresEachToggleAndEndsOnSave) {
    Start("DE", false);
    bool closed = false;
    QLConsentHelper::ShowOptOutAdsSetting([&] { closed = true; });
    const std::string window = "QLConsent/ConsentTargetingAds/Root/";
    ASSERT_TRUE(driver->WaitFor(window + "Save")) << driver->Error();
    ASSERT_TRUE(driver->Tap(window + "AdsRow/AdsToggle"));
    EXPECT_TRUE(Platform::Instance().IsTargetingAdsAgreed());
    ASSERT_TRUE(driver->Tap(window + "AdsRow/AdsToggle"));
    EXPECT_FALSE(Platform::Instance().IsTargetingAdsAgreed());
    driver->Frames(2);
    // The toggles are stored as they are tapped, so Save has only to end the ask, and tapping them
    // must not end it.
    EXPECT_FALSE(closed);
    ASSERT_TRUE(driver->Tap(window + "Save"));
    EXPECT_TRUE(FramesUntil([&] { return closed; }));
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
}

// The phone's tracking prompt as a test sets it up: iOS of a version, answering or silent.
class StandInPrompt : public platform::consent::ITrackingPrompt {
  public:
    // An empty `answer` makes the silent prompt: requests are counted but `done` is never called.
    StandInPrompt(std::string version, std::optional<platform::consent::TrackingStatus> answer)
        : version_(std::move(version)), answer_(answer) {}
    bool IsIOS() const override { return true; }
    std::string OsVersion() const override { return version_; }
    // Stays undetermined so that a step cannot skip the request because the phone already holds an
    // answer.
    platform::consent::TrackingStatus CurrentStatus() const override {
        return platform::consent::TrackingStatus::NOT_DETERMINED;
    }
    void Request(std::function<void(platform::consent::TrackingStatus)> done) override {
        ++requests;
        // The callback runs on another thread, so the step has to bring the answer over to the
        // main one. Joining at once means it has run before Request returns, which keeps the
        // test's timing fixed.
        if (answer_) std::thread([done, answer = *answer_] { done(answer); }).join();
    }
    int requests = 0;

  private:
    std::string version_;
    std::optional<platform::consent::TrackingStatus> answer_;
};

TEST_F(ConsentFlowTest, TheTrackingStepEndsAtOnceOffThePhoneAndWithinItsLimitOnIt) {
    Start("US");
    // A desktop has no prompt.
    auto desktop = QLConsentHelper::BeginATTAsync();
    // A tenth of a second is six frames, far below the prompt's limit, so the step ends here by
    // its own decision and not by running out of time.
    EXPECT_TRUE(FramesUntil([&] { return desktop.IsDone(); }, 0.1));

    // Too old a system: at once.
    auto old = std::make_shared<StandInPrompt>("14.4", platform::consent::TrackingStatus::AUTHORIZED);
    QLConsentBehaviour::SetTrackingPrompt(old);
    auto early = QLConsentHelper::BeginATTAsync();
    EXPECT_TRUE(FramesUntil([&] { return early.IsDone(); }, 0.1));
    EXPECT_EQ(old->requests, 0);

    // An answer arrives from another thread and is applied on the main one.
    auto answering = std::make_shared<StandInPrompt>("17.2", platform::consent::TrackingStatus::DENIED);
    QLConsentBehaviour::SetTrackingPrompt(answering);
    std::vector<bool> told;
    auto listening = Platform::Instance().ATTAgree.Connect([&](bool agreed) { told.push_back(agreed); });
    auto asked = QLConsentHelper::BeginATTAsync();
    EXPECT_TRUE(FramesUntil([&] { return asked.IsDone(); }, 0.5));
    EXPECT_EQ(answering->requests, 1);
    EXPECT_EQ(told, std::vector<bool>{false});

    // A prompt that never answers ends the step after its limit, with the lock released.
    auto silent = std::make_shared<StandInPrompt>("17.2", std::nullopt);
    QLConsentBehaviour::SetTrackingPrompt(silent);
    auto waiting = QLConsentHelper::BeginATTAsync();
    driver->Seconds(QLConsentBehaviour::kPromptSeconds - 1);
    EXPECT_FALSE(waiting.IsDone());
    driver->Seconds(1.5);
    EXPECT_TRUE(waiting.IsDone());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    // Still the one answer from the case before: a prompt that runs out of time is not reported as
    // a refusal.
    EXPECT_EQ(told.size(), 1u);

    // A refused consent form means no prompt.
    QLConsentBehaviour::SetGdprRejected(true);
    auto rejected = QLConsentHelper::BeginATTAsync();
    EXPECT_TRUE(FramesUntil([&] { return rejected.IsDone(); }, 0.1));
    // Still the one request of the silent case: the remembered refusal ends the step before the
    // prompt is reached.
    EXPECT_EQ(silent->requests, 1);
}

TEST_F(ConsentFlowTest, AnUpdatedAppsPrePromptWaitsLikeAWindowAndThePromptKeepsItsOwnLimit) {
    Start("US");
    // Without this value the step would go straight to the system's prompt, as in the test above;
    // an older install version brings the app's own window first.
    Prefs().SetString("InstallVersion", "0.1.0");  // installed at an older version
    auto silent = std::make_shared<StandInPrompt>("17.2", std::nullopt);
    QLConsentBehaviour::SetTrackingPrompt(silent);
    auto step = QLConsentHelper::BeginATTAsync();
    const std::string prePrompt = "QLConsent/ATTPrePrompt/Root/Continue";
    ASSERT_TRUE(driver->WaitFor(prePrompt)) << driver->Error();
    // The player reads the pre-prompt for longer than the system's prompt would wait.
    driver->Seconds(QLConsentBehaviour::kPromptSeconds * 3);
    ASSERT_FALSE(step.IsDone());
    EXPECT_EQ(silent->requests, 0);
    ASSERT_TRUE(driver->Tap(prePrompt)) << driver->Error();
    EXPECT_EQ(silent->requests, 1);
    // The limit counts from the request and not from the beginning of the step, so all of
    // kPromptSeconds is still ahead after the long read.
    driver->Seconds(QLConsentBehaviour::kPromptSeconds - 1);
    EXPECT_FALSE(step.IsDone());
    driver->Seconds(1.5);
    EXPECT_TRUE(step.IsDone());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
}

TEST_F(ConsentFlowTest, TheDevelopersTabShowsAnyWindowAndSwitchesItsLanguage) {
    Start("US");
    auto* view = driver->Show("devtools/q_l_consent_cheat_view");
    ASSERT_NE(view, nullptr) << driver->Error();
    const std::string tab = "Canvas/QLConsentCheatView/Rows/";
    // With a consent form installed, Europe's window is the world's (the form asks for ads).
    ASSERT_TRUE(driver->Tap(tab + "ConsentEU")) << driver->Error();
    ASSERT_TRUE(driver->WaitFor(std::string(kWorld) + "Start")) << driver->Error();
    EXPECT_EQ(Text(std::string(kWorld) + "WorldTitle"), "Welcome!");
    // The consent screens now cover the stage; the cheat panel itself sits above them.
    view->GetComponent<platform::consent::QLConsentCheatView>()->SelectWindow(
        platform::consent::WindowType::ConsentKR);
    ASSERT_TRUE(driver->WaitFor(std::string(kKR) + "Start"));
    // Selecting a window takes down the one shown before it.
    EXPECT_EQ(driver->Find("QLConsent/ConsentWorld"), nullptr);

    // The tab opens again, as the panel shows it.
    view->SetActive(false);
    view->SetActive(true);
    auto* list = driver->Find(tab + "Language")->GetComponent<host::controls::Dropdown>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->options.size(), 9u);
    EXPECT_EQ(list->options[list->Value()], "English");
    // SetValue selects by position, so this number depends on the order of the nine options.
    list->SetValue(3);  // German
    driver->Frame();
    // The Korean window was already open and changes its text in place, without being shown again.
    EXPECT_EQ(Text(std::string(kKR) + "KRTitle"), "Willkommen!");
    // The cast makes a value that stands for no window, which has to raise an error instead of
    // leaving an empty screen.
    EXPECT_THROW(QLConsentBehaviour::Instance().ShowWindow(static_cast<platform::consent::WindowType>(5)),
                 std::out_of_range);
}

TEST(ConsentData, NothingStoredReadsAsTheDefaultsAndOnlyAConsentedVendorAgrees) {
    test::PlatformApp run;
    EXPECT_EQ(CMPDataAccess::GetCmpSdkID(), -1);
    EXPECT_EQ(CMPDataAccess::GetPurposeOneTreatment(), 0);
    EXPECT_EQ(CMPDataAccess::GetPublisherCC(), "AA");
    EXPECT_EQ(CMPDataAccess::GetTCString(), "");
    const std::string dump = CMPDataAccess::GetHumanReadableTCString();
    // The dump writes names and values line by line, so a key added to it or dropped from it
    // changes this count.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 18);
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "IABTCF_CmpSdkID: -1");
    Prefs().SetString("IABTCF_PublisherRestrictions2", "0101");
    // The restriction's number is part of the stored key: 2 reads the key that ends in
    // "Restrictions2".
    EXPECT_EQ(CMPDataAccess::GetPublisherRestrictions(2), "0101");
    // A 1 somewhere is not enough: "1" does not agree, while "01" and "1100" do, both with a 1 in
    // second place. A text too short to have a second character counts as no agreement.
    for (const auto& [vendors, agreed] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"1", false}, {"00", false}, {"01", true}, {"1100", true}}) {
        Prefs().SetString("IABTCF_VendorConsents", vendors);
        EXPECT_EQ(CMPDataAccess::IsAgreed(), agreed) << vendors;
    }
}

TEST_F(ConsentFlowTest, TheScreensSpeakTheDeviceLanguageAndFallBackToEnglish) {
    const char* before = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards
    // `before` serves only to tell whether the variable was set at all.
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    // Country and language are separate: France makes the form necessary, while the Korean text
    // comes from the environment set above.
    Start("FR");
    auto ask = UmpHelper::ShowConsent();
    ASSERT_TRUE(driver->WaitFor("ConsentForm/Root/Consent"));
    EXPECT_EQ(Text("ConsentForm/Root/FormTitle"), "개인정보 보호");
    // No Korean for the introduction: the English text serves.
    EXPECT_EQ(Text("ConsentForm/Root/FormIntro"),
              "We and our partners would like to use data from your device to choose the ads you see and to "
              "measure them.");
    // Later tests in the same process would otherwise run in Korean. A variable that was not set
    // is removed again, since an empty value is not the same as none.
    if (before) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

}  // namespace
