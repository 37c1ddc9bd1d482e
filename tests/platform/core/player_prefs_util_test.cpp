/*
 * Pins down how PlayerPrefsUtil keeps dates, bools and whole records in a store of plain strings
 * and ints. Each test starts its own PlatformApp, then writes on one side and reads on the other,
 * so the stored form and the conversion are checked apart. The log capture tells a silent default
 * from a logged one.
 */
#include "platform/core/player_prefs_util.h"

#include <gtest/gtest.h>

#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::PlayerPrefsUtil;
using platform::SafeConvertUtil;

// The raw store beneath the utility, used to see the exact stored form and to plant values the
// utility would not write itself.
host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

TEST(PlayerPrefsUtil, DatesUseOneFixedTextAndAnUnreadableOneGivesTheDefault) {
    test::PlatformApp run;
    PlayerPrefsUtil::SetDateTime("d", host::DateTime(2024, 1, 5, 7, 8, 9));
    EXPECT_EQ(Prefs().GetString("d"), "2024-01-05 07:08:09");
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("d"), host::DateTime(2024, 1, 5, 7, 8, 9));

    const host::DateTime fallback(2000, 1, 1);
    test::LogCapture log;
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("absent", fallback), fallback);
    EXPECT_TRUE(log.Lines().empty());
    // Month, day and hour lack their leading zero. The text is refused instead of being read
    // leniently, and the caller gets the fallback plus a log line quoting the text.
    Prefs().SetString("loose", "2024-1-5 7:08:09");
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("loose", fallback), fallback);
    EXPECT_TRUE(log.Contains("SafeConvertUtil.TryStringToDateTime parse Error : 2024-1-5 7:08:09"));
    EXPECT_THROW(PlayerPrefsUtil::GetDateTime("absent"), std::invalid_argument);
    EXPECT_THROW(SafeConvertUtil::StringToDateTime("2024-01-05T07:08:09"), std::invalid_argument);
}

TEST(PlayerPrefsUtil, BoolsAreNonZeroInts) {
    test::PlatformApp run;
    EXPECT_TRUE(PlayerPrefsUtil::GetBool("b", true));
    EXPECT_FALSE(PlayerPrefsUtil::GetBool("b"));
    // The default passed in is the opposite of the expected answer, so a read that ignored the
    // stored int would fail its row. 7 and -1 show that the test is against zero, not for one.
    for (const auto& [stored, read] : {std::pair{0, false}, {1, true}, {7, true}, {-1, true}}) {
        Prefs().SetInt("b", stored);
        EXPECT_EQ(PlayerPrefsUtil::GetBool("b", !read), read) << stored;
    }
    PlayerPrefsUtil::SetBool("b", true);
    EXPECT_EQ(Prefs().GetInt("b"), 1);
    PlayerPrefsUtil::SetBool("b", false);
    EXPECT_EQ(Prefs().GetInt("b"), 0);
}

TEST(PlayerPrefsUtil, AnEmptyKeyIsLoggedAndTheOperationGoesOn) {
    test::PlatformApp run;
    test::LogCapture log;
    PlayerPrefsUtil::SetBool("", true);
    EXPECT_TRUE(log.Contains("[ASSERT]_PlayerPrefsUtil.SetBool_key_instance_is_null_or_empty"));
    // The default is false, so a true answer can only come from the write above: the logged
    // assertion did not stop it.
    EXPECT_TRUE(PlayerPrefsUtil::GetBool("", false));
}

struct Login {
    std::string id;
    int provider = 0;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("provider", provider);
    }
};

TEST(PlayerPrefsUtil, RecordsRoundTripAndABrokenOneThrows) {
    test::PlatformApp run;
    EXPECT_FALSE(PlayerPrefsUtil::GetObject<Login>("login"));
    EXPECT_EQ(PlayerPrefsUtil::GetObject<Login>("login", {"none", 9}).provider, 9);
    PlayerPrefsUtil::SetObject("login", Login{"p-17", 2});
    const auto back = PlayerPrefsUtil::GetObject<Login>("login");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "p-17");
    EXPECT_EQ(back->provider, 2);
    // The text stops after its first member name. The key is present but the JSON is incomplete,
    // so the read throws instead of giving the empty result of an absent key.
    Prefs().SetString("login", "{\"id\":");
    EXPECT_THROW(PlayerPrefsUtil::GetObject<Login>("login"), foundation::JsonError);
}

}  // namespace
