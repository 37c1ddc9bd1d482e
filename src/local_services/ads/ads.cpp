#include "local_services/ads/ads.h"

#include <array>

#include "local_services/core/secrets.h"

namespace local_services::ads {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxUnitLength = 64;
constexpr std::int64_t kMaxDelayMs = 60'000;
constexpr std::int64_t kListedRequests = 200;
// The requests kept: the newest ones. The route takes no key, so what it keeps is bounded.
constexpr std::int64_t kKeptRequests = 1000;

// The creatives: each is a picture of the game's own art that the game draws by this name.
constexpr std::array<const char*, 3> kCreatives = {"house_dragons", "house_levels", "house_shop"};
// A rewarded ad plays this long before its reward is earned.
constexpr int kRewardedSeconds = 5;
// A video cut short by the developer switch closes after this long, without its reward.
constexpr int kCutShortSeconds = 2;
// What one impression earns, in millionths of a dollar, by format.
constexpr std::int64_t kInterstitialMicros = 4'000;
constexpr std::int64_t kRewardedMicros = 9'000;
constexpr std::int64_t kBannerMicros = 300;

struct Switches {
    bool noFill = false;
    bool fail = false;
    bool closeEarly = false;
    std::int64_t slowLoadMs = 0;
};

Switches ReadSwitches(core::Db& db) {
    Switches switches;
    db.Query("SELECT name, value FROM ad_switches", {}, [&](const core::Row& row) {
        const std::string name = row.Text(0);
        const std::int64_t value = row.Int(1);
        if (name == "noFill") switches.noFill = value != 0;
        if (name == "fail") switches.fail = value != 0;
        if (name == "closeEarly") switches.closeEarly = value != 0;
        if (name == "slowLoadMs") switches.slowLoadMs = value;
    });
    return switches;
}

Json SwitchesRecord(const Switches& switches) {
    return {{"noFill", switches.noFill},
            {"fail", switches.fail},
            {"closeEarly", switches.closeEarly},
            {"slowLoadMs", switches.slowLoadMs}};
}

std::int64_t FormatMicros(const std::string& format) {
    if (format == "interstitial") return kInterstitialMicros;
    if (format == "rewarded") return kRewardedMicros;
    return kBannerMicros;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE ad_requests (
    request_id INTEGER PRIMARY KEY AUTOINCREMENT,
    format TEXT NOT NULL,
    ad_unit TEXT NOT NULL,
    npa INTEGER NOT NULL,
    filled INTEGER NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE ad_switches (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
)";

const char* const kCountTables = R"(
CREATE TABLE ad_counts (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
INSERT INTO ad_counts (name, value) SELECT 'filled', COUNT(*) FROM ad_requests WHERE filled = 1;
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // Open: an ad is asked for before, and without, any account; nothing of a player is kept.
    router.Post(root + "/Request", core::Access::Open, [](Call& call) {
        const std::string format = core::TextMember(call.body, "format", 16);
        if (format != "interstitial" && format != "rewarded" && format != "banner")
            throw Failure{400, "format is not interstitial, rewarded or banner"};
        const std::string unit = core::TextMember(call.body, "adUnit", kMaxUnitLength);
        const std::int64_t npa = core::IntegerMember(call.body, "npa", 0, 1);
        const Switches switches = ReadSwitches(call.db);
        if (switches.fail) throw Failure{503, "The ad network is failing"};
        const bool filled = !switches.noFill;
        call.db.Run("INSERT INTO ad_requests (format, ad_unit, npa, filled, created) VALUES (?, ?, ?, ?, ?)",
                    {format, unit, npa, filled ? 1 : 0, call.now});
        call.db.Run(
            "DELETE FROM ad_requests WHERE request_id <= (SELECT MAX(request_id) FROM ad_requests) - ?",
            {kKeptRequests});
        Json answer = core::SuccessRecord();
        answer["fill"] = filled;
        if (!filled) {
            answer["reason"] = "No fill";
            return answer;
        }
        // The fills are counted as they come, so a request costs the same however many came before.
        call.db.Run(
            "INSERT INTO ad_counts (name, value) VALUES ('filled', 1) "
            "ON CONFLICT(name) DO UPDATE SET value = value + 1",
            {});
        const auto count =
            call.db.QueryInt("SELECT value FROM ad_counts WHERE name = 'filled'", {}).value_or(1) - 1;
        answer["ad"] = {
            {"adId", core::RandomToken(8)},
            {"creative", kCreatives[static_cast<std::size_t>(count) % kCreatives.size()]},
            {"loadMs", switches.slowLoadMs},
            {"playSeconds", format == "rewarded" ? kRewardedSeconds : 0},
            {"closeAfterSeconds", format == "rewarded" && switches.closeEarly ? kCutShortSeconds : 0},
            {"valueMicros", FormatMicros(format)},
            {"currency", "USD"},
            {"precision", npa == 1 ? "Estimated" : "PublisherProvided"},
            {"adapter", "HouseAdapter"},
        };
        return answer;
    });

    // Developer: the network's faults. Members left out keep their setting.
    router.Post("/developer/AdSwitches", core::Access::Developer, [](Call& call) {
        const auto put = [&](const char* name, std::int64_t value) {
            call.db.Run(
                "INSERT INTO ad_switches (name, value) VALUES (?, ?) "
                "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                {std::string(name), value});
        };
        for (const char* name : {"noFill", "fail", "closeEarly"}) {
            if (call.body.contains(name)) put(name, core::BoolMember(call.body, name, false) ? 1 : 0);
        }
        if (call.body.contains("slowLoadMs"))
            put("slowLoadMs", core::IntegerMember(call.body, "slowLoadMs", 0, kMaxDelayMs));
        Json answer = core::SuccessRecord();
        answer["switches"] = SwitchesRecord(ReadSwitches(call.db));
        return answer;
    });

    // Developer: the latest requests, newest last, as the network saw them.
    router.Post("/developer/AdRequests", core::Access::Developer, [](Call& call) {
        Json requests = Json::array();
        call.db.Query(
            "SELECT format, ad_unit, npa, filled FROM (SELECT * FROM ad_requests ORDER BY request_id DESC "
            "LIMIT ?) ORDER BY request_id",
            {kListedRequests}, [&](const core::Row& row) {
                requests.push_back({{"format", row.Text(0)},
                                    {"adUnit", row.Text(1)},
                                    {"npa", row.Int(2)},
                                    {"filled", row.Int(3) != 0}});
            });
        Json answer = core::SuccessRecord();
        answer["requests"] = std::move(requests);
        return answer;
    });
}

}  // namespace local_services::ads
