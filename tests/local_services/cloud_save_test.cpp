#include <signal.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

std::string Session(const json& account) {
    return account.value("session", "");
}

// A form value as the game's client escapes it.
std::string Escape(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Posts a form, gzip-compressed, as the game sends its saves.
Answer PostForm(ServicesProcess& services, const std::string& path, const std::string& form,
                const std::string& apiKey) {
    httplib::Client client("127.0.0.1", services.Process().Port());
    client.set_read_timeout(5);
    client.set_compress(true);
    auto answer = client.Post(path.c_str(), {{"apiKey", apiKey}}, form, "application/x-www-form-urlencoded");
    if (!answer) return {};
    return {answer->status, json::parse(answer->body, nullptr, false)};
}

json Load(ServicesProcess& services, const json& player, const std::string& mark, int keyCounts) {
    return services
        .Post("/plessary/LoadDataIfNotEqual",
              {{"deviceId", "dev"}, {"lastUpdatedAt", mark}, {"keyCounts", keyCounts}}, Session(player))
        .record;
}

TEST(CloudSaveService, ASaveIsWrittenWholeThenBySliceAndComparedByItsMark) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    EXPECT_EQ(Load(services, player, "NONE", 1)["result"], "firstSync");

    // A slice whose text holds what a form must escape arrives intact.
    const std::string slice = json{{"note", "a&b=c d+e%"}, {"coins", 5}}.dump();
    Answer replaced = PostForm(services, "/plessary/ReplaceDataIfNotEqual",
                               "deviceId=dev&lastUpdatedAt=NONE&clientData[userglobaldata]=" + Escape(slice),
                               Session(player));
    ASSERT_EQ(replaced.status, 200) << replaced.record.dump();
    ASSERT_EQ(replaced.record["result"], "success");
    const std::string mark = replaced.record["lastUpdatedAt"];

    // The device that wrote it hears that nothing changed; one with another mark gets the save.
    json same = Load(services, player, mark, 1);
    EXPECT_EQ(same["result"], "success");
    EXPECT_TRUE(same["isEqual"]);
    EXPECT_EQ(same["lastUpdatedAt"], mark);
    json stale = Load(services, player, "NONE", 1);
    EXPECT_FALSE(stale["isEqual"]);
    EXPECT_EQ(stale["serverData"]["userglobaldata"], slice);
    EXPECT_FALSE(Load(services, player, mark, 2)["isEqual"]);  // a device that holds another slice

    // The same data again changes nothing, the mark included.
    Answer again = PostForm(services, "/plessary/ReplaceDataIfNotEqual",
                            "deviceId=dev&clientData[userglobaldata]=" + Escape(slice), Session(player));
    EXPECT_EQ(again.record["result"], "No Need for Data Sync");
    EXPECT_EQ(again.record["lastUpdatedAt"], mark);

    // A slice's update renews the mark; the other player's save stays their own.
    const std::string next = json{{"coins", 9}}.dump();
    Answer updated = PostForm(services, "/plessary/UpdateData",
                              "deviceId=dev&maps[userglobaldata]=" + Escape(next), Session(player));
    ASSERT_EQ(updated.record["result"], "success");
    EXPECT_NE(updated.record["lastUpdatedAt"], mark);
    EXPECT_EQ(Load(services, player, mark, 1)["serverData"]["userglobaldata"], next);
    EXPECT_EQ(Load(services, other, "NONE", 1)["result"], "firstSync");

    // The save outlives a restart of the services and goes with the account.
    services.Restart();
    EXPECT_TRUE(Load(services, player, updated.record["lastUpdatedAt"], 1)["isEqual"]);
    ASSERT_EQ(services.Post("/orlim/login/DeleteId", nullptr, Session(player)).status, 200);
    const json fresh = services.NewAccount();
    EXPECT_EQ(Load(services, fresh, "NONE", 1)["result"], "firstSync");
}

// Only the account's current device (the one that last registered) adds to the save: an older
// copy elsewhere is refused with the reason the game maps, never written over the newer save.
TEST(CloudSaveService, AnUploadFromADeviceThatIsNotTheCurrentOneIsRefused) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const auto update = [&](const std::string& device, int coins) {
        return PostForm(
            services, "/plessary/UpdateData",
            "deviceId=" + device + "&maps[userglobaldata]=" + Escape(json{{"coins", coins}}.dump()),
            Session(player));
    };
    const auto coins = [&] {
        return json::parse(Load(services, player, "NONE", 1)["serverData"].value("userglobaldata", "{}"))
            .value("coins", -1);
    };
    // The first device to upload to an account with none becomes its current device.
    ASSERT_EQ(update("A", 426).status, 200);
    ASSERT_EQ(services.Post("/plessary/UpdateDeviceId", {{"deviceId", "B"}}, Session(player)).status, 200);
    ASSERT_EQ(update("B", 1354).status, 200);

    Answer stale = update("A", 400);
    EXPECT_EQ(stale.status, 403);
    EXPECT_EQ(stale.record["reason"], "Unauthorized device");
    EXPECT_EQ(coins(), 1354);
    // Registering again (after the device has synced) makes it current; replacing the save
    // (the device's copy chosen) does too.
    ASSERT_EQ(services.Post("/plessary/UpdateDeviceId", {{"deviceId", "A"}}, Session(player)).status, 200);
    EXPECT_EQ(update("A", 1400).status, 200);
    EXPECT_EQ(update("B", 1).status, 403);
    ASSERT_EQ(PostForm(services, "/plessary/ReplaceDataIfNotEqual",
                       "deviceId=B&clientData[userglobaldata]=" + Escape(json{{"coins", 7}}.dump()),
                       Session(player))
                  .status,
              200);
    EXPECT_EQ(update("A", 2).status, 403);
    EXPECT_EQ(coins(), 7);

    // Only the current device hears that it holds the save. Another one with the same mark (it
    // took the save, then another device registered) is sent the save, so that it registers and
    // its player is asked, instead of being refused at every start.
    const auto loadAs = [&](const std::string& device) {
        const std::string mark = Load(services, player, "NONE", 1)["lastUpdatedAt"];
        return services
            .Post("/plessary/LoadDataIfNotEqual",
                  {{"deviceId", device}, {"lastUpdatedAt", mark}, {"keyCounts", 1}}, Session(player))
            .record;
    };
    EXPECT_TRUE(loadAs("B")["isEqual"]);
    const json other = loadAs("A");
    EXPECT_FALSE(other["isEqual"]);
    EXPECT_EQ(json::parse(other["serverData"].value("userglobaldata", "{}")).value("coins", -1), 7);
}

// The save as a whole holds at most 100 slices, however many calls bring them: the call that
// would pass the bound is refused and keeps nothing, so the device can always sync again.
TEST(CloudSaveService, UpdatesCannotGrowASavePastItsSliceBound) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const auto slices = [](int first, int count) {
        std::string form = "deviceId=dev";
        for (int i = first; i < first + count; ++i)
            form += "&maps[k" + std::to_string(i) + "]=%7B%7D";
        return form;
    };
    Answer full = PostForm(services, "/plessary/UpdateData", slices(0, 100), Session(player));
    ASSERT_EQ(full.status, 200) << full.record.dump();
    EXPECT_EQ(PostForm(services, "/plessary/UpdateData", slices(50, 50), Session(player)).status, 200);
    Answer past = PostForm(services, "/plessary/UpdateData", slices(99, 2), Session(player));
    EXPECT_EQ(past.status, 409);
    EXPECT_EQ(past.record["reason"], "Error occured in update data");
    const json same = Load(services, player, full.record["lastUpdatedAt"], 100);
    EXPECT_EQ(same["serverData"].size(), 100u);
    EXPECT_FALSE(same["serverData"].contains("k100"));
    // The device that holds the whole save is told so.
    const std::string mark = same["lastUpdatedAt"];
    EXPECT_TRUE(Load(services, player, mark, 100)["isEqual"]);

    // A request the services cannot take is "Invalid input", as the game's client reads it.
    Answer invalid =
        PostForm(services, "/plessary/UpdateData", "deviceId=dev&maps[k1]=not%20json", Session(player));
    EXPECT_EQ(invalid.status, 400);
    EXPECT_EQ(invalid.record["reason"], "Invalid input");
}

// Killed at random moments while a device's uploads stream in, the services come back with their
// database intact, holding the last acknowledged save (or the one in flight at the kill).
TEST(CloudSaveService, AKillDuringUploadsKeepsTheLastAcknowledgedSave) {
    const char* given = std::getenv("GF_CLOUD_SAVE_KILLS");
    const int kills = given ? std::atoi(given) : 200;
    ServicesProcess services;
    const json player = services.NewAccount();
    std::mt19937 random(29);
    int acknowledged = 0;
    for (int round = 0; round < kills; ++round) {
        std::atomic<int> last{acknowledged};
        std::atomic<bool> stop{false};
        std::thread uploader([&] {
            for (int value = last + 1; !stop; ++value) {
                const std::string form =
                    "deviceId=dev&maps[userglobaldata]=" + Escape(json{{"saves", value}}.dump());
                Answer answer = PostForm(services, "/plessary/UpdateData", form, Session(player));
                if (answer.status != 200) break;
                last = value;
            }
        });
        // The kill comes at a random moment once this round's uploads are streaming, so that
        // every round kills during uploads however slow the machine is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (last == acknowledged && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (last == acknowledged) {
            stop = true;
            uploader.join();
            FAIL() << "no upload landed in round " << round;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 12'000));
        kill(services.Process().Pid(), SIGKILL);
        stop = true;
        uploader.join();
        services.Process().Terminate();
        services.Start();
        const json read = Load(services, player, "NONE", 1);
        ASSERT_EQ(read["result"], "success") << "round " << round;
        const int stored = json::parse(read["serverData"].value("userglobaldata", "{}")).value("saves", 0);
        EXPECT_GE(stored, last.load()) << "round " << round;
        EXPECT_LE(stored, last.load() + 1) << "round " << round;
        acknowledged = stored;
    }
    EXPECT_GE(acknowledged, kills);  // every round acknowledged at least one upload
}

}  // namespace
