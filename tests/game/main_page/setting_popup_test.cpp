// The settings popup over the main page, by taps: its switches flip the stored settings, show
// their state, survive a relaunch, and click only when sound effects end up on.
#include "game/main_page/setting_popup.h"

#include <functional>

#include "game/team/team_edit.h"
#include "game/team/team_rules.h"
#include "host/audio/sound.h"
#include "host/text/label.h"
#include "main_page_run.h"
#include "platform/consent/cmp_data.h"
#include "platform/consent/consent_flow.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"
#include "support/country_device.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/sound/sound_module.h"

namespace {

using Kind = game::SettingButtonHandler::SettingType;

// Looks through every background-music source, since one may exist without playing or may play
// another clip; only a playing source whose clip is "bgm_main" counts. With no sources at all the
// answer is false.
bool MainThemePlays() {
    for (const auto& source : ui::SimpleSound::Instance().bgmAudios()) {
        if (source->IsPlaying() && source->Clip().name == "bgm_main") return true;
    }
    return false;
}

class SettingPopupTest : public main_page_test::MainPageRun {
  protected:
    // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
    // goes on to its next line.
    void Open() {
        ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
        ASSERT_TRUE(WaitForPopup(game::SettingPopup::kName));
    }
    // The path starts at the popup, as TapPopup takes it: "Music" gives
    // "SettingPopup/Root/Music/Switch". Shown needs the full path, so its callers put
    // "PopupParent/" in front.
    static std::string Switch(const char* row) { return std::string("SettingPopup/Root/") + row + "/Switch"; }
    // The switch's icon agrees with the stored value it stands for.
    bool ShowsOn(const char* row) {
        // Both icons are checked, so a switch that shows both or neither is neither on nor off.
        // ShowsOff is therefore not the plain opposite of ShowsOn.
        return Shown("PopupParent/" + Switch(row) + "/On") && !Shown("PopupParent/" + Switch(row) + "/Off");
    }
    bool ShowsOff(const char* row) {
        return Shown("PopupParent/" + Switch(row) + "/Off") && !Shown("PopupParent/" + Switch(row) + "/On");
    }
};

// Each switch is compared with the value read just before its tap, then the results are read again
// after a relaunch, first from the settings themselves and then from the popup's icons.
TEST_F(SettingPopupTest, EachSwitchFlipsItsSettingAndTheChoiceSurvivesARelaunch) {
    Launch(2);
    struct Row {
        const char* name;
        Kind kind;
    };
    const Row rows[] = {{"Music", Kind::BGM}, {"Sound", Kind::SFX}, {"Haptic", Kind::HAPTIC}};
    Open();
    for (const Row& row : rows) {
        // Read before the tap, so that the checks below work from either starting state.
        const bool before = game::SettingButtonHandler::GetSettingValue(row.kind);
        EXPECT_TRUE(before ? ShowsOn(row.name) : ShowsOff(row.name)) << row.name;
        ASSERT_TRUE(TapPopup(Switch(row.name)));
        Driver().Frame();
        EXPECT_EQ(game::SettingButtonHandler::GetSettingValue(row.kind), !before) << row.name;
        EXPECT_TRUE(before ? ShowsOff(row.name) : ShowsOn(row.name)) << row.name;
    }
    // Unlike the loop, these two lines expect a fixed state: one tap each turns music and sound
    // off only if both were on at launch.
    EXPECT_FALSE(ui::QLSoundHelper::Instance().EnableBGM());
    EXPECT_FALSE(ui::QLSoundHelper::Instance().EnableSFX());
    // Haptics may start either way, so the flipped value is kept here to compare with after the
    // relaunch.
    const bool haptic = ui::HapticHelper::EnableHaptic();
    TapPopup("SettingPopup/Root/Close");
    Settle();

    Relaunch();
    // Read before the popup opens again, so these are the values the new start loaded and not
    // something the popup set.
    EXPECT_FALSE(ui::SettingManager::Instance().IsBgmOn());
    EXPECT_FALSE(ui::SettingManager::Instance().IsSfxOn());
    EXPECT_EQ(ui::HapticHelper::EnableHaptic(), haptic);
    Open();
    EXPECT_TRUE(ShowsOff("Music"));
    EXPECT_TRUE(ShowsOff("Sound"));
    EXPECT_TRUE(haptic ? ShowsOn("Haptic") : ShowsOff("Haptic"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(SettingPopupTest, SwitchingSoundOffIsSilentAndOnClicks) {
    // Declared before the frame callback that refers to it, so it is destroyed after the
    // callback's handle.
    auto mixer = std::make_shared<host::audio::Mixer>(64, false);
    Launch(2);
    App().SetService(mixer);
    // The mixer moves on by each frame's own time, so sounds run out as the test runs frames.
    auto tick = App().OnFrame(host::FrameSlot::EarlyUpdate, [&] { mixer->Update(App().Time().deltaTime); });
    // The page's music would otherwise be counted among the playing sounds.
    ui::SimpleSound::Instance().StopBGM(0);
    Open();
    Driver().Seconds(1);  // the opening's own sounds end
    // The count is taken as a baseline rather than assumed to be zero; both taps below are judged
    // against it.
    const int quiet = mixer->PlayingCount();
    ASSERT_TRUE(TapPopup(Switch("Sound")));
    EXPECT_FALSE(ui::SettingManager::Instance().IsSfxOn());
    EXPECT_EQ(mixer->PlayingCount(), quiet) << "off: no click";
    Driver().Seconds(0.5);
    ASSERT_TRUE(TapPopup(Switch("Sound")));
    EXPECT_TRUE(ui::SettingManager::Instance().IsSfxOn());
    // Only a rise above the baseline is asked for, not an exact number of sounds.
    EXPECT_GT(mixer->PlayingCount(), quiet) << "on: the click";
}

TEST_F(SettingPopupTest, MusicComesBackWithTheMainThemeAndStopsAtOnce) {
    Launch(2);
    // Without the theme playing here, the check after switching off would pass without proving
    // anything.
    ASSERT_TRUE(MainThemePlays()) << "the page plays its theme";
    Open();
    ASSERT_TRUE(TapPopup(Switch("Music")));
    // Checked straight after the tap, so a fade that kept the source playing would fail.
    EXPECT_FALSE(MainThemePlays());
    ASSERT_TRUE(TapPopup(Switch("Music")));
    EXPECT_TRUE(MainThemePlays());
}

// "Change name" opens the player-name popup: empty with the greeting for a player who never chose
// a name, holding the name for one who did.
TEST_F(SettingPopupTest, ChangeNameOpensTheNamePopupWithTheNameChosenBefore) {
    Launch(2);
    for (const std::string name : {"", "Ada"}) {
        SCOPED_TRACE(name);
        // Set before the popups open, as each pass checks what the name popup shows on opening.
        // The empty string stands for no name chosen.
        game::team::BandCustom::SetMyUserNameCached(name);
        Open();
        ASSERT_TRUE(TapPopup("SettingPopup/Root/Foot/ChangeName"));
        ASSERT_TRUE(WaitForPopup(game::team::InputNamePopup::kName));
        auto* popup = Driver().Find("PopupParent/InputNamePopup")->GetComponent<game::team::InputNamePopup>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->inputField->Text(), name);
        EXPECT_EQ(popup->description->GetText(),
                  name.empty() ? "Please type your name\nto join a Guild" : "Enter new name:");
        // Leaves the page free, so the next pass can tap the settings button again.
        ui::PopupManager::Instance().CloseAllImmediate();
        Settle();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(SettingPopupTest, WherePersonalisedAdsNeedConsentThePlayerCanChangeTheChoice) {
    std::string country = "US";
    test::TempFolder device("gf-device");
    // The hook holds `country` by reference, so each startup builds its device with the value of
    // that moment: "US" at the launch, "DE" at the relaunch. It must be set before Launch.
    beforeStartup = [&] {
        platform::NativeInterface::Use(std::make_unique<test::CountryDevice>(device.Path(), country));
    };
    const std::string row = "PopupParent/SettingPopup/Root/Foot/ChangeConsent";
    Launch(2);
    Open();
    EXPECT_FALSE(Shown(row));
    TapPopup("SettingPopup/Root/Close");
    Settle();

    country = "DE";
    Relaunch();
    // Starts from a refusal, so the agreement found at the end can only come from the form.
    platform::Platform::Instance().SetTargetingAdsAgreed(false);
    Open();
    ASSERT_TRUE(Shown(row));
    ASSERT_TRUE(TapPopup("SettingPopup/Root/Foot/ChangeConsent"));
    ASSERT_TRUE(Driver().WaitFor("ConsentForm/Root/Consent")) << Driver().Error();
    EXPECT_TRUE(Shown("PopupParent/SettingPopup/ConsentCurtain"));
    ASSERT_TRUE(Driver().Tap("ConsentForm/Root/Consent")) << Driver().Error();
    // The stored answers are read only after the curtain has gone, when the form's result has come
    // back to the settings.
    ASSERT_TRUE(FramesUntil([&] { return !Shown("PopupParent/SettingPopup/ConsentCurtain"); }));
    Driver().Frame();
    // The answer is kept in two places, the platform's flag and the consent data, and both must
    // agree.
    EXPECT_TRUE(platform::Platform::Instance().IsTargetingAdsAgreed());
    EXPECT_TRUE(platform::consent::CMPDataAccess::IsAgreed());
    // Back on the settings, which take taps again: nothing of the consent screens stays over them.
    EXPECT_EQ(Driver().Find("QLConsent"), nullptr);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_TRUE(TapPopup("SettingPopup/Root/Close"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// Each way out of the form opened from the settings: a refusal stores the refusal, and the back
// key closes the form alone, keeping what is stored; the settings under it take taps again.
TEST_F(SettingPopupTest, TheFormFromTheSettingsIsLeftByARefusalOrTheBackKey) {
    test::TempFolder device("gf-device");
    beforeStartup = [&] {
        platform::NativeInterface::Use(std::make_unique<test::CountryDevice>(device.Path(), "DE"));
    };
    Launch(2);
    // Starts from an agreement, so the first way out has something to change.
    platform::Platform::Instance().SetTargetingAdsAgreed(true);
    Open();
    const std::string curtain = "PopupParent/SettingPopup/ConsentCurtain";
    struct Way {
        const char* name;
        std::function<bool()> leave;
    };
    // The order matters. The refusal stores false, and the back key must then leave that as it is;
    // with the back key first, the stored agreement would still stand and the shared checks below
    // would fail.
    const Way ways[] = {
        {"refusal", [&] { return Driver().Tap("ConsentForm/Root/DoNotConsent"); }},
        {"back key",
         [&] {
             // Back gives no result to pass on, so the lambda reports success and the checks after
             // it decide.
             Driver().Back();
             return true;
         }},
    };
    for (const Way& way : ways) {
        ASSERT_TRUE(TapPopup("SettingPopup/Root/Foot/ChangeConsent")) << way.name;
        ASSERT_TRUE(Driver().WaitFor("ConsentForm/Root/Consent")) << Driver().Error();
        ASSERT_TRUE(way.leave()) << way.name << ": " << Driver().Error();
        // Curtain and screen lock are waited for together, because either one left behind would
        // keep taps from the settings.
        EXPECT_TRUE(FramesUntil([&] { return !Shown(curtain) && !foundation::ScreenLock::IsLock(); }, 5))
            << way.name;
        Driver().Frame();
        EXPECT_EQ(Driver().Find("ConsentForm"), nullptr) << way.name;
        EXPECT_EQ(Driver().Find("QLConsent"), nullptr) << way.name;
        EXPECT_TRUE(Shown("PopupParent/SettingPopup/Root/Close")) << way.name;
        EXPECT_FALSE(platform::Platform::Instance().IsTargetingAdsAgreed()) << way.name;
        EXPECT_EQ(platform::consent::CMPDataAccess::GetVendorConsents(), "00") << way.name;
    }
    // The back key reaches the settings again once the form has gone.
    Driver().Back();
    EXPECT_TRUE(FramesUntil([&] { return !ui::PopupManager::Instance().CurrentPopup(); }, 5));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;

    // A quit with the form up takes it down with the rest.
    Open();
    ASSERT_TRUE(TapPopup("SettingPopup/Root/Foot/ChangeConsent"));
    ASSERT_TRUE(Driver().WaitFor("ConsentForm/Root/Consent")) << Driver().Error();
    // Relaunches with the form still open and unanswered.
    Relaunch();
    EXPECT_EQ(Driver().Find("ConsentForm"), nullptr);
}

}  // namespace
