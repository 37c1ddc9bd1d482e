#include "platform/realtime/remote_data.h"

#include "../accounts/social_devices.h"

namespace {

using namespace social_test;
using platform::realtime::RemoteDataError;
using platform::realtime::RemoteDataHelper;

struct Pad {
    int level = 0;
    std::vector<std::string> boosters;
    std::optional<std::string> theme;
    bool operator==(const Pad&) const = default;
    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("boosters", boosters);
        v("theme", theme);
    }
};

using RemoteDataTest = SocialDevices;

TEST_F(RemoteDataTest, ValuesUnderTheAccountsBranchComeBackAsTheyWent) {
    // Before the account exists nothing is kept.
    EXPECT_FALSE(Await(RemoteDataHelper::SaveToUserJsonAsync("pad", Pad{})));
    ASSERT_EQ(StartLogin(), LoginResult::Success);

    const Pad pad{7, {"wand", "broom"}, "night"};
    EXPECT_TRUE(Await(RemoteDataHelper::SaveToUserJsonAsync("pad", pad)));
    EXPECT_EQ(Await(RemoteDataHelper::LoadFromUserAsync<Pad>("pad")), pad);
    EXPECT_EQ(Await(RemoteDataHelper::LoadFromUserAsync<int>("pad/level")), 7);
    // A key never written is none, and no failure.
    EXPECT_EQ(Await(RemoteDataHelper::LoadFromUserAsync<Pad>("never")), std::nullopt);
    EXPECT_FALSE(Await(RemoteDataHelper::LoadFromUserAsync("never")).Exists);

    std::optional<bool> saved;
    RemoteDataHelper::SaveToUserJson("score", 1200, [&](bool ok) { saved = ok; });
    RunWhile([&] { return !saved; });
    EXPECT_EQ(saved, true);
    EXPECT_TRUE(Await(RemoteDataHelper::RemoveAtUserAsync("pad")));
    EXPECT_EQ(Await(RemoteDataHelper::LoadFromUserAsync<Pad>("pad")), std::nullopt);
    EXPECT_EQ(Await(RemoteDataHelper::LoadFromUserAsync<int>("score")), 1200);

    // Another account's branch and the rest of the tree are refused, and the callback hears so.
    saved.reset();
    RemoteDataHelper::SaveToRoot("user_root/someone-else/score", 1, [&](bool ok) { saved = ok; });
    RunWhile([&] { return !saved; });
    EXPECT_EQ(saved, false);
    auto refused = RemoteDataHelper::LoadFromRootAsync("leaderboard");
    RunWhile([&] { return !refused.IsDone(); });
    EXPECT_TRUE(refused.IsFaulted());

    // A database that cannot be asked is a failure of the load, not a value that is not there.
    services.Terminate();
    auto unreachable = RemoteDataHelper::LoadFromUserAsync<int>("score");
    RunWhile([&] { return !unreachable.IsDone(); });
    EXPECT_THROW(unreachable.Result(), RemoteDataError);
}

}  // namespace
