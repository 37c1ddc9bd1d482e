/*
 * Checks how dotted versions are parsed and ordered, how a catalogue picks the bundle version an
 * app can use, how it passes through JSON and preferences, and how the helper builds keys, paths
 * and time-outs. The first two tests need only plain values; the last two go through
 * StoredPreferences and so start an AppRun first. Cloud text spells a bundle name with "|" where
 * the device uses "/", and ConvertCloudKeys turns the first into the second.
 */
#include "platform/bundles/bundle_versions.h"

#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "support/log_capture.h"

namespace {

using platform::AssetBundleVersion;
using platform::AssetBundleVersionCatalog;
using platform::DottedVersion;

// The constructor leaves isTestVersion true, which TestOnly relies on. Clearing it here lets the
// entry count when test versions are excluded.
AssetBundleVersion Shipped(int version, std::string minimum = "1.0") {
    AssetBundleVersion entry(version, std::move(minimum));
    entry.isTestVersion = false;
    return entry;
}
AssetBundleVersion TestOnly(int version) {
    return AssetBundleVersion(version, "1.0");
}

TEST(DottedVersion, ComparesPartByPartWithMissingPartsLowest) {
    // A missing part ranks below a zero one. Parts compare as numbers, so "00" equals "0" and 9
    // comes before 10, where a comparison as text would put "10.0" first.
    EXPECT_LT(DottedVersion("1.2"), DottedVersion("1.2.0"));
    EXPECT_LT(DottedVersion("23.1115.9"), DottedVersion("23.1116.00"));
    EXPECT_EQ(DottedVersion("23.1116.00"), DottedVersion("23.1116.0"));
    EXPECT_LT(DottedVersion("9.0"), DottedVersion("10.0"));
    EXPECT_EQ(DottedVersion("22.0314.09").ToString(), "22.314.9");
    // One part is too few and five are too many. Empty parts, signs, letters and suffixes throw
    // instead of being read as zero.
    for (const char* bad : {"", "1", "1.", "1.2.3.4.5", "a.b", "1.-2", "1..2", "24.101.0-beta"})
        EXPECT_THROW(DottedVersion{bad}, std::invalid_argument) << bad;
}

TEST(AssetBundleVersionCatalog, HighestAvailableVersionFollowsTheFirstEntryRule) {
    struct Case {
        const char* what;
        std::vector<AssetBundleVersion> list;
        bool includeTest;
        int expected;
    };
    // With test versions excluded, {test 3, shipped 1, shipped 2} still gives 3: the first entry
    // is the starting candidate and neither 1 nor 2 beats it. A list holding only excluded entries
    // gives 0.
    const Case cases[] = {
        {"a version above the app is skipped", {Shipped(1, "1.0"), Shipped(2, "9.0")}, false, 1},
        {"test versions excluded", {Shipped(1), TestOnly(2)}, false, 1},
        {"test versions included", {Shipped(1), TestOnly(2)}, true, 2},
        {"only test versions, excluded", {TestOnly(4), TestOnly(5)}, false, 0},
        {"the first entry starts as candidate", {TestOnly(3), Shipped(1), Shipped(2)}, false, 3},
        {"ties keep the earlier entry", {Shipped(2), Shipped(2)}, false, 2},
        {"empty list", {}, true, 0},
    };
    const DottedVersion app("2.0");
    for (const auto& c : cases) {
        AssetBundleVersionCatalog catalog;
        catalog.versionDict.emplace_back("dataset/master", c.list);
        EXPECT_EQ(catalog.GetHighestAvailableVersion("dataset/master", c.includeTest, app), c.expected)
            << c.what;
        // An unknown bundle gives 0, the same answer as an empty list.
        EXPECT_EQ(catalog.GetHighestAvailableVersion("dataset/other", c.includeTest, app), 0) << c.what;
    }
    AssetBundleVersionCatalog broken;
    // The minimum is parsed during the lookup, not when the entry is built, so a malformed one
    // surfaces only here.
    broken.versionDict.emplace_back("x", std::vector{Shipped(1), Shipped(2, "soon")});
    EXPECT_THROW(broken.GetHighestAvailableVersion("x", true, app), std::invalid_argument);
}

TEST(AssetBundleVersionCatalog, ReadsAndWritesItsJsonAndTurnsCloudKeysBack) {
    test::AppRun run;
    test::LogCapture log;
    // A bundle whose versions are not a list makes the whole text unreadable.
    EXPECT_FALSE(platform::BundleSerializer::Deserialize(R"({"versionDict": {"plain": [], "odd": 1}})"));
    EXPECT_EQ(log.Errors().size(), 1u);
    log.Clear();

    auto good = platform::BundleSerializer::Deserialize(R"({"versionDict": {
        "dataset|master": [{"version": 1, "minAppVersion": "1.0", "isTestVersion": false}, {"version": 2}],
        "plain": []}})");
    ASSERT_TRUE(good);
    good->ConvertCloudKeys();
    // Conversion moves the bundle behind "plain", though it came first in the text.
    EXPECT_EQ(good->GetBundleNames(), (std::vector<std::string>{"plain", "dataset/master"}));
    ASSERT_NE(good->Find("dataset/master"), nullptr);
    EXPECT_EQ(good->Find("dataset/master")->at(1).version, 2);
    EXPECT_FALSE(good->Find("dataset/master")->at(1).minAppVersion);
    int conversions = 0;
    for (const auto& line : log.Lines())
        conversions += line.message == "Deserialized Key converted: dataset|master -> dataset/master";
    EXPECT_EQ(conversions, 1);

    platform::BundleSerializer::SaveJson("catalog", *good);
    const auto stored = foundation::StoredPreferences().GetString("catalog");
    // Version 2 is the last entry of the last bundle, so no minimum may follow it; version 1
    // writes one of its own earlier.
    EXPECT_EQ(stored.find("minAppVersion", stored.find("\"version\": 2")), std::string::npos)
        << "an absent minimum is left out: " << stored;
    auto back = platform::BundleSerializer::LoadJson("catalog");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->versionDict, good->versionDict);

    log.Clear();
    // A key never stored and a JSON null both mean no catalogue and log nothing, unlike broken
    // text.
    EXPECT_FALSE(platform::BundleSerializer::LoadJson("never stored"));
    EXPECT_FALSE(platform::BundleSerializer::Deserialize("null"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(platform::BundleSerializer::Deserialize("{\"versionDict\": 3"));
    EXPECT_TRUE(log.Contains("Json Deserialize Error!!"));
}

TEST(AssetBundleVersionHelper, KeysPathsAndTimeOuts) {
    test::AppRun run;
    using Helper = platform::AssetBundleVersionHelper;
    EXPECT_EQ(Helper::GetUserVersion("dataset/master"), 0);
    Helper::SetUserVersion("dataset/master", 4);
    EXPECT_EQ(foundation::StoredPreferences().GetInt("user_asset_bundle_version_key_dataset/master"), 4);
    EXPECT_EQ(Helper::GetRemoteVersionPath("Android"), "version_data/Android");
    // The remote path takes the "|" spelling, since a "/" inside the name would read as one more
    // level.
    EXPECT_EQ(Helper::GetRemoteVersionPath("Android", "dataset/master"),
              "version_data/Android/versionDict/dataset|master");
    EXPECT_EQ(Helper::GetResourcePath("LinuxPlayer"), "AssetBundle/StandaloneLinux64/version");
    EXPECT_THROW(Helper::GetResourcePath("Amiga"), std::invalid_argument);
    // Rounds to whole seconds, halves to the even one: 2.5 gives 2 and 3.5 gives 4, while 0.4
    // drops to 0.
    for (auto [seconds, ms] : {std::pair{2.5, 2000}, {3.0, 3000}, {3.5, 4000}, {0.4, 0}})
        EXPECT_EQ(Helper::TimeoutMilliseconds(seconds), ms) << seconds;
}

}  // namespace
