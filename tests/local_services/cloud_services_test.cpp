// The services behind the game's cloud SDK, control center, crash reporter, help desk and content
// delivery, through the real process.
#include "local_services/core/cipher.h"
#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

// The same pair serves both directions: ProfilePath seals the request with it and Profile opens
// the answer with it, so these tests pass only while the services' process works with this key and
// IV too.
const local_services::core::CipherKey kKey{test::kRequestKey, test::kRequestIv};

// A record without a session gives an empty string, so a failed account creation shows up as a
// refused request further on and not as an exception here.
std::string Session(const json& account) {
    return account.value("session", "");
}

// The profile request as the device sends it: its parameters sealed into "data".
std::string ProfilePath(const std::string& parameters) {
    const auto sealed = local_services::core::SealText(parameters, kKey);
    // The sealed text is percent-escaped so that a character with a meaning of its own in a query
    // string still reaches the services unchanged.
    return "/control/api/v1/profile?data=" + httplib::detail::encode_query_param(*sealed);
}

// Gives a null value when the body does not open under the key, and a discarded one when it opens
// but is not JSON. Neither can be read like a profile, so a caller that may meet an error passes
// status and asserts it before looking at fields.
json Profile(ServicesProcess& services, const json& account, int* status = nullptr) {
    std::string raw;
    Answer answer = services.Get(ProfilePath("protocolVer=2.1&vid=device-1"), Session(account), &raw);
    if (status) *status = answer.status;
    const auto opened = local_services::core::OpenText(raw, kKey);
    return opened ? json::parse(*opened, nullptr, false) : json();
}

// Two players get messages so that the profile can be checked both for what it holds and for what
// it must leave out. The texts are posted percent-escaped and expected back in the same form: the
// services do not unescape them.
TEST(ControlCenter, TheProfileAnswersTheLevelAndThePlayersOwnMessagesSealed) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    ASSERT_EQ(services
                  .Post("/developer/PostMessage", {{"userId", player["userId"]},
                                                   {"title", "Hello%20there"},
                                                   {"desc", "Coins%21"},
                                                   {"item", "gamemoney"},
                                                   {"amount", 50}})
                  .status,
              200);
    Answer named = services.Post("/developer/PostMessage", {{"userId", player["userId"]},
                                                            {"idx", "wallet_inventory"},
                                                            {"title", "Note"},
                                                            {"desc", "Text only"}});
    // A message may carry an id chosen by the operator, which the answer repeats. The first
    // message above was posted without one and is accepted as well.
    ASSERT_EQ(named.record["idx"], "wallet_inventory");
    // An idx is one message of a player.
    EXPECT_EQ(
        services
            .Post("/developer/PostMessage",
                  {{"userId", player["userId"]}, {"idx", "wallet_inventory"}, {"title", "t"}, {"desc", "d"}})
            .status,
        409);
    ASSERT_EQ(
        services.Post("/developer/PostMessage", {{"userId", other["userId"]}, {"title", "x"}, {"desc", "y"}})
            .status,
        200);

    int status = 0;
    const json profile = Profile(services, player, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(profile["protocolVer"], "2.1");
    EXPECT_EQ(profile["userLv"], 1024);
    // Exactly two: the refused duplicate left nothing behind and the other player's message is not
    // mixed in. The checks by index also fix the order, which is the order of posting.
    ASSERT_EQ(profile["message"].size(), 2u);
    EXPECT_EQ(profile["message"][0]["title"], "Hello%20there");
    EXPECT_EQ(profile["message"][0]["item"], "gamemoney");
    // Amounts are posted as numbers but come back as text, and a field that was not posted comes
    // back as an empty string, not as null or missing.
    EXPECT_EQ(profile["message"][0]["amount"], "50");
    EXPECT_EQ(profile["message"][0]["source"], "");
    EXPECT_EQ(profile["message"][1]["idx"], "wallet_inventory");
    EXPECT_EQ(profile["message"][1]["item"], "");

    // The value posted is 134218752, that is 1024 (what a new account reads above) with one higher
    // bit added. Reading it back exactly shows that the number passes through storage and the
    // sealed answer whole.
    ASSERT_EQ(
        services.Post("/developer/SetUserLevel", {{"userId", player["userId"]}, {"userLv", 1024 | 134217728}})
            .status,
        200);
    // The restart comes before the reading, so the level and the messages have to come from what
    // was stored and not from the old process's memory.
    services.Restart();
    EXPECT_EQ(Profile(services, player)["userLv"], 1024 | 134217728);
    EXPECT_EQ(Profile(services, other)["message"].size(), 1u);
}

// An operator message pays once per account: the first device to use it marks it on the
// services, after which no device of the account is offered it or may use it.
TEST(ControlCenter, AMessageUsedOnOneDeviceIsGoneForTheWholeAccount) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    // A second login to the same account plays the second device. Its record carries the session
    // for the calls made as that device, while the first session stays in use beside it.
    const json secondDevice =
        services.Post("/orlim/login/Login", {{"userId", player["userId"]}, {"password", player["password"]}})
            .record;
    // Returns just the status, because the same call is used both to post a message and to show
    // that an id already taken is answered with 409.
    const auto post = [&](const json& account, const char* idx) {
        return services
            .Post("/developer/PostMessage", {{"userId", account["userId"]},
                                             {"idx", idx},
                                             {"title", "Coins"},
                                             {"item", "gamemoney"},
                                             {"amount", 300},
                                             {"needAck", true}})
            .status;
    };
    ASSERT_EQ(post(player, "gift300"), 200);
    ASSERT_EQ(post(player, "later"), 200);
    ASSERT_EQ(post(other, "gift300"), 200);
    ASSERT_EQ(Profile(services, secondDevice)["message"].size(), 2u);
    // needAck is posted as a boolean and reaches the device as the text "1".
    EXPECT_EQ(Profile(services, player)["message"][0]["needAck"], "1");

    const auto use = [&](const json& account, const char* idx) {
        return services.Post("/control/api/v1/UseMessage", {{"idx", idx}}, Session(account));
    };
    EXPECT_EQ(use(player, "gift300").record["result"], "success");
    Answer again = use(secondDevice, "gift300");
    EXPECT_EQ(again.status, 409);
    // An id the player never had is 404, while one already used is 409, so a device can tell the
    // two apart.
    EXPECT_EQ(use(player, "nothing").status, 404);
    const json listed = Profile(services, secondDevice)["message"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["idx"], "later");
    // The mark is the account's: the other player's message of the same id is still theirs, and
    // the id stays taken for the player.
    EXPECT_EQ(Profile(services, other)["message"].size(), 1u);
    EXPECT_EQ(use(other, "gift300").status, 200);
    // A used message keeps its id reserved. If the id became free again, posting it once more
    // would offer the same gift a second time.
    EXPECT_EQ(post(player, "gift300"), 409);
    services.Restart();
    EXPECT_EQ(use(player, "gift300").status, 409);

    // A mark made under a receipt answers that receipt again as made, and no other.
    const auto useWith = [&](const char* idx, const char* receipt) {
        return services
            .Post("/control/api/v1/UseMessage", {{"idx", idx}, {"receipt", receipt}}, Session(player))
            .status;
    };
    // The repeated call with "tablet-1" plays a device that never got its first answer: it may ask
    // again and still hears 200. Another receipt, or none at all, does not match the mark and gets
    // 409.
    EXPECT_EQ(useWith("later", "tablet-1"), 200);
    EXPECT_EQ(useWith("later", "tablet-1"), 200);
    EXPECT_EQ(useWith("later", "phone-1"), 409);
    EXPECT_EQ(use(player, "later").status, 409);
    EXPECT_TRUE(Profile(services, player)["message"].empty());
}

TEST(ControlCenter, WithoutItsKeyTheProfileIsNotServed) {
    // This server runs inside the test with default options, which give it no key. Port 0 lets the
    // system pick a free port, so Port() is read only after Start has succeeded.
    local_services::Server server(local_services::ServerOptions{});
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    httplib::Client client("127.0.0.1", server.Port());
    // A real account is made first, so that the 503 below cannot be put down to a missing session.
    // It also shows that login works without the profile's key.
    auto made = client.Post("/orlim/login/CreateId", "", "application/json");
    ASSERT_TRUE(made);
    const std::string session = json::parse(made->body)["session"];
    auto answer = client.Get(ProfilePath("protocolVer=2.1&vid=v").c_str(), {{"apiKey", session}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
}

// A token belongs to one device under one account, and each token has its own queue. The test
// drains one queue, checks that the other is untouched, then moves a device to another account.
TEST(Push, APushIsDeliveredOnceToEachOfThePlayersDevices) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const auto token = [&](const char* device) {
        return services.Post("/cloudsdk/RegisterDevice", {{"deviceId", device}}, Session(player))
            .record.value("token", "");
    };
    const std::string phone = token("phone");
    ASSERT_EQ(phone.size(), 64u);
    // Registering again under the same account is harmless: the device keeps its token, and with
    // it the queue that token reads.
    EXPECT_EQ(token("phone"), phone);
    const std::string tablet = token("tablet");
    EXPECT_NE(tablet, phone);

    const json push = {{"userId", player["userId"]},
                       {"title", "Gift"},
                       {"body", "Open me"},
                       {"data", {{"idx", "p1"}, {"item", "gamemoney"}, {"amount", "5"}}}};
    ASSERT_EQ(services.Post("/developer/PostPush", push).status, 200);
    // Both pushes carry the idx "p1" and both are kept, so the phone receives two. Unlike operator
    // messages, pushes are not held to one per id.
    ASSERT_EQ(services.Post("/developer/PostPush", push).status, 200);  // sent again by the operator

    Answer first = services.Post("/push/Receive", {{"token", phone}}, Session(player));
    ASSERT_EQ(first.record["messages"].size(), 2u);
    EXPECT_EQ(first.record["messages"][0]["data"]["idx"], "p1");
    EXPECT_EQ(first.record["messages"][0]["body"], "Open me");
    EXPECT_TRUE(
        services.Post("/push/Receive", {{"token", phone}}, Session(player)).record["messages"].empty());
    // The phone's reading must not have emptied the tablet's queue, and the two waiting pushes
    // must also survive the restart.
    services.Restart();
    EXPECT_EQ(services.Post("/push/Receive", {{"token", tablet}}, Session(player)).record["messages"].size(),
              2u);

    const json other = services.NewAccount();
    // A token is no use without the session of its own account: for anyone else it is answered as
    // if it did not exist.
    EXPECT_EQ(services.Post("/push/Receive", {{"token", phone}}, Session(other)).status, 404);

    // The phone taken over by the other account: its token for the first one ends there, the
    // tablet's stays.
    const std::string taken =
        services.Post("/cloudsdk/RegisterDevice", {{"deviceId", "phone"}}, Session(other))
            .record.value("token", "");
    EXPECT_NE(taken, phone);
    EXPECT_EQ(services.Post("/push/Receive", {{"token", phone}}, Session(player)).status, 404);
    EXPECT_EQ(services.Post("/push/Receive", {{"token", tablet}}, Session(player)).status, 200);
    EXPECT_EQ(services.Post("/push/Receive", {{"token", taken}}, Session(other)).status, 200);
}

TEST(StartUpCheck, AnswersAvailableWithTheRemoteConfiguration) {
    ServicesProcess services;
    // Before anything is set the configuration is an empty object, not null or missing. The call
    // carries no session.
    EXPECT_EQ(services.Post("/cloudsdk/Start").record["config"], json::object());
    ASSERT_EQ(services.Post("/developer/SetRemoteConfig", {{"values", {{"hint_delay", "5"}}}}).status, 200);
    Answer started = services.Post("/cloudsdk/Start");
    EXPECT_EQ(started.record["status"], "Available");
    EXPECT_EQ(started.record["config"], json({{"hint_delay", "5"}}));
}

TEST(CrashReports, EntriesAreKeptPerDeviceAllOrNone) {
    ServicesProcess services;
    const json entries =
        json::array({{{"kind", "user"}, {"text", "vid-9"}},
                     {{"kind", "key"}, {"name", "iv"}, {"text", "1.0.0."}},
                     {{"kind", "nonfatal"}, {"name", "Exception"}, {"text", "boom"}, {"stack", "at x"}}});
    ASSERT_EQ(services.Post("/crash/Record", {{"deviceId", "vid-9"}, {"entries", entries}}).status, 200);
    json bad = entries;
    // The batch holds three valid entries and then one of an unknown kind. Had the valid ones been
    // stored before the refusal, the count below would be 6 and not 3.
    bad.push_back({{"kind", "explosion"}, {"text", "x"}});
    EXPECT_EQ(services.Post("/crash/Record", {{"deviceId", "vid-9"}, {"entries", bad}}).status, 400);
    const json kept = services.Post("/developer/CrashEntries", {{"deviceId", "vid-9"}}).record["entries"];
    ASSERT_EQ(kept.size(), 3u);
    // The whole entry is compared, so a field added, dropped or renamed on the way through storage
    // fails the test.
    EXPECT_EQ(kept[2],
              json({{"kind", "nonfatal"}, {"name", "Exception"}, {"text", "boom"}, {"stack", "at x"}}));
    // A device that never reported has an empty list, not an error.
    EXPECT_TRUE(services.Post("/developer/CrashEntries", {{"deviceId", "vid-8"}}).record["entries"].empty());
}

// A device id is whatever a client names, so one client naming new ones without end meets the
// bound of all devices together: the oldest entries, of any device, make room, and every report
// is answered as taken, so a reporter goes on to its next batch. The bound holds across a restart.
TEST(CrashReports, AllDevicesTogetherKeepWithinTheBound) {
    constexpr std::size_t kBound = 64 << 10;
    // The bound is lowered to 65536 bytes so that a few dozen reports of 4000 characters are
    // enough to pass it.
    ServicesProcess services(true, {"--kept-open-record-bytes", std::to_string(kBound)});
    const std::string line(4000, 'x');
    const auto report = [&](const std::string& device) {
        return services
            .Post("/crash/Record", {{"deviceId", device}, {"entries", {{{"kind", "log"}, {"text", line}}}}})
            .status;
    };
    const auto kept = [&](const std::string& device) {
        return services.Post("/developer/CrashEntries", {{"deviceId", device}}).record["entries"].size();
    };
    // Starting at 100 keeps every id nine characters long, from "flood-100" to "flood-179", so
    // each entry weighs the same and the sums at the end hold for all of them.
    const auto flood = [](int i) { return "flood-" + std::to_string(100 + i); };
    ASSERT_EQ(report("first"), 200);
    constexpr int kDevices = 40;  // 160 KB under new device ids
    for (int i = 0; i < kDevices; ++i)
        ASSERT_EQ(report(flood(i)), 200) << i;
    // Restarting halfway makes the second 40 reports count against what was already stored. A
    // total that began again from zero would leave too many entries in place.
    services.Restart();
    for (int i = kDevices; i < 2 * kDevices; ++i)
        ASSERT_EQ(report(flood(i)), 200) << i;

    EXPECT_EQ(kept("first"), 0u) << "the oldest entry made room";
    // What is kept is the newest run of entries, as many as the bound holds and no fewer.
    int newest = 0;
    // Walks back from the newest report until one is gone. The loop after it then checks that
    // everything older is gone too, so the kept entries form one run without gaps.
    while (newest < 2 * kDevices && kept(flood(2 * kDevices - 1 - newest)) == 1)
        ++newest;
    for (int i = 0; i < 2 * kDevices - newest; ++i)
        EXPECT_EQ(kept(flood(i)), 0u) << i;
    // The two limits meet at 16 entries: 16 × 4000 = 64000 fits in 65536, while 17 × 4009 = 68153
    // does not. The second sum counts the device id as well, so the services may include it in an
    // entry's size.
    EXPECT_LE(newest * line.size(), kBound);
    EXPECT_GT((newest + 1) * (line.size() + flood(0).size()), kBound);
}

TEST(HelpDesk, OpeningsAreRecordedAndTheConversationReadsItsReplies) {
    ServicesProcess services;
    const json player = services.NewAccount();
    ASSERT_EQ(services.Post("/developer/PostSupportReply", {{"userId", player["userId"]}}).status, 200);
    ASSERT_EQ(services.Post("/developer/PostSupportReply", {{"userId", player["userId"]}}).status, 200);
    EXPECT_EQ(services.Post("/helpdesk/UnreadCount", nullptr, Session(player)).record["unreadCount"], 2);

    Answer faq =
        services.Post("/helpdesk/Open", {{"screen", "faq"}, {"metadata", {{"vid", "v1"}}}}, Session(player));
    // Opening the FAQ leaves the replies unread. Opening the contact screen still reports the 2
    // that were waiting, and only then marks them read, which is why the next count is 0.
    EXPECT_EQ(faq.record["unreadCount"], 2);
    EXPECT_EQ(faq.record["page"], "/helpdesk/faq");
    Answer contact = services.Post("/helpdesk/Open", {{"screen", "contact"}, {"metadata", json::object()}},
                                   Session(player));
    EXPECT_EQ(contact.record["unreadCount"], 2);
    EXPECT_EQ(services.Post("/helpdesk/UnreadCount", nullptr, Session(player)).record["unreadCount"], 0);
    ASSERT_EQ(services.Post("/helpdesk/RegisterToken", {{"token", "tok"}}, Session(player)).status, 200);
    ASSERT_EQ(services
                  .Post("/helpdesk/Notification", {{"data", {{"origin", "helpshift"}, {"k", "v"}}}},
                        Session(player))
                  .status,
              200);

    const json records = services.Post("/developer/HelpdeskRecords", {{"userId", player["userId"]}}).record;
    // Three records, in the order they happened: the two openings and the notification. The
    // registered token is kept apart from them, and asking for the unread count leaves no record.
    ASSERT_EQ(records["records"].size(), 3u);
    EXPECT_EQ(records["records"][0], json({{"kind", "faq"}, {"detail", {{"vid", "v1"}}}}));
    EXPECT_EQ(records["records"][2]["detail"]["k"], "v");
    EXPECT_EQ(records["token"], "tok");

    std::string page;
    // The page named in the answer to the FAQ opening is served without a session, as HTML, so the
    // test reads the raw body.
    EXPECT_EQ(services.Get("/helpdesk/faq", "", &page).status, 200);
    EXPECT_NE(page.find("<h1>"), std::string::npos);
}

TEST(ContentStorage, ServesWhatIsPublishedAndNothingOutsideIt) {
    ServicesProcess services;
    // The length is given because the content starts with a zero byte, where a plain C string
    // would end. Together with 0xff, which is not valid UTF-8, this is why the content travels as
    // Base64 inside the JSON.
    const std::string bytes("\x00\x01zip\xff", 6);
    ASSERT_EQ(
        services
            .Post("/developer/PutObject", {{"path", "Assets/AssetBundle/LinuxPlayer/dataset|master/ver_2"},
                                           {"content", local_services::core::Base64Encode(bytes)}})
            .status,
        200);
    std::string raw;
    // The "|" of the stored path is written as %7C in the URL, and the services must unescape it
    // to find the same object.
    EXPECT_EQ(
        services.Get("/storage/object?path=Assets/AssetBundle/LinuxPlayer/dataset%7Cmaster/ver_2", "", &raw)
            .status,
        200);
    EXPECT_EQ(raw, bytes);
    EXPECT_EQ(services.Get("/storage/object?path=Assets/none").status, 404);
    // A path that climbs with ".." is refused as a bad request, not looked up and reported missing
    // like the one before it.
    EXPECT_EQ(services.Get("/storage/object?path=Assets/../x").status, 400);

    ASSERT_EQ(services
                  .Post("/developer/SetMetadata",
                        {{"key", "version_data/LinuxPlayer"}, {"value", {{"versionDict", json::object()}}}})
                  .status,
              200);
    EXPECT_EQ(services.Post("/storage/metadata/Get", {{"key", "version_data/LinuxPlayer"}}).record["value"],
              json({{"versionDict", json::object()}}));
    // Metadata is found by its exact key: a value set for one platform is not offered for another.
    EXPECT_EQ(services.Post("/storage/metadata/Get", {{"key", "version_data/Android"}}).status, 404);
}

}  // namespace
