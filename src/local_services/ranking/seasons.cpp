/*
 * Builds the default race and rush season documents on a weekly calendar, and turns a season
 * document into a checked `Season`. The default builders share `Head` for the common members and
 * write the same layout that `ReadSeason` takes apart. Reading goes from the tier count to the
 * group sizes, then the rival counts, then the per-rival arrays, since each is measured against
 * the one before. What breaks a rule ends in a 400 failure through `Refuse`, so a caller gets a
 * whole season or none. Documents hold times in milliseconds, `Season` in seconds.
 */
#include "local_services/ranking/seasons.h"

#include <fmt/format.h>

#include <ctime>
#include <limits>

namespace local_services::ranking {
namespace {

using core::Failure;
using core::Json;

constexpr std::int64_t kWeekSeconds = 7 * 24 * 3600;
constexpr std::int64_t kDaySeconds = 24 * 3600;
// Monday 2024-01-01 00:00 UTC: the start of season 1.
constexpr std::int64_t kCalendarEpoch = 1704067200;
// The most tiers and the largest group a season may have.
constexpr int kMostTiers = 20;
constexpr int kLargestGroup = 100;

// The game's own settings of its seasons.
constexpr int kRaceGroupSize = 5;
constexpr int kRaceGoal = 15;
constexpr int kRaceDummyTime = 10;
// Periods are in milliseconds: race rivals are updated hourly, rush rivals every quarter of an
// hour.
constexpr std::int64_t kRaceUpdateTickMs = 3'600'000;
constexpr int kRushGroupSizes[] = {40, 25, 20};
constexpr int kRushDummyTime = 60;
constexpr std::int64_t kRushUpdateTickMs = 900'000;
constexpr std::int64_t kSetDummiesTickMs = 5000;
constexpr std::int64_t kStatusTickMs = 3000;
// Two bounds part the players into three tiers; the race's tier count is derived from this array,
// and the rush has one group size for each tier.
constexpr int kTierThresholds[] = {100, 200};

// The number travels as text, so a reader that keeps JSON numbers as doubles can't round it.
// `DateMember` reads this form back.
Json Date(std::int64_t milliseconds) {
    return {{"$date", {{"$numberLong", std::to_string(milliseconds)}}}};
}

Json Job(const char* name, std::int64_t tick) {
    return {{"name", name}, {"tick", tick}};
}

// The members every default document shares, up to its metaData.
Json Head(const std::string& rankingId, int seasonNumber, const char* type, Json rewardInfo,
          Json groupSizeInfo, int dummyTime) {
    // The times follow from the season number alone, so building the same season again gives the
    // same document.
    const SeasonTimes times = DefaultSeasonTimes(seasonNumber);
    Json document;
    document["rankingId"] = rankingId;
    document["seasonNumber"] = seasonNumber;
    document["rankingType"] = type;
    document["rewardInfo"] = std::move(rewardInfo);
    document["groupSizeInfo"] = std::move(groupSizeInfo);
    document["tierGroupMap"] = Json::object();
    document["tierGroupCapacityMap"] = Json::object();
    document["tierClassificationInfo"] = kTierThresholds;
    document["startTime"] = Date(times.start);
    document["endTime"] = Date(times.end);
    document["dummyTime"] = dummyTime;
    document["lastTimeToJoin"] = Date(times.lastJoin);
    document["lastTimeToCreateTable"] = Date(times.lastCreate);
    return document;
}

// Never returns, which lets the helpers below use an iterator or a value right after the check
// that guards it.
[[noreturn]] void Refuse(const std::string& what) {
    throw Failure{400, "The season document is not well formed: " + what};
}

// A member set to null counts as missing. The reference points into `object`, which must outlive
// it.
const Json& Member(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) Refuse(std::string(name) + " is missing");
    return *found;
}

// Reads a whole number within `least` to `most`, both included. A number written as 5.0 is a
// floating-point value in JSON and is refused. `most` must not be negative, as it is compared as
// unsigned below, and it must fit an int for the last cast to keep the value.
int Int(const Json& value, const std::string& what, std::int64_t least = 0,
        std::int64_t most = std::numeric_limits<int>::max()) {
    if (!value.is_number_integer()) Refuse(what + " must be a whole number");
    // Comes before the signed read: a number above the signed 64-bit range, such as
    // 18446744073709551615, would turn into -1 there and be judged by the wrong value.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(most))
        Refuse(what + " is out of bounds");
    const auto number = value.get<std::int64_t>();
    if (number < least || number > most) Refuse(what + " is out of bounds");
    return static_cast<int>(number);
}

std::vector<int> Ints(const Json& value, const std::string& what, std::int64_t least = 0,
                      std::int64_t most = std::numeric_limits<int>::max()) {
    // The cap bounds the work and memory one array can ask for, before any entry is read.
    if (!value.is_array() || value.size() > 1000) Refuse(what + " must be an array of whole numbers");
    std::vector<int> numbers;
    for (const Json& number : value)
        numbers.push_back(Int(number, what, least, most));
    return numbers;
}

// A member keyed by tier ("1" to `tiers`), one entry per tier.
const Json& TierEntry(const Json& object, int tier, const std::string& what) {
    const auto found = object.find(std::to_string(tier));
    if (found == object.end()) Refuse(fmt::format("{} lacks tier {}", what, tier));
    return *found;
}

// Reads one array per tier, keyed "1" to `tiers` in the document and indexed from 0 in the result.
// `lengths` gives the entries each tier must have and must itself hold at least `tiers` numbers,
// so the caller checks that first.
std::vector<std::vector<int>> TierArrays(const Json& object, int tiers, const std::string& what,
                                         const std::vector<int>& lengths, int most) {
    // With the count equal to `tiers` and each tier's key looked up below, no stray key can be
    // present: three entries that include "1", "2" and "3" leave no room for a "4".
    if (!object.is_object() || object.size() != static_cast<std::size_t>(tiers))
        Refuse(what + " must hold one entry per tier");
    std::vector<std::vector<int>> arrays;
    for (int tier = 1; tier <= tiers; ++tier) {
        arrays.push_back(Ints(TierEntry(object, tier, what), what, 0, most));
        if (arrays.back().size() != static_cast<std::size_t>(lengths[static_cast<std::size_t>(tier - 1)]))
            Refuse(fmt::format("{} of tier {} must hold one entry per rival", what, tier));
    }
    return arrays;
}

// Reads a date in the form `Date` writes and returns whole seconds.
std::int64_t DateMember(const Json& document, const char* name) {
    const Json& date = Member(document, name);
    // The end iterator stands for both "not an object" and "no $date", so one test refuses the
    // two.
    const auto holder = date.is_object() ? date.find("$date") : date.end();
    if (holder == date.end() || !holder->is_object()) Refuse(std::string(name) + " must be a date");
    const auto text = holder->find("$numberLong");
    if (text == holder->end() || !text->is_string()) Refuse(std::string(name) + " must be a date");
    const std::string& digits = text->get_ref<const std::string&>();
    std::size_t used = 0;
    std::int64_t milliseconds = 0;
    try {
        milliseconds = std::stoll(digits, &used);
    } catch (const std::exception&) {
        // `std::stoll` throws for text that isn't a number and for one too large. Zero characters
        // used then fails the length test below, so these cases get the same refusal as trailing
        // text like "12x".
        used = 0;
    }
    // Dates between 1970 and 9999.
    if (digits.empty() || used != digits.size() || milliseconds < 0 || milliseconds > 253402300799999)
        Refuse(std::string(name) + " must be a date");
    // Drops the part below a second: 1704067200999 becomes 1704067200.
    return milliseconds / 1000;
}

}  // namespace

// The season whose week holds the given time; a time before the calendar starts counts as season
// 1. The start second belongs to the new season: 604800 seconds after the epoch gives 604800 /
// 604800 + 1 = 2.
int DefaultSeasonAt(std::int64_t nowSeconds) {
    if (nowSeconds < kCalendarEpoch) return 1;
    return static_cast<int>((nowSeconds - kCalendarEpoch) / kWeekSeconds) + 1;
}

SeasonTimes DefaultSeasonTimes(int seasonNumber) {
    // The product is taken in 64 bits, as seconds would overflow an int after some 3550 weeks.
    // Season 2 starts at 1704067200 + 604800 = 1704672000 and ends at 1705276800, with joining and
    // new groups closing at 1705190400.
    const std::int64_t start = kCalendarEpoch + std::int64_t{seasonNumber - 1} * kWeekSeconds;
    const std::int64_t end = start + kWeekSeconds;
    return {start * 1000, end * 1000, (end - kDaySeconds) * 1000, (end - kDaySeconds) * 1000};
}

// Builds the same settings for each tier, keyed by tier number as text. Only the rival counts are
// a plain array, where tier 1 comes first.
Json DefaultRaceDocument(int seasonNumber) {
    Json rewards = Json::object();
    for (const char* rank : {"1", "2", "3"})
        rewards[rank] = {{"rocket", 1}};
    const int tiers = static_cast<int>(std::size(kTierThresholds)) + 1;
    // Each list has four entries, one for each rival in a group of five. `ReadSeason` refuses a
    // list whose length differs from the rival count, so a change of `kRaceGroupSize` must change
    // these too.
    const std::vector<int> minSteps{1, 1, 2, 3}, maxSteps{1, 2, 3, 4}, startScores{0, 0, 0, 0},
        endScores{15, 15, 15, 15};
    Json sizes = Json::object(), minimum = Json::object(), smallest = Json::object(),
         largest = Json::object(), starts = Json::object(), ends = Json::object();
    Json counts = Json::array();
    for (int tier = 1; tier <= tiers; ++tier) {
        const std::string key = std::to_string(tier);
        sizes[key] = kRaceGroupSize;
        smallest[key] = minSteps;
        largest[key] = maxSteps;
        minimum[key] = kRaceGoal;
        starts[key] = startScores;
        ends[key] = endScores;
        // One place in the group is left for the player; `ReadSeason` holds every race to this.
        counts.push_back(kRaceGroupSize - 1);
    }
    // `rewards` and `sizes` are moved from here and must not be used afterwards.
    Json document = Head(fmt::format("{}-{}", kRaceKey, seasonNumber), seasonNumber, "race",
                         std::move(rewards), std::move(sizes), kRaceDummyTime);
    document["metaData"] = {{"goal", kRaceGoal},
                            {"dummyMinimumStepSizes", std::move(smallest)},
                            {"dummyMaximumStepSizes", std::move(largest)},
                            {"minimumLevelToClaimReward", std::move(minimum)}};
    // `ReadSeason` checks neither this flag nor `isJoinable`; they stay in the season only as part
    // of its stored document.
    document["isAlive"] = false;
    document["isJoinable"] = false;
    document["scheduler"] = {Job("setRaceDummies", kSetDummiesTickMs),
                             Job("updateRaceDummies", kRaceUpdateTickMs),
                             Job("updateRaceGroupStatus", kStatusTickMs)};
    document["dummyStartScores"] = std::move(starts);
    document["dummyEndScores"] = std::move(ends);
    document["dummyCounts"] = std::move(counts);
    document["dummyUpdateSteps"] = Json::array();
    return document;
}

// Tiers are numbered in the order of `kRushGroupSizes`: tier 1 has groups of 40, tier 2 of 25 and
// tier 3 of 20.
Json DefaultRushDocument(int seasonNumber) {
    Json sizes = Json::object(), starts = Json::object(), ends = Json::object();
    Json counts = Json::array();
    int tier = 1;
    for (const int size : kRushGroupSizes) {
        const std::string key = std::to_string(tier++);
        sizes[key] = size;
        // Empty arrays agree with the count of 0 below. The key itself is still needed, because
        // `ReadSeason` wants an entry for each tier even where a tier lists no rivals.
        starts[key] = Json::array();
        ends[key] = Json::array();
        counts.push_back(0);
    }
    Json document = Head(fmt::format("{}-{}", kRushKey, seasonNumber), seasonNumber, "rush", Json::object(),
                         std::move(sizes), kRushDummyTime);
    document["metaData"] = Json::object();
    document["isAlive"] = false;
    document["isJoinable"] = false;
    document["scheduler"] = {Job("setRushDummies", kSetDummiesTickMs),
                             Job("updateRushDummies", kRushUpdateTickMs)};
    document["dummyStartScores"] = std::move(starts);
    document["dummyEndScores"] = std::move(ends);
    document["dummyCounts"] = std::move(counts);
    document["dummyUpdateSteps"] = Json::array();
    return document;
}

// Checks and copies in one pass, stopping at the first rule broken. The order of the blocks
// matters: `tiers` comes from the thresholds, and the array readers index `dummyCounts` by tier,
// so its length must be settled before they run.
Season ReadSeason(const Json& document) {
    if (!document.is_object()) Refuse("it must be an object");
    Season season;
    season.document = document;
    // `Member` runs first and proves the key is there, which the const `operator[]` requires. A
    // type that isn't text becomes "" and falls to the next check.
    season.type =
        Member(document, "rankingType").is_string() ? document["rankingType"].get<std::string>() : "";
    if (season.type != "race" && season.type != "rush" && season.type != "league")
        Refuse("rankingType must be race, rush or league");
    season.seasonNumber = Int(Member(document, "seasonNumber"), "seasonNumber");
    const Json& id = Member(document, "rankingId");
    if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
        id.get_ref<const std::string&>().size() > 128)
        Refuse("rankingId must be text of 1 to 128 bytes");
    season.rankingId = id.get<std::string>();
    if (season.IsRace()) {
        // For season 7 the id must end in "-7" with at least one byte before it, as in
        // "glimmerfall-race-v2-7". The length test also keeps the subtraction from wrapping below
        // zero.
        const std::string suffix = "-" + std::to_string(season.seasonNumber);
        if (season.rankingId.size() <= suffix.size() ||
            season.rankingId.compare(season.rankingId.size() - suffix.size(), suffix.size(), suffix) != 0)
            Refuse("a race's rankingId must be its race key, \"-\" and its season number");
    }

    season.thresholds = Ints(Member(document, "tierClassificationInfo"), "tierClassificationInfo");
    // One tier more than there are thresholds, so an empty list means a single tier.
    const int tiers = static_cast<int>(season.thresholds.size()) + 1;
    if (tiers > kMostTiers) Refuse("there are too many tiers");

    season.start = DateMember(document, "startTime");
    season.end = DateMember(document, "endTime");
    season.lastJoin = DateMember(document, "lastTimeToJoin");
    season.lastCreate = DateMember(document, "lastTimeToCreateTable");
    if (season.end <= season.start) Refuse("endTime must come after startTime");
    // At most a year, 31536000 seconds, which fits an int.
    season.dummyTime = Int(Member(document, "dummyTime"), "dummyTime", 0, 365 * kDaySeconds);

    const Json& sizes = Member(document, "groupSizeInfo");
    if (!sizes.is_object() || sizes.size() != static_cast<std::size_t>(tiers))
        Refuse("groupSizeInfo must hold one entry per tier");
    for (int tier = 1; tier <= tiers; ++tier)
        season.groupSizes.push_back(
            Int(TierEntry(sizes, tier, "groupSizeInfo"), "groupSizeInfo", 1, kLargestGroup));

    const Json& jobs = Member(document, "scheduler");
    if (!jobs.is_array()) Refuse("scheduler must be an array of jobs");
    for (const Json& job : jobs) {
        if (!job.is_object() || !job.contains("name") || !job["name"].is_string())
            Refuse("a scheduler job needs a name and a tick");
        const std::string name = job["name"];
        // Ticks are checked for every job, also for names not known here, which are otherwise
        // passed over. If a job is listed twice, the later tick stands.
        const std::int64_t tick = Int(Member(job, "tick"), "a scheduler job's tick", 1);
        if (name == "setRaceDummies" || name == "setRushDummies") season.setTickMs = tick;
        if (name == "updateRaceDummies" || name == "updateRushDummies") season.updateTickMs = tick;
        if (name == "updateRaceGroupStatus") season.statusTickMs = tick;
    }
    // A race or rush without an update job still has the period 0 and is refused here too.
    if (season.type != "league" && season.updateTickMs <= 100)
        Refuse("the rivals' update job must tick more than every 100 ms");

    // Rivals: a league may have none at all.
    if (season.type == "league" && !document.contains("dummyCounts")) {
        // Only a missing member means no rivals; a league that has `dummyCounts` is held to the
        // same checks as the other types.
        season.dummyCounts.assign(static_cast<std::size_t>(tiers), 0);
    } else {
        season.dummyCounts = Ints(Member(document, "dummyCounts"), "dummyCounts", 0, kLargestGroup);
    }
    if (season.dummyCounts.size() != static_cast<std::size_t>(tiers))
        Refuse("dummyCounts must hold one entry per tier");
    if (season.IsRace()) {
        const int size = season.groupSizes.front();
        for (const int other : season.groupSizes)
            if (other != size) Refuse("every tier of a race has the same group size");
        // The player takes the remaining place, so a race group of 5 has exactly 4 rivals in every
        // tier.
        for (const int count : season.dummyCounts)
            if (count != size - 1) Refuse("a race group has one rival fewer than its size");
    }
    for (int tier = 0; tier < tiers; ++tier)
        if (season.dummyCounts[static_cast<std::size_t>(tier)] >
            season.groupSizes[static_cast<std::size_t>(tier)])
            Refuse("dummyCounts must fit the group");
    // The ceiling for a rival's score is what a player could reach: 1000 in a race or league, 1000
    // * 5 = 5000 in a rush.
    const int mostScore = kMostLevelsInASeason * season.MostPerLevel();
    // A league may leave out both score members, but giving one makes the other required. A race
    // or rush needs both.
    if (document.contains("dummyStartScores") || document.contains("dummyEndScores") ||
        season.type != "league") {
        season.startScores = TierArrays(Member(document, "dummyStartScores"), tiers, "dummyStartScores",
                                        season.dummyCounts, mostScore);
        season.endScores = TierArrays(Member(document, "dummyEndScores"), tiers, "dummyEndScores",
                                      season.dummyCounts, mostScore);
    } else {
        for (const int count : season.dummyCounts) {
            // Zeros, one for each rival, keep the arrays the same shape as when they are read, so
            // they can be indexed by tier and rival in either case.
            season.startScores.emplace_back(static_cast<std::size_t>(count), 0);
            season.endScores.emplace_back(static_cast<std::size_t>(count), 0);
        }
    }

    season.metaData = Member(document, "metaData");
    if (!season.metaData.is_object()) Refuse("metaData must be an object");
    if (season.IsRace()) {
        season.goal = Int(Member(season.metaData, "goal"), "goal", 1, kMostLevelsInASeason);
        season.minSteps = TierArrays(Member(season.metaData, "dummyMinimumStepSizes"), tiers,
                                     "dummyMinimumStepSizes", season.dummyCounts, kMostLevelsInASeason);
        season.maxSteps = TierArrays(Member(season.metaData, "dummyMaximumStepSizes"), tiers,
                                     "dummyMaximumStepSizes", season.dummyCounts, kMostLevelsInASeason);
        // Equal bounds pass and give a rival a fixed step. Both arrays were read against the same
        // counts, so one pair of indexes fits both.
        for (std::size_t tier = 0; tier < season.minSteps.size(); ++tier)
            for (std::size_t rival = 0; rival < season.minSteps[tier].size(); ++rival)
                if (season.minSteps[tier][rival] > season.maxSteps[tier][rival])
                    Refuse("a rival's smallest step is larger than its largest");
        const Json& minimum = Member(season.metaData, "minimumLevelToClaimReward");
        if (!minimum.is_object() || minimum.size() != static_cast<std::size_t>(tiers))
            Refuse("minimumLevelToClaimReward must hold one entry per tier");
        for (int tier = 1; tier <= tiers; ++tier)
            season.minimumToClaim.push_back(
                Int(TierEntry(minimum, tier, "minimumLevelToClaimReward"), "minimumLevelToClaimReward"));
    }

    // An empty object passes, as in the default rush, and means no rank has a reward.
    season.rewardInfo = Member(document, "rewardInfo");
    if (!season.rewardInfo.is_object()) Refuse("rewardInfo must be an object by rank");
    for (const auto& [rank, rewards] : season.rewardInfo.items()) {
        if (rank.empty() || rank.size() > 4 || rank.find_first_not_of("0123456789") != std::string::npos)
            Refuse("rewardInfo's ranks must be decimal numbers");
        if (!rewards.is_object()) Refuse("a rank's rewards must be an object of item counts");
        for (const auto& [item, count] : rewards.items()) {
            if (item.empty() || item.size() > 64) Refuse("a reward's item id must be 1 to 64 bytes");
            // Called for its checks alone; the count stays in `rewardInfo` as JSON.
            Int(count, "a reward's count", 0, 1'000'000);
        }
    }
    return season;
}

// Expects a time from 1970 on: a negative remainder would spoil the millisecond field.
// 1704067200123 gives "2024-01-01T00:00:00.123Z".
std::string IsoTime(std::int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    // Fills the caller's own struct, where `std::gmtime` would share one buffer between threads.
    // Its years count from 1900 and its months from 0, hence the two additions below.
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, milliseconds % 1000);
}

}  // namespace local_services::ranking
