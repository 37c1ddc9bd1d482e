#include "platform/native/native_interface.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/config/profile.h"
#include "host/core/preferences.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/native/desktop_ext.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::DesktopExt;
using platform::NativeInterface;

// Counts what the facade asks of the device.
struct CountingDevice : platform::DummyExt {
    // One answer per call, with the call count doubling as the index, so a test has to supply at
    // least as many answers as the device will be asked for.
    std::vector<std::string> answers;
    int asked = 0;
    std::string GetCurrentLocaleID() override { return answers[static_cast<std::size_t>(asked++)]; }
};

TEST(NativeInterface, KeepsTheFirstLocaleThatIsNotEmpty) {
    test::PlatformApp run;
    auto device = std::make_unique<CountingDevice>();
    device->answers = {"", "", "DE", "FR"};
    // Ownership moves to the facade on the next line; this plain pointer stays usable only while
    // that device remains installed.
    auto* counting = device.get();
    NativeInterface::Use(std::move(device));
    // Five reads ask the device three times: two empty answers are not kept, "DE" is, and the last
    // two reads repeat it. "FR" is therefore never reached.
    for (const auto* expected : {"", "", "DE", "DE", "DE"})
        EXPECT_EQ(NativeInterface::GetCurrentLocaleID(), expected);
    EXPECT_EQ(counting->asked, 3);
}

TEST(NativeInterface, RecordsTheRecoverPointBeforeTheDeviceActs) {
    test::PlatformApp run;
    auto context = std::make_shared<platform::PlatformContext>();
    context->Initialize();
    NativeInterface::Use(std::make_unique<platform::DummyExt>());
    test::LogCapture log;
    // The empty app id is logged as a complaint, but the recover point is recorded all the same.
    NativeInterface::OpenReviewPage("");
    EXPECT_EQ(context->recoverPoint, "openReviewPage");
    EXPECT_TRUE(log.Contains("[ASSERT]_NativeInterface.OpenReviewPage_appid_instance_is_null_or_emtpy"));
    // Dropping the earlier complaint lets the error check below speak for the alert alone.
    log.Clear();
    NativeInterface::SystemAlert("Gift", "Receive Items", "OK");
    EXPECT_EQ(context->recoverPoint, "alert");
    EXPECT_TRUE(log.Errors().empty());  // one button, no complaint
    NativeInterface::SystemAlert("", "m", "OK");
    EXPECT_TRUE(log.Contains("[ASSERT]_NativeInterface.SystemAlert_title_instance_is_null_or_empty"));
    EXPECT_EQ(NativeInterface::VendorIdentifier(), "empty");
    EXPECT_TRUE(NativeInterface::CanOpenURL("anything"));
    // The build's own version, the one the profile compares across updates.
    EXPECT_EQ(NativeInterface::GetBundleVersion(), foundation::Profile().CurrentVersion());
    // Rules out the equality above holding merely because both sides report 0.0.0.
    EXPECT_NE(NativeInterface::GetBundleVersion(), "0.0.0");
}

TEST(DesktopExt, LocaleComesFromTheEnvironmentsLocaleName) {
    // The id is the part after "_" or "-", cut before any "." or "@": "en_GB@euro" gives "GB". A
    // name without a separator is returned unchanged, so "fr" stays lowercase, while "C" and
    // "POSIX" name no region and give an empty id.
    for (const auto& [locale, id] : {std::pair{"de_DE.UTF-8", "DE"},
                                     {"fr", "fr"},
                                     {"pt-BR", "BR"},
                                     {"en_GB@euro", "GB"},
                                     {"C", ""},
                                     {"POSIX", ""},
                                     {"", ""}}) {
        EXPECT_EQ(DesktopExt::LocaleIdOf(locale), id) << locale;
    }
}

TEST(DesktopExt, TheDeviceIdIsMadeOnceAndKept) {
    test::PlatformApp run;
    const auto folder = host::DataFolder();
    // Each call uses a new device object, so equal ids can only come from the file in the data
    // folder.
    const auto id = DesktopExt(folder, {}).VendorIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(DesktopExt(folder, {}).VendorIdentifier(), id);  // a new start reads it back
    {
        // The temporary stream is destroyed at the end of the statement, which writes the text out
        // before the next device reads the file.
        std::ofstream(folder / DesktopExt::kDeviceIdFile) << "not-an-id";
    }
    const auto remade = DesktopExt(folder, {}).VendorIdentifier();
    // Content that is not an id is replaced by a new one, and the last check shows that the
    // replacement is stored too.
    EXPECT_NE(remade, id);
    EXPECT_EQ(DesktopExt(folder, {}).VendorIdentifier(), remade);
}

TEST(DesktopExt, OpensOnlyWebAndMailAddressesAsOneArgument) {
    test::PlatformApp run;
    std::vector<std::vector<std::string>> started;
    // The launcher only records its arguments and reports success, so no browser is started by the
    // test.
    DesktopExt device(host::DataFolder(), [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    test::LogCapture log;
    // Quotes, "&" and "$(" have meaning to a shell. The address must arrive unchanged as a single
    // argument, which shows that no shell command line is built from it.
    const std::string withQuote = "https://example.org/a?b=1&c='$(reboot)'";
    for (const auto& url :
         {std::string("https://example.org/help"), withQuote, std::string("mailto:help@example.org")})
        device.OpenURL(url);
    // In turn: text the opener would read as an option, a local file, an address with a space, a
    // script scheme, and a web scheme with nothing after it. Only the three addresses above reach
    // the launcher.
    for (const auto* refused : {"--help", "file:///etc/passwd", "https://a b", "javascript:x", "https://"})
        device.OpenURL(refused);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", withQuote}));
    EXPECT_FALSE(device.CanOpenURL("--help"));
    EXPECT_TRUE(device.CanOpenURL("http://example.org"));
}

TEST(DesktopExt, AlertsAlwaysAnswerAndNeverChooseForThePlayer) {
    test::PlatformApp run;
    std::vector<bool> answers;
    // An empty cancel label makes this a one-button alert, which can be answered true because
    // there is nothing to choose. The second alert has two buttons and is answered false, so the
    // deletion is not confirmed on the player's behalf.
    NativeInterface::SystemAlert("Account", "Your account was deleted", "OK", "",
                                 [&](bool ok) { answers.push_back(ok); });
    NativeInterface::ShowAlert("Delete?", "This cannot be undone", "Delete", "Keep",
                               [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());  // answered from the frame loop, as a device would
    run.Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST(DesktopExt, GivesTheProfileItsIdAndMemory) {
    test::PlatformApp run;
    auto& profile = foundation::Profile::Instance();
    profile.SetDevice(NativeInterface::ProfileDevice());
    // A separate device on the same folder reads the same id file, so the profile's id must match
    // it.
    EXPECT_EQ(profile.VID(), DesktopExt(host::DataFolder(), {}).VendorIdentifier());
    EXPECT_GT(profile.UsedMemory(), 1.0f);
}

TEST(DesktopExt, GoingToTheBackAfterQuittingEndsTheApp) {
    test::PlatformApp run;
    bool quit = false;
    auto subscription = run.App().onQuit.Connect([&] { quit = true; });
    // The quit signal has to be raised during this call, as no frame runs before the checks.
    NativeInterface::MoveTaskToBack();
    EXPECT_TRUE(quit);
    EXPECT_TRUE(run.App().IsQuitting());
}

}  // namespace
