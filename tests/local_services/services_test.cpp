/*
 * Drives the real services process over HTTP and checks what a client sees of it: status codes,
 * answer records, and what is still there after a restart, a SIGTERM or a SIGKILL. Each test
 * builds its own ServicesProcess, hence its own process and data folder, so tests share no state;
 * inside a test the order of calls matters, because later steps build on what earlier ones stored.
 * Accounts come from the create route, and their session keys travel as the apiKey header. Where
 * answers cannot show enough, a test reads the files in the data folder itself. A restart keeps
 * the folder but asks for a free port again, so an HTTP client made before it must not be reused
 * after it.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "local_services/core/cipher.h"
#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

// A record without a "session" yields an empty key, and Post then sends no apiKey header, so the
// request goes out as one without a key. The record must be an object: on the null record of an
// unanswered request value() throws, which ends the test there.
std::string Session(const json& account) {
    return account.value("session", "");
}

// The restart starts a new process on the same folder, so whatever works after it was read back
// from disk: the account, its password and the session made before. The second restart comes ahead
// of the search through the raw files, once both logins, the good and the refused one, have been
// handled.
TEST(Services, AnAccountIsMadeOnceAndLogsInAfterTheServicesRestart) {
    ServicesProcess services;
    const json account = services.NewAccount();
    ASSERT_EQ(account["userId"].get<std::string>().size(), 32u);
    ASSERT_EQ(account["session"].get<std::string>().size(), 64u);

    services.Restart();
    const json login = {{"userId", account["userId"]}, {"password", account["password"]}};
    Answer again = services.Post("/orlim/login/Login", login);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.record["result"], "success");
    // A login opens a further session instead of handing back the first key, so one account can be
    // signed in on several devices. The two reads below prove that both keys are live together.
    EXPECT_NE(again.record["session"], account["session"]);
    // The first session still holds, and so does the new one.
    EXPECT_EQ(services.Post("/commondb/Read", nullptr, Session(account)).status, 200);
    EXPECT_EQ(services.Post("/commondb/Read", nullptr, again.record["session"]).status, 200);

    // A wrong password is refused without refusing a session (that would end the device's).
    Answer wrong = services.Post("/orlim/login/Login", {{"userId", account["userId"]}, {"password", "0.0"}});
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.record["reason"], "Wrong user id or password");

    // The database keeps no password or session key as it was sent.
    services.Restart();
    // The files of the folder are joined as raw bytes and searched as one string. That takes in
    // what stands beside the main database file, such as the write-ahead log, where a value could
    // still lie in plain form after it had left the tables.
    std::string database;
    for (const auto& file : std::filesystem::directory_iterator(services.Data().Path())) {
        std::ifstream in(file.path(), std::ios::binary);
        database += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(database.find(account["session"].get<std::string>()), std::string::npos);
    // A password is a credential id, a dot and a secret, and the id is stored readable as the key
    // of its row. Searching for the whole password would therefore prove little, since the two
    // halves are not kept together. The front is cut off, and the remainder must not occur
    // anywhere in the files.
    EXPECT_EQ(database.find(account["password"].get<std::string>().substr(17)), std::string::npos);
}

// The account is given one thing of each kind before it goes: a gift, a stored value, a linked
// social id and a live session. After the deletion the session is refused with 401, while a login
// with the right password is answered "deleted" and carries no session, which lets a device tell
// an ended account from a mistyped password.
TEST(Services, ADeletedAccountLosesItsSessionsAndItsData) {
    ServicesProcess services;
    const json account = services.NewAccount();
    services.PostGift(account["userId"], "coin", 5);
    ASSERT_EQ(services.Post("/commondb/Update", {{"intDataMap", {{"level", 4}}}}, Session(account)).status,
              200);
    const json person = services.SignIn("GOOGLE", "Grace");
    const json social = {
        {"socialType", "GOOGLE"}, {"socialId", person["socialId"]}, {"socialToken", person["token"]}};
    // Linking takes the same three members as looking up, plus the account that the link is
    // leaving. The copy keeps `social` free of that extra member for the lookup at the end of the
    // test.
    json link = social;
    link["previousId"] = "";
    ASSERT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(account)).status, 200);

    EXPECT_EQ(services.Post("/orlim/login/DeleteId", nullptr, Session(account)).record["result"], "success");
    Answer after = services.Post("/wendrow/LoadItems", nullptr, Session(account));
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.record["reason"], "Invalid authentication credentials");
    Answer login = services.Post("/orlim/login/Login",
                                 {{"userId", account["userId"]}, {"password", account["password"]}});
    EXPECT_EQ(login.record["result"], "deleted");
    EXPECT_FALSE(login.record.contains("session"));

    // The deleted account's key is dead, so a second account has to ask. The sign-in itself is not
    // part of the account: the person's token still vouches for them, and the answer is therefore
    // "not found" and not the 403 that a bad token gets.
    const json other = services.NewAccount();
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", social, Session(other)).record["result"],
              "not found");
}

// Walks one link through its whole life: made by the first account, found by the second, moved to
// the second, then removed. Each refusal is checked just before the call that succeeds, with the
// same person and token, so that what differs between the two calls is the cause.
TEST(Services, ASocialIdLeadsASecondDeviceToTheAccountItIsLinkedTo) {
    ServicesProcess services;
    const json first = services.NewAccount();
    const json second = services.NewAccount();
    const json person = services.SignIn("FACEBOOK", "Ada Lovelace");
    const json social = {
        {"socialType", "FACEBOOK"}, {"socialId", person["socialId"]}, {"socialToken", person["token"]}};
    json link = social;
    link["previousId"] = "";
    ASSERT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(first)).record["result"], "success");

    // The lookup answers with a user id and a password that logs in to the linked account,
    // although the caller holds a session of another one. This is how a new device changes over to
    // an account it has no password for.
    Answer found = services.Post("/orlim/social/GetSocialId", social, Session(second));
    ASSERT_EQ(found.record["result"], "success");
    EXPECT_EQ(found.record["userId"], first["userId"]);
    Answer login = services.Post(
        "/orlim/login/Login", {{"userId", found.record["userId"]}, {"password", found.record["password"]}});
    EXPECT_EQ(login.record["result"], "success");
    // The first device's own password still works.
    EXPECT_EQ(
        services.Post("/orlim/login/Login", {{"userId", first["userId"]}, {"password", first["password"]}})
            .record["result"],
        "success");

    // The link moves only to a caller that names the account it leaves.
    Answer taken = services.Post("/orlim/social/LinkSocialId", link, Session(second));
    // The person is linked to the first account by now, and the record's "previousId" does not
    // name it, so the claim conflicts: 409. Unlinking fails otherwise, with 404, since the second
    // account has no such link of its own to remove. Once "previousId" holds the first account's
    // id, the same record goes through.
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(services.Post("/orlim/social/UnlinkSocialId", social, Session(second)).status, 404);
    link["previousId"] = first["userId"];
    EXPECT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(second)).record["result"], "success");
    // The first account asks here and is told of the second: the answer follows the person's link
    // and token, not the account whose session makes the request.
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", social, Session(first)).record["userId"],
              second["userId"]);
    EXPECT_EQ(services.Post("/orlim/social/UnlinkSocialId", social, Session(second)).record["result"],
              "success");
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", social, Session(first)).record["result"],
              "not found");
}

// The accounts take a social id only with a live token of that person's sign-in.
TEST(Services, ASocialIdNeedsATokenThatVouchesForIt) {
    // The owner and the intruder both hold good sessions, so each 403 below is about the social
    // token and not about the apiKey, whose refusal would be 401.
    ServicesProcess services;
    const json owner = services.NewAccount();
    const json intruder = services.NewAccount();
    const json ada = services.SignIn("GOOGLE", "Ada");
    // The same name in another case is the same person; another provider is another person.
    const json again = services.SignIn("GOOGLE", "ADA");
    EXPECT_EQ(again["socialId"], ada["socialId"]);
    // The name keeps the spelling of the first sign-in, "Ada", though the second one sent "ADA".
    EXPECT_EQ(again["displayName"], "Ada");
    // Each sign-in hands out a token of its own and leaves the earlier ones live: the first token
    // is still good enough for the link made below, after this second sign-in.
    EXPECT_NE(again["token"], ada["token"]);
    EXPECT_NE(services.SignIn("FACEBOOK", "Ada")["socialId"], ada["socialId"]);
    const json link = {{"socialType", "GOOGLE"},
                       {"socialId", ada["socialId"]},
                       {"socialToken", ada["token"]},
                       {"previousId", ""}};
    ASSERT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(owner)).status, 200);

    const json bob = services.SignIn("GOOGLE", "Bob");
    // `type` has a default, so the rows that leave it out test the token against the right
    // provider. The last row does the reverse, with a live token and another type.
    struct Case {
        const char* why;
        json token;
        std::string type = "GOOGLE";
    };
    const std::vector<Case> cases = {
        {"another person's token", bob["token"]},
        {"a token of another provider", services.SignIn("FACEBOOK", "Ada")["token"]},
        {"a made-up token", "0123456789abcdef"},
        {"a type with no sign-in", ada["token"], "APPLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The social id is the right one in each claim, which leaves the token or the type as the
        // thing refused.
        const json claim = {{"socialType", c.type}, {"socialId", ada["socialId"]}, {"socialToken", c.token}};
        Answer found = services.Post("/orlim/social/GetSocialId", claim, Session(intruder));
        EXPECT_EQ(found.status, 403);
        EXPECT_FALSE(found.record.contains("password"));
        json moved = claim;
        // The claim to move the link names the true owner as the account it leaves. Without that
        // the refusal could come from the conflict rule, as 409, and would say nothing about the
        // token.
        moved["previousId"] = owner["userId"];
        EXPECT_EQ(services.Post("/orlim/social/LinkSocialId", moved, Session(intruder)).status, 403);
    }

    // A signed-out token and one past its lifetime vouch no more.
    const json signedOut = services.SignIn("GOOGLE", "Ada");
    // Signing out ends the one token that is sent. The person's first token is used successfully a
    // few lines further down, so other sign-ins of the same person are untouched.
    ASSERT_EQ(services.Post("/signin/SignOut", {{"token", signedOut["token"]}}).status, 200);
    json claim = {
        {"socialType", "GOOGLE"}, {"socialId", ada["socialId"]}, {"socialToken", signedOut["token"]}};
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", claim, Session(intruder)).status, 403);
    // The same claim succeeds just before the clock moves and fails just after, so the passing of
    // time is the one change between the two answers.
    claim["socialToken"] = ada["token"];
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", claim, Session(intruder)).record["userId"],
              owner["userId"]);
    // The jump is 61 days, or 5,270,400 seconds, and is past a token's lifetime. The intruder's
    // session outlives it: were the session dead too, the next answer would be 401 and not 403.
    services.Post("/developer/AdvanceClock", {{"seconds", 61 * 24 * 3600}});
    EXPECT_EQ(services.Post("/orlim/social/GetSocialId", claim, Session(intruder)).status, 403);
}

// Follows one person over two accounts. The first buys and is linked to them, then the link moves
// to the second, which buys as well. Profile records keep the social id they were given, so a read
// by that id gathers both accounts, but the right to read by it goes with the link.
TEST(Services, TheProfileCountsPurchasesAndReadsAPersonAcrossAccounts) {
    ServicesProcess services;
    const json first = services.NewAccount();
    const json second = services.NewAccount();
    const std::string repo = "glimmerfall";
    // Read with "empty" as the social id, the route answers with the caller's own record alone,
    // and an account that has bought nothing has a record too, with a count of 0.
    const json own = {{"repoId", repo}, {"socialId", "empty"}};
    Answer read = services.Post("/tibbet/user/Read", own, Session(first));
    ASSERT_EQ(read.status, 200) << read.record.dump();
    ASSERT_EQ(read.record["user"].size(), 1u);
    EXPECT_EQ(read.record["user"][0]["userId"], first["userId"]);
    EXPECT_EQ(read.record["user"][0]["purchaseCount"], 0);
    Answer bought = services.Post("/tibbet/user/UpdatePurchase",
                                  {{"repoId", repo}, {"purchaseItem", "coins_1"}, {"purchaseSum", "US$4.99"}},
                                  Session(first));
    EXPECT_EQ(bought.record["user"]["purchaseCount"], 1);
    // The sum arrives as the price text a shop would show and is parsed by the services: "US$4.99"
    // counts as 4.99. A later purchase sends "2,50 €", with a decimal comma and the sign behind,
    // and counts as 2.50. Text without a number in it, or a bare JSON number, is refused with 400.
    EXPECT_DOUBLE_EQ(bought.record["user"]["purchaseSum"].get<double>(), 4.99);
    EXPECT_EQ(bought.record["user"]["isRich"], true);
    EXPECT_EQ(bought.record["user"]["lastPurchaseItem"], "coins_1");

    // A social id reads only once it is linked to the caller's account.
    const json ada = services.SignIn("FACEBOOK", "Ada");
    const json social = {{"repoId", repo}, {"socialId", ada["socialId"]}};
    // The refusal comes before the link and the success after it, with an identical request, so
    // holding a token is not enough here: the caller's account must have the link.
    EXPECT_EQ(services.Post("/tibbet/user/UpdateSocial", social, Session(first)).status, 403);
    json link = {{"socialType", "FACEBOOK"},
                 {"socialId", ada["socialId"]},
                 {"socialToken", ada["token"]},
                 {"previousId", ""}};
    ASSERT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(first)).status, 200);
    ASSERT_EQ(services.Post("/tibbet/user/UpdateSocial", social, Session(first)).status, 200);

    // The person moves their link to a second account, which buys too: the social id reads both.
    link["previousId"] = first["userId"];
    ASSERT_EQ(services.Post("/orlim/social/LinkSocialId", link, Session(second)).status, 200);
    ASSERT_EQ(services.Post("/tibbet/user/UpdateSocial", social, Session(second)).status, 200);
    services.Post("/tibbet/user/UpdatePurchase",
                  {{"repoId", repo}, {"purchaseItem", "lives"}, {"purchaseSum", "2,50 €"}}, Session(second));
    EXPECT_EQ(services.Post("/tibbet/user/Read", social, Session(second)).record["user"].size(), 2u);
    const json all =
        services.Post("/tibbet/user/ReadAll", {{"socialId", ada["socialId"]}}, Session(second)).record;
    // The totals run over both accounts: one purchase each makes 2, and 4.99 + 2.50 makes 7.49.
    // The sum is compared with a tolerance because neither the addends nor the total need be exact
    // in binary.
    EXPECT_EQ(all["response"]["purchaseCount"], 2);
    EXPECT_NEAR(all["response"]["purchaseSum"].get<double>(), 7.49, 1e-9);
    // The first account's purchase is part of the total above, yet it may not ask for it any
    // longer, as the link has moved to the second account.
    EXPECT_EQ(services.Post("/tibbet/user/ReadAll", {{"socialId", ada["socialId"]}}, Session(first)).status,
              403);

    // The app's own data is replaced; the counts stay the services'.
    Answer replaced = services.Post(
        "/tibbet/user/Replace",
        {{"repoId", repo}, {"newData", {{"purchaseCount", 99}, {"dataMap", {{"theme", "night"}}}}}},
        Session(first));
    EXPECT_EQ(replaced.record["user"]["dataMap"], json({{"theme", "night"}}));
    // The app sent a count of 99 inside "newData" and the record still says 1. An app can replace
    // its "dataMap" this way, but it cannot rewrite the purchases that the services counted.
    EXPECT_EQ(replaced.record["user"]["purchaseCount"], 1);

    // A deleted account's records go.
    ASSERT_EQ(services.Post("/orlim/login/DeleteId", nullptr, Session(first)).status, 200);
    // Two records answered to this social id before, and the one left belongs to the second
    // account.
    EXPECT_EQ(services.Post("/tibbet/user/Read", social, Session(second)).record["user"].size(), 1u);
}

TEST(Services, TheRealtimeDatabaseKeepsEachPlayersOwnBranch) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    const std::string branch = "user_root/" + player["userId"].get<std::string>();
    // The value travels as JSON text inside the "json" member and not as a nested object. A null
    // value is thus sent as the text "null", which is the form that removes a node.
    const auto set = [&](const std::string& path, const json& value) {
        return services.Post("/realtime/Set", {{"path", path}, {"json", value.dump()}}, Session(player));
    };
    const auto get = [&](const std::string& path) {
        return services.Post("/realtime/Get", {{"path", path}}, Session(player)).record;
    };
    ASSERT_EQ(set(branch + "/settings", {{"music", true}, {"pad", {{"x", 2}}}}).status, 200);
    // The object was written in one piece at "settings", but a path may reach inside it: pad/x
    // answers the text "2". Writing pad/y next adds to the same object and leaves x where it was.
    EXPECT_EQ(get(branch + "/settings/pad/x")["json"], "2");
    ASSERT_EQ(set(branch + "/settings/pad/y", 3).status, 200);
    // Both sides are compared as parsed JSON, so the order of members in the answered text does
    // not matter.
    EXPECT_EQ(json::parse(get(branch)["json"].get<std::string>()),
              json({{"settings", {{"music", true}, {"pad", {{"x", 2}, {"y", 3}}}}}}));
    // Writing null removes, and an object left empty goes with it.
    ASSERT_EQ(set(branch + "/settings/pad/x", nullptr).status, 200);
    ASSERT_EQ(
        services.Post("/realtime/Remove", {{"path", branch + "/settings/pad/y"}}, Session(player)).status,
        200);
    // With x and y both gone "pad" is empty and no longer exists. The pruning stops at "settings",
    // which still holds "music", as the read after the restart shows.
    EXPECT_EQ(get(branch + "/settings/pad")["exists"], false);
    // A path that was never written is no failure: the record says "success" with "exists" false
    // and an empty "json". Callers have to look at "exists" and cannot go by the result alone.
    EXPECT_EQ(get(branch + "/never/written"),
              json({{"result", "success"}, {"reason", ""}, {"exists", false}, {"json", ""}}));

    // Another player's branch and the rest of the tree are out of reach.
    const std::string theirs = "user_root/" + other["userId"].get<std::string>() + "/x";
    // The path is well formed and the session is live, so 403 is about whose branch it is. A
    // malformed path, such as one with an empty or ".." segment, is answered 400 instead.
    EXPECT_EQ(set(theirs, 1).status, 403);
    EXPECT_EQ(services.Post("/realtime/Get", {{"path", theirs}}, Session(player)).status, 403);
    EXPECT_EQ(set("leaderboard/top", 1).status, 403);

    services.Restart();
    EXPECT_EQ(get(branch + "/settings/music")["json"], "true");
}

// Gifts are posted for two players so that each step can also show that the other player's list is
// left alone. The receiving calls run from a single gift, through a mixed list that must fail, to
// the same list made good.
TEST(Services, AGiftIsListedUntilReceivedAndReceivedOnce) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    const std::string coins = services.PostGift(player["userId"], "coin", 50);
    const std::string hearts = services.PostGift(player["userId"], "heart", 2);
    const std::string theirs = services.PostGift(other["userId"], "coin", 9);

    Answer listed = services.Post("/wendrow/LoadItems", nullptr, Session(player));
    ASSERT_EQ(listed.record["items"].size(), 2u);
    // The gifts are listed in the order they were posted, coins first. Comparing the whole object
    // also pins the set of members: one more or one less fails the test.
    EXPECT_EQ(listed.record["items"][0], json({{"_id", coins},
                                               {"type", "inventory"},
                                               {"itemId", "coin"},
                                               {"itemName", "coin"},
                                               {"itemCount", 50}}));

    EXPECT_EQ(services.Post("/wendrow/ReceiveItems", {{"itemId", coins}}, Session(player)).record["result"],
              "success");
    // A gift already received answers 409. One that belongs to another player answers 404 further
    // down, the same as if there were no such gift for the caller.
    Answer twice = services.Post("/wendrow/ReceiveItems", {{"itemId", coins}}, Session(player));
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.record["result"], "failure");

    // Several at once are received all or none: another player's gift among them stops the lot.
    Answer mixed =
        services.Post("/wendrow/ReceiveMultipleItems", {{"itemIds", {hearts, theirs}}}, Session(player));
    EXPECT_EQ(mixed.status, 404);
    // Each list still has its one open gift after the refused call. The player's own heart came
    // first among the ids, so taking ids one by one until the bad one would have lost it here.
    EXPECT_EQ(services.Post("/wendrow/LoadItems", nullptr, Session(player)).record["items"].size(), 1u);
    EXPECT_EQ(services.Post("/wendrow/LoadItems", nullptr, Session(other)).record["items"].size(), 1u);
    // The same id twice in one call is accepted and takes the gift once. The second mention is not
    // treated as a second attempt, which would have been 409.
    EXPECT_EQ(services.Post("/wendrow/ReceiveMultipleItems", {{"itemIds", {hearts, hearts}}}, Session(player))
                  .record["result"],
              "success");
    EXPECT_TRUE(services.Post("/wendrow/LoadItems", nullptr, Session(player)).record["items"].empty());

    // After the restart the lists come from the database: received gifts stay received, and the
    // other player's is still open under the same id.
    services.Restart();
    EXPECT_TRUE(services.Post("/wendrow/LoadItems", nullptr, Session(player)).record["items"].empty());
    EXPECT_EQ(services.Post("/wendrow/LoadItems", nullptr, Session(other)).record["items"][0]["_id"], theirs);
}

// A receipt sent again is answered as taken, across a restart; another receipt, or none, is not.
TEST(Services, AGiftReceivedUnderAReceiptIsAnsweredAsTakenToThatReceiptAlone) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const std::string coins = services.PostGift(player["userId"], "coin", 50);
    const std::string hearts = services.PostGift(player["userId"], "heart", 2);
    // Returns the status alone. A null receipt has to leave the member out, since a JSON string
    // cannot be built from a null pointer. The braces at the calls make a JSON array even around a
    // single id, which is the form this route wants.
    const auto receive = [&](const json& ids, const char* receipt) {
        json body{{"itemIds", ids}};
        if (receipt) body["receipt"] = receipt;
        return services.Post("/wendrow/ReceiveMultipleItems", body, Session(player)).status;
    };
    EXPECT_EQ(receive({coins, hearts}, "phone-1"), 200);
    services.Restart();
    // The repeat must be 200 and not 409: a client that lost the first answer cannot know whether
    // its gifts were taken, and sends the same receipt again to find out. The restart in between
    // shows that the receipt is stored with the gifts.
    EXPECT_EQ(receive({coins, hearts}, "phone-1"), 200);
    EXPECT_EQ(receive({coins}, "phone-2"), 409);
    EXPECT_EQ(receive({hearts}, nullptr), 409);
    // The single-item route honours a receipt given to the other one, and for just one of the two
    // gifts taken under it. A receipt therefore belongs to each gift and not to the exact list
    // that was sent.
    EXPECT_EQ(
        services.Post("/wendrow/ReceiveItems", {{"itemId", coins}, {"receipt", "phone-1"}}, Session(player))
            .status,
        200);
    EXPECT_TRUE(services.Post("/wendrow/LoadItems", nullptr, Session(player)).record["items"].empty());
    // A receipt of the wrong type is 400 although this gift is already taken: the body is checked
    // before the gift's state is looked at.
    EXPECT_EQ(
        services.Post("/wendrow/ReceiveItems", {{"itemId", coins}, {"receipt", 7}}, Session(player)).status,
        400);
}

TEST(Services, TheKeyValueStoreUpdatesByKeyAndReplacesWhole) {
    ServicesProcess services;
    const json player = services.NewAccount();
    Answer created = services.Post("/commondb/Create", nullptr, Session(player));
    // Each of the three maps is present from the start as an empty object, so a client can index
    // into them without testing for null.
    EXPECT_EQ(created.record["common"], json({{"userId", player["userId"]},
                                              {"intDataMap", json::object()},
                                              {"floatDataMap", json::object()},
                                              {"stringDataMap", json::object()}}));

    // One key may hold a number, a decimal and a text at once.
    const json update = {{"intDataMap", {{"stage", 3}, {"max", 2147483647}}},
                         {"floatDataMap", {{"stage", 0.5}}},
                         {"stringDataMap", {{"stage", "three"}}}};
    ASSERT_EQ(services.Post("/commondb/Update", update, Session(player)).status, 200);
    ASSERT_EQ(services.Post("/commondb/Update", {{"intDataMap", {{"stage", 4}}}}, Session(player)).status,
              200);
    // The second update named "stage" alone: it went from 3 to 4, while "max" and the other two
    // maps kept their values. 2147483647 is the largest 32-bit signed integer and must come back
    // unchanged.
    json common = services.Post("/commondb/Read", nullptr, Session(player)).record["common"];
    EXPECT_EQ(common["intDataMap"], json({{"stage", 4}, {"max", 2147483647}}));
    EXPECT_EQ(common["floatDataMap"]["stage"], 0.5);
    EXPECT_EQ(common["stringDataMap"]["stage"], "three");

    Answer replaced =
        services.Post("/commondb/Replace", {{"stringDataMap", {{"name", "Ada"}}}}, Session(player));
    // Unlike an update, a replacement clears what it does not mention: the integers were not sent
    // and are now empty, and the old text under "stage" is gone as well.
    EXPECT_EQ(replaced.record["common"]["intDataMap"], json::object());
    EXPECT_EQ(replaced.record["common"]["stringDataMap"], json({{"name", "Ada"}}));

    // Each player has a copy of their own.
    const json other = services.NewAccount();
    EXPECT_EQ(services.Post("/commondb/Read", nullptr, Session(other)).record["common"]["stringDataMap"],
              json::object());
}

// Every player route refuses bad input with a failure record, keeps nothing of it and stays up.
TEST(Services, BadInputToEveryRouteIsRefusedAndChangesNothing) {
    // Works in three steps: fill the stores, take a snapshot, then send each bad request and
    // compare with a second snapshot at the end. Filling comes first because a loss could not show
    // in an empty store. A new route gets its rows in `cases`, and whatever it keeps has to be
    // added to the snapshot, or a stray write would pass unseen.
    ServicesProcess services;
    const json player = services.NewAccount();
    const json other = services.NewAccount();
    const std::string gift = services.PostGift(player["userId"], "coin", 5);
    const std::string theirGift = services.PostGift(other["userId"], "coin", 7);
    ASSERT_EQ(services.Post("/commondb/Update", {{"intDataMap", {{"kept", 1}}}}, Session(player)).status,
              200);
    const std::string token =
        services.Post("/cloudsdk/RegisterDevice", {{"deviceId", "phone"}}, Session(player)).record["token"];
    const std::string theirToken =
        services.Post("/cloudsdk/RegisterDevice", {{"deviceId", "tablet"}}, Session(other)).record["token"];
    ASSERT_EQ(
        services.Post("/developer/PostMessage", {{"userId", player["userId"]}, {"title", "t"}, {"desc", "d"}})
            .status,
        200);
    // The same key and IV are handed to the process on its command line by ServicesProcess, so
    // both ends can open what the other sealed.
    const local_services::core::CipherKey cipher{test::kRequestKey, test::kRequestIv};
    // Sealed text is put into a query string, so it is percent-encoded to reach the services
    // unchanged.
    const auto sealed = [&](const std::string& text) {
        return httplib::detail::encode_query_param(*local_services::core::SealText(text, cipher));
    };
    const std::string profile = "/control/api/v1/profile";
    const json person = services.SignIn("GOOGLE", "Kept");
    const json claim = {
        {"socialType", "GOOGLE"}, {"socialId", person["socialId"]}, {"socialToken", person["token"]}};
    const httplib::Headers form = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Sent without a key, this must not only be refused but also make nothing. The keyed call
    // below sends the same order and succeeds, whereas a sheet that exists already would give 409.
    ASSERT_EQ(
        services.PostRaw("/sheets/exec", "order=createSheet&sheetId=doc&sheetName=kept", form, false).status,
        401);
    httplib::Headers keyedForm = form;
    keyedForm.emplace("apiKey", Session(player));
    ASSERT_EQ(
        services.PostRaw("/sheets/exec", "order=createSheet&sheetId=doc&sheetName=kept", keyedForm).status,
        200);
    ASSERT_EQ(
        services
            .PostRaw("/sheets/exec",
                     "order=setRow&sheetId=doc&sheetName=kept&row=1&col=1&value=%5B%22a%22%5D", keyedForm)
            .status,
        200);
    // Reads back what the routes keep, for both players, as one JSON array. It runs before and
    // after the cases, so its own calls must leave nothing behind that changes a later snapshot.
    // The statuses for metadata "k" and object "o" stand for things that were never stored, and
    // have to stay as they were.
    const auto snapshot = [&] {
        std::string controlAnswer;
        std::string sheet;
        services.Get("/sheets/csv?sheetId=doc&sheetName=kept", Session(player), &sheet);
        std::string solverLog;
        services.Get("/log.xlg/csv?RunGroup=g", Session(player), &solverLog);
        // The profile's answer is sealed as a whole, so it is taken as raw text and opened before
        // it is compared. The two CSV answers above are taken raw as well, since a parsed record
        // could not hold them.
        services.Get(profile + "?data=" + sealed("protocolVer=2.1&vid=v"), Session(player), &controlAnswer);
        return json{
            services.Post("/wendrow/LoadItems", nullptr, Session(player)).record["items"],
            services.Post("/wendrow/LoadItems", nullptr, Session(other)).record["items"],
            services.Post("/commondb/Read", nullptr, Session(player)).record["common"],
            services.Post("/orlim/social/GetSocialId", claim, Session(player)).record["result"],
            services.Post("/push/Receive", {{"token", token}}, Session(player)).record["messages"],
            services.Post("/push/Receive", {{"token", theirToken}}, Session(other)).record["messages"],
            *local_services::core::OpenText(controlAnswer, cipher),
            services.Post("/developer/CrashEntries", {{"deviceId", "d"}}).record["entries"],
            sheet,
            solverLog,
            services.Post("/developer/HelpdeskRecords", {{"userId", player["userId"]}}).record,
            services.Post("/storage/metadata/Get", {{"key", "k"}}).status,
            services.Get("/storage/object?path=o").status,
            services.Post("/developer/AdRequests").record["requests"],
            services.Post("/developer/AdSwitches").record["switches"],
            services.Post("/band/teams/list", {{"country", "US"}, {"search", ""}}, Session(player))
                .record["teams"],
            services
                .Post("/plessary/LoadDataIfNotEqual",
                      {{"deviceId", "d"}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 1}}, Session(player))
                .record,
            services.Post("/varda/GetRankingDocuments", {{"deviceId", "d"}}, Session(player)).record,
            services.Post("/quorrel/players/list", {{"country", "KR"}}, Session(player)).record};
    };
    const json before = snapshot();

    // The 10,485,760 letters sit inside well-formed JSON for a known map, so size is the one
    // reason to refuse it. One repeated letter packs very small: sent with gzip it is a short body
    // that grows past the bound only when inflated, and the answer must still be 413.
    const std::string tenMegabytes = R"({"stringDataMap":{"x":")" + std::string(10 << 20, 'a') + R"("}})";
    const std::string key = Session(player);
    struct Case {
        std::string path;
        std::string body;
        int status;
        std::string apiKey;
        // Has the client compress the body. A row that sets the Content-Encoding header by hand
        // leaves this false, so that its bytes go out as written and the services meet a broken
        // gzip stream.
        bool gzip = false;
        // Headers beside the apiKey. Rows with `get` set do not use them, nor `gzip`: a GET is
        // sent with the path, the query and the key alone.
        httplib::Headers headers = {};
        bool get = false;  // a GET of path + "?" + body
    };
    // The rows run in order against one process. The key is checked before the fields: a
    // GetSocialId body without its token is 400 with a live key and 401 without one. The team rows
    // at the end expect 200, because those routes report a broken rule in the record and not in
    // the status; the loop still demands a "failure" result from them.
    const std::vector<Case> cases = {
        // malformed JSON and bodies that are not objects
        {"/orlim/login/Login", R"({"userId":)", 400, ""},
        {"/commondb/Update", "[1,2]", 400, key},
        {"/wendrow/ReceiveItems", "\"text\"", 400, key},
        // wrong types
        {"/orlim/login/Login", R"({"userId":5,"password":"x"})", 400, ""},
        {"/orlim/social/GetSocialId", R"({"socialType":"GOOGLE","socialId":7,"socialToken":"t"})", 400, key},
        {"/signin/SignIn", R"({"provider":"GOOGLE","name":["Ada"]})", 400, ""},
        {"/signin/SignIn", R"({"provider":"APPLE","name":"Ada"})", 400, ""},
        {"/signin/SignIn", R"({"provider":"GOOGLE","name":"Ada'; DROP TABLE accounts"})", 400, ""},
        {"/signin/SignIn", R"({"provider":"GOOGLE","name":"   "})", 400, ""},
        {"/signin/SignIn", json({{"provider", "GOOGLE"}, {"name", std::string(33, 'a')}}).dump(), 400, ""},
        {"/orlim/social/LinkSocialId", R"({"socialType":"MYSPACE","socialId":"a","previousId":""})", 400,
         key},
        {"/wendrow/ReceiveMultipleItems", R"({"itemIds":"abc"})", 400, key},
        {"/wendrow/ReceiveMultipleItems", R"({"itemIds":[1]})", 400, key},
        {"/commondb/Update", R"({"intDataMap":{"kept":"2"}})", 400, key},
        {"/commondb/Update", R"({"intDataMap":{"kept":4294967296}})", 400, key},
        {"/commondb/Update", R"({"intDataMap":{"fine":2},"floatDataMap":{"bad":"x"}})", 400, key},
        {"/commondb/Replace", R"({"stringDataMap":{"kept":[1]}})", 400, key},
        {"/commondb/Replace", R"({"intDataMap":[]})", 400, key},
        // missing fields
        {"/orlim/login/Login", R"({"userId":"u"})", 400, ""},
        {"/orlim/social/LinkSocialId", R"({"socialType":"GOOGLE","socialId":"a"})", 400, key},
        {"/orlim/social/UnlinkSocialId", R"({"socialType":"GOOGLE"})", 400, key},
        {"/orlim/social/GetSocialId", R"({"socialType":"GOOGLE","socialId":"a"})", 400, key},
        {"/signin/SignIn", R"({"provider":"GOOGLE"})", 400, ""},
        {"/signin/SignOut", "{}", 400, ""},
        {"/signin/graph/Friends", R"({"token":"not-a-token"})", 403, ""},
        {"/signin/graph/SendAppRequest", R"({"token":"t","to":["a"],"message":"hi"})", 403, ""},
        {"/signin/graph/AppRequests", "{}", 400, ""},
        {"/developer/AddFriends", R"({"provider":"GOOGLE","name":"nobody","friend":"none"})", 404, ""},
        {"/tibbet/user/Read", R"({"socialId":"empty"})", 400, key},
        {"/tibbet/user/UpdatePurchase", R"({"repoId":"g","purchaseItem":"i","purchaseSum":"free"})", 400,
         key},
        {"/tibbet/user/UpdatePurchase", R"({"repoId":"g","purchaseItem":"i","purchaseSum":4.99})", 400, key},
        {"/tibbet/user/Replace", R"({"repoId":"g","newData":{"dataMap":[1]}})", 400, key},
        // a form's names in brackets nest as deep as JSON may, and a route that keeps what it
        // was sent as text never writes out more
        {"/tibbet/user/Replace",
         "repoId=g&newData[dataMap]" +
             [] {
                 std::string deep;
                 // The body comes to some 300,000 characters, far under the size bound, and the
                 // row expects 400 and not 413: it is the 100,000 levels of nesting that are
                 // refused. Code that walked such a value by recursion could run out of stack,
                 // which the check after each case would notice as a dead process.
                 for (int i = 0; i < 100'000; ++i)
                     deep += "[a]";
                 return deep;
             }() +
             "=1",
         400, key, false, form},
        {"/tibbet/user/ReadAll", R"({"socialId":"not-mine"})", 403, key},
        {"/tibbet/user/UpdateSocial", R"({"repoId":5})", 400, key},
        {"/tibbet/user/UpdateSocial", R"({"repoId":"g"})", 401, "x"},
        {"/signin/graph/Me", "{}", 400, ""},
        {"/signin/graph/Me", R"({"token":"not-a-token"})", 403, ""},
        {"/signin/graph/InvitableFriends", R"({"token":7})", 400, ""},
        {"/developer/RevokeSessions", R"({"userId":5})", 400, ""},
        {"/developer/RevokeSessions", R"({"userId":"nobody"})", 404, ""},
        {"/realtime/Set", R"({"path":"user_root/x/../y","json":"1"})", 400, key},
        {"/realtime/Set",
         json({{"path", "user_root/" + player["userId"].get<std::string>() + "/k"}, {"json", "{bad"}}).dump(),
         400, key},
        {"/realtime/Get", R"({"path":"user_root//k"})", 400, key},
        {"/realtime/Remove", R"({"path":"other/k"})", 403, key},
        {"/tibbet/user/Read", R"({"repoId":"g","socialId":"empty"})", 401, "x"},
        {"/realtime/Get", R"({"path":"user_root/x"})", 401, "x"},
        {"/wendrow/ReceiveItems", "{}", 400, key},
        // analytics records: names and values within their rules
        {"/analytics/cloud/log", R"({"id":"i","appInstanceId":"a","name":"two words","values":{}})", 400, ""},
        {"/analytics/cloud/log", R"({"id":"i","appInstanceId":"a","name":"n","values":{"k":[1]}})", 400, ""},
        {"/analytics/cloud/log", R"({"appInstanceId":"a","name":"n"})", 400, ""},
        {"/analytics/cloud/property", R"({"appInstanceId":"a","key":"a-b","value":""})", 400, ""},
        {"/analytics/attribution/event",
         R"({"id":"i","appId":"a","deviceId":"d","name":"n","values":{"k":2}})", 400, ""},
        {"/analytics/attribution/start", "{}", 400, ""},
        // bodies too large, plain or inflated, and a broken gzip form
        {"/commondb/Replace", tenMegabytes, 413, key},
        {"/commondb/Replace", tenMegabytes, 413, key, true},
        {"/orlim/login/Login", "\x1f\x8b\x08\x00broken", 400, "", false, {{"Content-Encoding", "gzip"}}},
        {"/commondb/Update", "not gzip at all", 400, key, false, {{"Content-Encoding", "gzip"}}},
        // another player's ids
        {"/wendrow/ReceiveItems", json({{"itemId", theirGift}}).dump(), 404, key},
        {"/wendrow/ReceiveMultipleItems", json({{"itemIds", {gift, theirGift}}}).dump(), 404, key},
        // the competitive events and the leaderboard
        {"/varda/Register", R"({"deviceId":"d","rankingId":"r","tier":2,"name":"n"})", 400, key},
        {"/varda/Register", R"({"deviceId":"d","rankingId":"r","tier":"2"})", 400, key},
        {"/varda/Submit", R"({"deviceId":"d","rankingId":"r","name":"n","score":"9"})", 400, key},
        {"/varda/GetMyGroup", R"({"deviceId":"","rankingId":"r"})", 400, key},
        {"/varda/UpdateDeviceId", R"({"deviceId":["d"]})", 400, key},
        {"/varda/GetRankings", "", 401, "x"},
        {"/varda/Confirm", R"({"deviceId":"d","rankingId":"r"})", 401, "x"},
        {"/varda/UpdateDeviceId", R"({"deviceId":"d"})", 401, "x"},
        {"/quorrel/players/list", R"({"country":5})", 400, key},
        {"/quorrel/players/update",
         json(
             {{"userId", player["userId"]}, {"name", "n"}, {"score1", 1.5}, {"score2", 1}, {"country", "KR"}})
             .dump(),
         400, key},
        {"/quorrel/players/update",
         json({{"userId", player["userId"]},
               {"name", "n"},
               {"score1", 1},
               {"score2", 1},
               {"country", "KR"},
               {"metaData", "text"}})
             .dump(),
         400, key},
        {"/quorrel/players/friends", R"({"userIds":[1]})", 400, key},
        {"/quorrel/teams/update", "{}", 400, key},
        {"/quorrel/teams/list", R"({"country":"KR"})", 401, "x"},
        {"/developer/LoadRankingDocument", R"({"document":{"rankingType":"race"}})", 400, ""},
        {"/developer/LoadRankingDocument", R"({"document":[]})", 400, ""},
        // an unknown or missing key, on every keyed route
        {"/orlim/login/DeleteId", "", 401, "0123"},
        {"/orlim/social/GetSocialId", R"({"socialType":"GOOGLE","socialId":"a"})", 401, ""},
        {"/orlim/social/LinkSocialId", R"({"socialType":"GOOGLE","socialId":"a","previousId":""})", 401, "x"},
        {"/orlim/social/UnlinkSocialId", R"({"socialType":"GOOGLE","socialId":"a"})", 401, "x"},
        {"/wendrow/LoadItems", "", 401, "x"},
        {"/wendrow/ReceiveItems", json({{"itemId", gift}}).dump(), 401, Session(other) + "0"},
        {"/wendrow/ReceiveMultipleItems", json({{"itemIds", {gift}}}).dump(), 401, "x"},
        {"/commondb/Create", "", 401, "x"},
        {"/commondb/Read", "", 401, std::string(300, 'k')},
        {"/commondb/Update", R"({"intDataMap":{"kept":9}})", 401, "x"},
        {"/commondb/Replace", "{}", 401, "x"},
        // a route that does not exist, and the developer's routes need no key but valid input
        {"/orlim/login/Nothing", "{}", 404, key},
        {"/developer/PostGift",
         R"({"userId":"nobody","type":"inventory","itemId":"c","itemName":"","itemCount":1})", 404, ""},
        {"/developer/PostGift",
         json({{"userId", player["userId"]},
               {"type", "car"},
               {"itemId", "c"},
               {"itemName", ""},
               {"itemCount", 1}})
             .dump(),
         400, ""},
        {"/developer/AdvanceClock", R"({"seconds":-5})", 400, ""},
        // the control center's profile: its query sealed, its parameters checked, the key first
        {profile, "data=" + sealed("protocolVer=2.1&vid=v"), 401, "x", false, {}, true},
        {profile, "", 400, key, false, {}, true},
        {profile, "data=bm90IHNlYWxlZA%3D%3D", 400, key, false, {}, true},
        {profile, "data=%%%", 400, key, false, {}, true},
        {profile, "data=" + sealed("protocolVer=2.1"), 400, key, false, {}, true},
        {profile, "data=" + sealed("just text"), 400, key, false, {}, true},
        {profile,
         "data=" + sealed("protocolVer=2.1&vid=" + std::string(200, 'v')),
         400,
         key,
         false,
         {},
         true},
        {profile, "data=" + std::string(9000, 'A'), 414, key, false, {}, true},
        // the cloud SDK, push, crash reports, the help desk and content storage
        {"/cloudsdk/Start", "[1]", 400, ""},
        {"/cloudsdk/RegisterDevice", R"({"deviceId":5})", 400, key},
        {"/cloudsdk/RegisterDevice", "{}", 400, key},
        {"/cloudsdk/RegisterDevice", R"({"deviceId":"d"})", 401, "x"},
        {"/push/Receive", R"({"token":["x"]})", 400, key},
        {"/push/Receive", "{}", 400, key},
        {"/push/Receive", json({{"token", theirToken}}).dump(), 404, key},
        {"/push/Receive", json({{"token", token}}).dump(), 401, "x"},
        {"/push/Receive", "\x1f\x8b\x08\x00broken", 400, key, false, {{"Content-Encoding", "gzip"}}},
        {"/crash/Record", R"({"deviceId":)", 400, ""},
        {"/crash/Record", R"({"deviceId":"d"})", 400, ""},
        {"/crash/Record", R"({"deviceId":"d","entries":{}})", 400, ""},
        {"/crash/Record", R"({"deviceId":"d","entries":[{"kind":"log","text":5}]})", 400, ""},
        {"/crash/Record",
         R"({"deviceId":"d","entries":[{"kind":"log","text":"a"},{"kind":"boom","text":"b"}]})", 400, ""},
        {"/crash/Record", R"({"deviceId":"d","entries":[{"kind":"key","text":"no name"}]})", 400, ""},
        {"/crash/Record", R"({"deviceId":"d","entries":[7]})", 400, ""},
        {"/crash/Record", tenMegabytes, 413, ""},
        {"/helpdesk/Open", "[1]", 400, key},
        {"/helpdesk/Open", R"({"screen":"faq"})", 400, key},
        {"/helpdesk/Open", R"({"screen":"chat","metadata":{}})", 400, key},
        {"/helpdesk/Open", R"({"screen":"faq","metadata":{"a":1}})", 400, key},
        {"/helpdesk/Open", tenMegabytes, 413, key, true},
        {"/helpdesk/Open", R"({"screen":"faq","metadata":{}})", 401, "x"},
        {"/helpdesk/UnreadCount", "", 401, "x"},
        {"/helpdesk/RegisterToken", R"({"token":1})", 400, key},
        {"/helpdesk/RegisterToken", R"({"token":"t"})", 401, ""},
        {"/helpdesk/Notification", R"({"data":{"origin":"other"}})", 400, key},
        {"/helpdesk/Notification", R"({"data":{"origin":"helpshift"}})", 401, "x"},
        {"/storage/metadata/Get", R"({"key":"../k"})", 400, ""},
        {"/storage/metadata/Get", R"({"key":7})", 400, ""},
        {"/storage/object", "path=a//b", 400, "", false, {}, true},
        {"/storage/object", "path=a%00b", 400, "", false, {}, true},
        {"/storage/object", "", 400, "", false, {}, true},
        // the developer's routes for these: bad input, and players that do not exist
        {"/developer/PostMessage", json({{"userId", player["userId"]}, {"title", "t"}}).dump(), 400, ""},
        {"/developer/PostMessage",
         json({{"userId", player["userId"]}, {"title", "t"}, {"item", "coin"}, {"amount", "5"}}).dump(), 400,
         ""},
        {"/developer/PostMessage",
         json({{"userId", player["userId"]}, {"title", "t"}, {"item", "coin"}, {"source", "mail"}}).dump(),
         400, ""},
        {"/developer/PostMessage", R"({"userId":"nobody","title":"t","desc":"d"})", 404, ""},
        {"/developer/SetUserLevel", json({{"userId", player["userId"]}, {"userLv", "1"}}).dump(), 400, ""},
        {"/developer/SetUserLevel", json({{"userId", player["userId"]}, {"userLv", 4294967296}}).dump(), 400,
         ""},
        {"/developer/PostPush", json({{"userId", player["userId"]}, {"data", {{"a", 1}}}}).dump(), 400, ""},
        {"/developer/PostPush", json({{"userId", player["userId"]}, {"title", "only a title"}}).dump(), 400,
         ""},
        {"/developer/PostPush", R"({"userId":"nobody","title":"t","body":"b"})", 404, ""},
        {"/developer/SetRemoteConfig", R"({"values":{"a":2}})", 400, ""},
        {"/developer/PostSupportReply", R"({"userId":"nobody"})", 404, ""},
        {"/developer/PutObject", R"({"path":"o","content":"!!!!"})", 400, ""},
        {"/developer/PutObject", R"({"path":"/o","content":""})", 400, ""},
        {"/developer/SetMetadata", R"({"key":"k"})", 400, ""},
        // the house-ad network: an unknown format, "npa" out of 0..1, a missing ad unit, switches
        // of the wrong type or range
        {"/ads/Request", R"({"format":"video","adUnit":"u","npa":0})", 400, ""},
        {"/ads/Request", R"({"format":"rewarded","adUnit":"u","npa":2})", 400, ""},
        {"/ads/Request", R"({"format":"rewarded","npa":0})", 400, ""},
        {"/ads/Request", json({{"format", "banner"}, {"adUnit", std::string(65, 'u')}, {"npa", 0}}).dump(),
         400, ""},
        {"/developer/AdSwitches", R"({"noFill":"yes"})", 400, ""},
        {"/developer/AdSwitches", R"({"noFill":true,"slowLoadMs":-1})", 400, ""},
        // cloud save: wrong types, missing members, slices that are no JSON object, bad forms
        {"/plessary/LoadDataIfNotEqual", R"({"deviceId":"d","lastUpdatedAt":"NONE","keyCounts":"1"})", 400,
         key},
        {"/plessary/LoadDataIfNotEqual", R"({"deviceId":"d","keyCounts":1})", 400, key},
        {"/plessary/UpdateDeviceId", R"({"deviceId":5})", 400, key},
        {"/plessary/UpdateData", R"({"deviceId":"d","maps":{"userglobaldata":"not json"}})", 400, key},
        {"/plessary/UpdateData", R"({"deviceId":"d","maps":{}})", 400, key},
        {"/plessary/UpdateData", R"({"deviceId":"d","maps":{"a b":"{}"}})", 400, key},
        {"/plessary/ReplaceDataIfNotEqual", R"({"deviceId":"d","clientData":{"k":{"x":1}}})", 400, key},
        {"/plessary/ReplaceDataIfNotEqual",
         "deviceId=d&clientData%5Bk%5D=%7B%7D&deviceId=e",
         400,
         key,
         false,
         {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {"/plessary/UpdateData",
         "deviceId=d&maps[k=%ZZ",
         400,
         key,
         false,
         {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {"/plessary/UpdateData", tenMegabytes, 413, key, true},
        // the sheets' web app: unknown orders, bad ids and names, numbers and cells out of bounds or
        // of the wrong type, a sheet that does not exist or exists already, no key
        {"/sheets/exec", "order=drop&sheetId=doc&sheetName=kept", 400, key, false, form},
        {"/sheets/exec", "order=hasSheet&sheetId=../doc&sheetName=kept", 400, key, false, form},
        {"/sheets/exec", "order=hasSheet&sheetId=doc&sheetName=a%0Ab", 400, key, false, form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=0&col=1&value=%5B%5D", 400, key, false,
         form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=1e3&col=1&value=%5B%5D", 400, key,
         false, form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=1&col=1001&value=%5B%5D", 400, key,
         false, form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=1&col=1&value=%5B1%5D", 400, key, false,
         form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=1&col=1&value=%5B", 400, key, false,
         form},
        {"/sheets/exec", "order=setRange&sheetId=doc&sheetName=kept&row=1&col=1&value=%5B%22a%22%5D", 400,
         key, false, form},
        {"/sheets/exec", "order=getRange&sheetId=doc&sheetName=kept&row=1&col=1&width=1000&height=1000", 400,
         key, false, form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=absent&row=1&col=1&value=%5B%5D", 404, key,
         false, form},
        {"/sheets/exec", "order=createSheet&sheetId=doc&sheetName=kept", 409, key, false, form},
        {"/sheets/exec", "order=setRow&sheetId=doc&sheetName=kept&row=1&col=1&value=%5B%22b%22%5D", 401, "",
         false, form},
        {"/sheets/csv", "sheetId=doc&sheetName=absent", 404, key, false, {}, true},
        {"/sheets/csv", "sheetId=doc&sheetName=kept", 401, "x", false, {}, true},
        // the solver log: numbers that are not, cells with a gap, no key
        {"/log.xlg",
         "RunGroup=g&LevelIndex=one&EndResult=WIN&InitialMoveCount=1&UsedMoveCount=1",
         400,
         key,
         false,
         {},
         true},
        {"/log.xlg",
         "RunGroup=g&LevelIndex=1&EndResult=WIN&InitialMoveCount=1&UsedMoveCount=1&v2=x",
         400,
         key,
         false,
         {},
         true},
        {"/log.xlg",
         "LevelIndex=1&EndResult=WIN&InitialMoveCount=1&UsedMoveCount=1",
         400,
         key,
         false,
         {},
         true},
        {"/log.xlg",
         "RunGroup=g&LevelIndex=1&EndResult=WIN&InitialMoveCount=1&UsedMoveCount=1",
         401,
         "",
         false,
         {},
         true},
        {"/plessary/UpdateData",
         "not gzip",
         400,
         key,
         false,
         {{"Content-Encoding", "gzip"}, {"Content-Type", "application/x-www-form-urlencoded"}}},
        {"/plessary/LoadDataIfNotEqual", R"({"deviceId":"d","lastUpdatedAt":"NONE","keyCounts":1})", 401,
         "x"},
        {"/plessary/UpdateData", R"({"deviceId":"d","maps":{"k":"{}"}})", 401, ""},
        {"/plessary/ReplaceDataIfNotEqual", R"({"deviceId":"d","clientData":{}})", 401, Session(other) + "0"},
        // the team routes: an unreadable body or a dead key as everywhere, their rules' refusals
        // answered in their client's form
        {"/band/teams/create", "[1]", 400, key},
        {"/band/teams/list", R"({"country":"US","search":""})", 401, ""},
        {"/band/teams/create",
         R"({"userName":"A","country":"US","name":"x'; DROP TABLE teams; --","description":"","type":"open",)"
         R"("requiredLevel":0,"score1":1,"score2":0})",
         200, key},
        {"/band/teams/list", json({{"country", "US"}, {"search", std::string(25, 's')}}).dump(), 200, key},
        {"/band/teams/members/create", R"({"teamId":"t","name":"A","score1":-1,"score2":0})", 200, key},
        {"/band/teams/members/updateRank", R"({"targetUserId":"u","teamId":"t","rank":"Leader"})", 200, key},
        {"/band/teams/members/delete", R"({"targetUserId":"u","teamId":"t","deleteType":"Ban"})", 200, key},
    };
    for (const Case& c : cases) {
        // The rows are const, so the key goes into a copy of their headers. An empty apiKey adds
        // no header at all, which tests a missing key, while "x" and the like test an unknown one.
        httplib::Headers headers = c.headers;
        if (!c.apiKey.empty()) headers.emplace("apiKey", c.apiKey);
        Answer answer = c.get ? services.Get(c.path + ("?" + c.body), c.apiKey)
                              : services.PostRaw(c.path, c.body, headers, c.gzip);
        // The body is cut to 80 characters so that a failing 10 MiB row does not flood the output.
        // The trace covers the checks that follow it in the same turn of the loop.
        SCOPED_TRACE(c.path + " " + c.body.substr(0, 80));
        EXPECT_EQ(answer.status, c.status);
        // Each refusal has to be a JSON object. If the services gave no answer the record is null,
        // and value() throws and ends the test here.
        EXPECT_EQ(answer.record.value("result", ""), "failure");
        EXPECT_FALSE(answer.record.value("reason", "").empty());
        // A missing key, an unknown one and an altered one are answered with the same words, so
        // the answer does not tell which of them it was.
        if (c.status == 401) EXPECT_EQ(answer.record["reason"], "Invalid authentication credentials");
        // This one stops the test: with the process gone each later row would fail too, and the
        // trace now names the request that brought it down.
        ASSERT_TRUE(services.Alive());
    }
    // Compared once after the whole run, to spare the many calls of a snapshot per row. A
    // difference shows which store changed but not which request did it.
    EXPECT_EQ(snapshot(), before);
}

// The developer switches are state inside the services that lasts from one request to the next, so
// the order of the steps decides what each request meets. The count at the end rests on the exact
// number of requests made before it; adding one in the middle shifts the indexes checked there.
TEST(Services, HouseAdsFillRecordTheirNpaAndObeyTheDeveloperSwitches) {
    ServicesProcess services;
    const auto request = [&](const char* format, int npa) {
        return services.Post("/ads/Request", {{"format", format}, {"adUnit", "house_main"}, {"npa", npa}});
    };
    Answer rewarded = request("rewarded", 1);
    ASSERT_EQ(rewarded.status, 200);
    EXPECT_TRUE(rewarded.record["fill"].get<bool>());
    EXPECT_GT(rewarded.record["ad"]["playSeconds"].get<int>(), 0);
    EXPECT_EQ(rewarded.record["ad"]["closeAfterSeconds"], 0);
    EXPECT_FALSE(rewarded.record["ad"]["creative"].get<std::string>().empty());
    // A second ad shows another picture.
    EXPECT_NE(request("interstitial", 0).record["ad"]["creative"], rewarded.record["ad"]["creative"]);

    ASSERT_EQ(services.Post("/developer/AdSwitches", {{"noFill", true}}).status, 200);
    Answer empty = request("interstitial", 0);
    // Having no ad to give is a normal answer: 200 with "fill" false and no "ad" member. A client
    // must read "fill" before it reaches for the ad. The "fail" switch further down is the other
    // case, a 503 with a failure record.
    EXPECT_EQ(empty.status, 200);
    EXPECT_FALSE(empty.record["fill"].get<bool>());
    EXPECT_EQ(empty.record["reason"], "No fill");
    EXPECT_FALSE(empty.record.contains("ad"));

    // Switches left out keep their setting.
    ASSERT_EQ(
        services
            .Post("/developer/AdSwitches", {{"noFill", false}, {"closeEarly", true}, {"slowLoadMs", 1500}})
            .status,
        200);
    Answer cut = request("rewarded", 0);
    EXPECT_GT(cut.record["ad"]["closeAfterSeconds"].get<int>(), 0);
    EXPECT_EQ(cut.record["ad"]["loadMs"], 1500);
    // "closeEarly" is still on here, yet the interstitial gets 0: the switch cuts rewarded ads and
    // leaves this format as it was.
    EXPECT_EQ(request("interstitial", 0).record["ad"]["closeAfterSeconds"], 0);
    // The answer to setting one switch carries them all, and "closeEarly" is still true although
    // this call did not name it.
    ASSERT_EQ(services.Post("/developer/AdSwitches", {{"fail", true}}).record["switches"]["closeEarly"],
              true);
    Answer failed = request("rewarded", 0);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.record["result"], "failure");

    // Every request that reached the network is listed with its "npa", the failed one not.
    const json requests = services.Post("/developer/AdRequests").record["requests"];
    // Five of the six requests count: rewarded, interstitial, the unfilled interstitial, the
    // early-closing rewarded and one more interstitial. The sixth met the "fail" switch. Index 2
    // is therefore the unfilled one, and index 4 the last interstitial, sent with "npa" 0.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0],
              json({{"format", "rewarded"}, {"adUnit", "house_main"}, {"npa", 1}, {"filled", true}}));
    EXPECT_EQ(requests[2]["filled"], false);
    EXPECT_EQ(requests[4]["npa"], 0);
    EXPECT_EQ(services.Post("/developer/AdRequests").status, 200);
}

// The ad network takes no key, so what it keeps must stay bounded and cost the same per request
// however many came before: the newest requests are kept, the fills counted as they come.
TEST(Services, AdRequestsKeepABoundedRecordAndARunningCount) {
    ServicesProcess services;
    httplib::Client client("127.0.0.1", services.Process().Port());
    const std::string request = json{{"format", "banner"}, {"adUnit", "u"}, {"npa", 0}}.dump();
    std::vector<std::string> creatives;
    // 1100 requests go past the bound of 1000 rows checked below, so some have to be dropped
    // during the loop and the last hundred run against a full table.
    for (int i = 0; i < 1100; ++i) {
        auto answer = client.Post("/ads/Request", request, "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
        creatives.push_back(json::parse(answer->body)["ad"]["creative"]);
    }
    // The creatives still take turns past the requests that were let go.
    EXPECT_EQ(creatives[1099], creatives[1099 % 3]);
    // A turn worked out from the rows still in the table would stand still once their number
    // stopped growing, and the last two requests would then show the same creative.
    EXPECT_NE(creatives[1099], creatives[1098]);
    // The process is ended before its database is opened here, so nothing writes to the table
    // while it is counted.
    services.Process().Terminate();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((services.Data() / "services.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ad_requests", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_LE(sqlite3_column_int(count, 0), 1000);
    // The statement is finalized before the connection closes, as sqlite3_close refuses with
    // SQLITE_BUSY while a prepared statement is still open.
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST(Services, AGzipBodyIsReadInflated) {
    ServicesProcess services;
    const json player = services.NewAccount();
    const json update = {{"stringDataMap", {{"note", std::string(4000, 'z')}}}};
    // The last argument makes the client compress the body and mark it as gzip. The note comes
    // back at its full 4000 letters, so the services stored the inflated text and not the bytes
    // that were sent.
    Answer answer = services.PostRaw("/commondb/Update", update.dump(), {{"apiKey", Session(player)}}, true);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.record["common"]["stringDataMap"]["note"], std::string(4000, 'z'));
}

TEST(Services, TheDeveloperRoutesMoveTheClockAndEndSessions) {
    ServicesProcess services;
    const json player = services.NewAccount();
    Answer moved = services.Post("/developer/AdvanceClock", {{"seconds", 3 * 86400}});
    ASSERT_EQ(moved.status, 200);
    const std::int64_t now = moved.record["now"];
    const auto wall =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The services' time should be three days, 259,200 seconds, ahead of this machine's. The five
    // seconds of tolerance cover the time between the services' reading of the clock and the one
    // taken here.
    EXPECT_NEAR(static_cast<double>(now - wall), 3 * 86400.0, 5.0);
    // The time service reads the same clock (to the minute, as a second may pass between).
    httplib::Client client("127.0.0.1", services.Process().Port());
    auto time = client.Get("/api/time.php");
    ASSERT_TRUE(time);
    // The body is fourteen digits, year to second, and the first twelve leave the seconds off. If
    // `now` fell on 12:00:59 and the service answered at 12:01:00 the minutes would differ, so the
    // minute after `now` is accepted as well.
    const std::string minute = time->body.substr(0, 12);
    EXPECT_TRUE(minute == local_services::FormatTimeService(now).substr(0, 12) ||
                minute == local_services::FormatTimeService(now + 60).substr(0, 12))
        << time->body;

    // Revoking ends the sessions and nothing else: the key gets 401, but the password still logs
    // in. After a deletion the same login would be answered "deleted".
    ASSERT_EQ(services.Post("/developer/RevokeSessions", {{"userId", player["userId"]}}).status, 200);
    EXPECT_EQ(services.Post("/commondb/Read", nullptr, Session(player)).status, 401);
    // A revoked session is not an ended account: the device logs in again.
    EXPECT_EQ(
        services.Post("/orlim/login/Login", {{"userId", player["userId"]}, {"password", player["password"]}})
            .record["result"],
        "success");
}

TEST(Services, TheDeveloperRoutesAreAbsentWithoutTheSwitch) {
    // The process is started without --developer. Player routes such as account creation work as
    // usual, and just the developer ones are missing.
    ServicesProcess services(false);
    const json player = services.NewAccount();
    EXPECT_EQ(services.Post("/developer/AdvanceClock", {{"seconds", 60}}).status, 404);
    // The gift is valid and goes to a player who exists. That matters because these routes also
    // answer 404 for an unknown user, and a made-up id would give the expected status even if the
    // route were there. The same holds for the sessions below.
    EXPECT_EQ(services
                  .Post("/developer/PostGift", {{"userId", player["userId"]},
                                                {"type", "inventory"},
                                                {"itemId", "coin"},
                                                {"itemName", "coin"},
                                                {"itemCount", 1}})
                  .status,
              404);
    EXPECT_EQ(services.Post("/developer/RevokeSessions", {{"userId", player["userId"]}}).status, 404);
    EXPECT_EQ(services.Post("/developer/AdSwitches", {{"noFill", true}}).status, 404);
    EXPECT_EQ(services.Post("/developer/AdRequests").status, 404);
}

TEST(Services, SigtermEndsTheProcessWithItsDataKept) {
    ServicesProcess services;
    const json player = services.NewAccount();
    ASSERT_EQ(services.Post("/commondb/Update", {{"intDataMap", {{"coins", 120}}}}, Session(player)).status,
              200);
    const int pid = services.Process().Pid();
    // The signal is sent by hand and the child waited for here, because the test needs the exit
    // status itself.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    // The returned pid is asserted before the status is looked at: `status` starts as 0, which
    // would read as a clean exit if the wait had failed.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the process ended by exiting. One that did not handle SIGTERM would be killed
    // by it, and this would be false. The exit code of 0 then says that it counted its own
    // shutdown as a success.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    services.Process().Terminate();
    services.Start();
    EXPECT_EQ(
        services.Post("/commondb/Read", nullptr, Session(player)).record["common"]["intDataMap"]["coins"],
        120);
}

}  // namespace

namespace {

// Killed at random moments while a player's saves stream in, the services come back with their
// database intact and every acknowledged save in it.
TEST(Services, AKillDuringSavesLosesNoAcknowledgedSave) {
    // Each of the 20 rounds streams rising numbers into one key from a second thread, kills the
    // process in the middle, restarts it and compares the stored number with the last one that was
    // answered 200. All rounds use the same folder, so damage left by one kill would also surface
    // in a later round.
    ServicesProcess services;
    const json player = services.NewAccount();
    // A fixed seed gives the same list of delays in each run. What the process is doing when the
    // kill lands still depends on the machine.
    std::mt19937 random(17);
    int acknowledged = 0;
    for (int round = 0; round < 20; ++round) {
        // Both variables are shared with the saver by reference and are therefore atomic. They
        // live for one round, so the thread has to be joined before the round ends, and the
        // assertion that can leave the test stands after the join.
        std::atomic<int> last{acknowledged};
        std::atomic<bool> stop{false};
        std::thread saver([&] {
            httplib::Client client("127.0.0.1", services.Process().Port());
            // Limits how long the saver waits for an answer that the killed process will never
            // send, and with it how long the join can take.
            client.set_read_timeout(2);
            for (int value = last + 1; !stop; ++value) {
                const json update = {{"intDataMap", {{"saves", value}}}};
                auto answer = client.Post("/commondb/Update", {{"apiKey", Session(player)}}, update.dump(),
                                          "application/json");
                // The saver stops at the first save that is not acknowledged. At most one save is
                // therefore of unknown outcome when the process dies, and the upper bound checked
                // below depends on this.
                if (!answer || answer->status != 200) break;
                // Moved on only after a 200 came back, so `last` never runs ahead of what the
                // services have confirmed.
                last = value;
            }
        });
        // The kill comes at a random moment once this round's saves are streaming, however slow
        // the machine is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for the first acknowledged save of this round, so that the kill meets a running
        // stream and not a process still idle. The deadline keeps the test from hanging if the
        // saver gave up before any save went through.
        while (last == acknowledged && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Adds 0 to 39 milliseconds, so the kill lands at different points of a save from round to
        // round.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        // SIGKILL cannot be caught, so the process gets no chance to finish a write or close its
        // database. What is found afterwards is what had reached the files by then.
        kill(services.Process().Pid(), SIGKILL);
        stop = true;
        saver.join();
        services.Process().Terminate();
        // Read after the join, when the saver can no longer change it. Taken earlier, it could
        // miss a save that was confirmed just before the kill.
        acknowledged = last;
        services.Start();
        Answer read = services.Post("/commondb/Read", nullptr, Session(player));
        ASSERT_EQ(read.status, 200) << "round " << round;
        // The save in flight at the kill may or may not have landed; none before it is lost.
        const int stored = read.record["common"]["intDataMap"].value("saves", 0);
        // If 57 was the last save answered, the database may hold 57, or 58 when the save in
        // flight was stored but its answer was lost. 56 would mean a confirmed save was lost, and
        // 59 cannot occur, as the saver does not send 59 before 58 is answered.
        EXPECT_GE(stored, acknowledged) << "round " << round;
        EXPECT_LE(stored, acknowledged + 1) << "round " << round;
        // The next round counts on from what the database holds. If 58 was stored without an
        // answer, the saver goes on with 59 and does not send 58 again.
        acknowledged = stored;
    }
    EXPECT_GE(acknowledged, 20);  // every round acknowledged at least one save before its kill
}

}  // namespace
