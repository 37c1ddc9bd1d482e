/*
 * Turns a race or rush parameter record into the season document for the ranking services. The
 * path is the same for both: a caller takes the defaults, fills in the season and times, and
 * CreateData checks the record before reading any optional member. FillSeason then copies what the
 * two documents share, and a loop over the tiers writes the rest under the text keys "1", "2" and
 * so on. Dates pass from six plain numbers to milliseconds since 1970, held as text.
 */
#include "devtools/competitive/season_documents.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

namespace devtools::competitive {
namespace {

// The builders' refusal, in the words the developer tools have always shown.
constexpr const char* kInvalidParameters = "파라미터가 유효하지 않습니다.";

// Two thresholds make three tiers. The rush defaults list one group size per tier, so changing the
// number of thresholds means changing that list too, or IsValid refuses it.
constexpr int kTierThresholds[] = {100, 200};

// An absent list fails even when the count is 0; an empty one passes then. A negative count, as
// from a group size of 0, matches no list.
bool HasEntries(const std::optional<std::vector<int>>& list, int count) {
    return list && static_cast<int>(list->size()) == count;
}

bool AllTimes(const auto& param) {
    return param.startTime && param.endTime && param.lastJoinTime && param.lastTableCreateTime;
}

// Tiers count from 1, and the maps and JSON objects are keyed by text, so every tier key is made
// here.
std::string Tier(int tier) {
    return std::to_string(tier);
}

// The members both documents fill the same way.
void FillSeason(VardaServerData& data, const auto& param) {
    // The optionals are read without a check here, so both builders must have passed IsValid
    // first.
    data.tierClassificationInfo = *param.tierSeparateLevels;
    data.startTime = VardaDate::From(*param.startTime);
    data.endTime = VardaDate::From(*param.endTime);
    data.dummyTime = param.dummyTime;
    data.lastTimeToJoin = VardaDate::From(*param.lastJoinTime);
    data.lastTimeToCreateTable = VardaDate::From(*param.lastTableCreateTime);
    // Both flags start false whatever the times say.
    data.isAlive = false;
    data.isJoinable = false;
}

// Repeats one list under every tier: {1, 2} with three tiers gives {"1": [1, 2], "2": [1, 2], "3":
// [1, 2]}.
host::json::Value TierLists(const std::vector<int>& list, int tiers) {
    auto object = host::json::Value::MakeObject();
    for (int tier = 1; tier <= tiers; ++tier) {
        auto array = host::json::Value::MakeArray();
        for (const int entry : list)
            array.PushBack(entry);
        object.Insert(Tier(tier), std::move(array));
    }
    return object;
}

}  // namespace

VardaDataDateTime::VardaDataDateTime(int year, int month, int day, int hour, int minute, int second)
    : year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}

VardaDataDateTime::VardaDataDateTime(std::chrono::sys_seconds dateTime) {
    // Rounding down, not toward zero, keeps the time of day positive before 1970: one second
    // before the epoch becomes 1969-12-31 23:59:59.
    const auto days = std::chrono::floor<std::chrono::days>(dateTime);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss time{dateTime - days};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
    hour = static_cast<int>(time.hours().count());
    minute = static_cast<int>(time.minutes().count());
    second = static_cast<int>(time.seconds().count());
}

std::chrono::sys_seconds VardaDataDateTime::GetDateTime() const {
    // The day and the time parts are not range-checked but carried over: 30 February 2027 counts
    // on from the 1st to 2 March, and hour 25 lands at 1 o'clock the next day.
    const std::chrono::sys_days date = std::chrono::year{year} /
                                       std::chrono::month{static_cast<unsigned>(month)} /
                                       std::chrono::day{static_cast<unsigned>(day)};
    return date + std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second};
}

std::int64_t VardaNumberLong::Value() const {
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(numberLong.data(), numberLong.data() + numberLong.size(), value);
    // The whole text must be a number that fits. Empty text, trailing characters and overflow all
    // give 0, which is also the value of the epoch itself.
    return error == std::errc{} && end == numberLong.data() + numberLong.size() ? value : 0;
}

VardaDate VardaDate::From(const VardaDataDateTime& dateTime) {
    VardaDate date;
    // No zone shift is applied: 2027-01-04 00:00:00 becomes 1799020800000.
    date.date.SetValue(
        std::chrono::duration_cast<std::chrono::milliseconds>(dateTime.GetDateTime().time_since_epoch())
            .count());
    return date;
}

int VardaRaceDataCreateParam::TierCount() const {
    // Thresholds 100 and 200 give 3 tiers; an absent list counts as no thresholds and gives 1.
    return static_cast<int>(tierSeparateLevels ? tierSeparateLevels->size() : 0) + 1;
}

std::string VardaRaceDataCreateParam::RankingId() const {
    return fmt::format("{}-{}", rankingId, seasonNumber);
}

bool VardaRaceDataCreateParam::IsValid() const {
    // One place in the group is not a rival, so a group of 5 needs exactly four entries in each of
    // the four lists. The update interval must be above 100: 100 is refused and 101 passes. The
    // order of the times and the season number are not checked.
    const int rivals = DummyCount();
    return !rankingId.empty() && tierSeparateLevels && groupSize > 0 && AllTimes(*this) &&
           goalLevelCount > 0 && dummyTime >= 0 && HasEntries(dummyMinSteps, rivals) &&
           HasEntries(dummyMaxSteps, rivals) && HasEntries(dummyStartScores, rivals) &&
           HasEntries(dummyEndScores, rivals) && intervalUpgradeDummyMillisecond > 100;
}

// The result is not valid yet, as the four times are unset. The lists hold four entries to match
// the group size of 5, so these must change together. A test season updates its rivals every 30
// seconds instead of every hour.
VardaRaceDataCreateParam VardaRaceDataCreateParam::CreateGlimmerfallDefault(bool isTest) {
    VardaRaceDataCreateParam param;
    param.rankingId = "glimmerfall-race-v2";
    param.tierSeparateLevels = std::vector<int>(std::begin(kTierThresholds), std::end(kTierThresholds));
    param.groupSize = 5;
    param.goalLevelCount = 15;
    param.dummyTime = isTest ? 1 : 10;
    param.intervalUpgradeDummyMillisecond = isTest ? 30000 : 3600000;
    param.intervalSetDummyMillisecond = 5000;
    param.intervalStateCheckMillisecond = 3000;
    param.dummyMinSteps = {1, 1, 2, 3};
    param.dummyMaxSteps = {1, 2, 3, 4};
    param.dummyStartScores = {0, 0, 0, 0};
    param.dummyEndScores = {15, 15, 15, 15};
    return param;
}

int VardaRushDataCreateParam::TierCount() const {
    return static_cast<int>(tierSeparateLevels ? tierSeparateLevels->size() : 0) + 1;
}

bool VardaRushDataCreateParam::IsValid() const {
    // The checks run left to right, so both lists are known to exist before their sizes are
    // compared. Two thresholds need three group sizes. The score lists are not checked, as the
    // rush builder does not read them.
    return !rankingId.empty() && tierSeparateLevels && groupSize &&
           groupSize->size() == tierSeparateLevels->size() + 1 && AllTimes(*this) && dummyTime >= 0 &&
           intervalUpgradeDummyMillisecond > 100;
}

// Besides the times, the ranking id stays empty, so IsValid fails until the caller sets both. The
// update interval is one minute for a test and 15 minutes otherwise.
VardaRushDataCreateParam VardaRushDataCreateParam::CreateGlimmerfallDefault(bool isTest) {
    VardaRushDataCreateParam param;
    param.tierSeparateLevels = std::vector<int>(std::begin(kTierThresholds), std::end(kTierThresholds));
    param.groupSize = {40, 25, 20};
    param.dummyTime = isTest ? 1 : 60;
    param.intervalUpgradeDummyMillisecond = isTest ? 60000 : 900000;
    param.intervalSetDummyMillisecond = 5000;
    param.dummyStartScores = std::vector<int>{};
    param.dummyEndScores = std::vector<int>{};
    return param;
}

VardaRaceServerData VardaRaceServerData::CreateData(const VardaRaceDataCreateParam& param, bool /*isTest*/) {
    if (!param.IsValid()) throw std::invalid_argument(kInvalidParameters);
    VardaRaceServerData data;
    data.rankingId = param.RankingId();
    data.seasonNumber = param.seasonNumber;
    data.rankingType = "race";
    // The first three ranks each get one rocket, whatever the parameters say.
    for (const char* rank : {"1", "2", "3"})
        data.rewardInfo[rank] = {{"rocket", 1}};
    FillSeason(data, param);
    const int tiers = param.TierCount();
    auto minimum = host::json::Value::MakeObject();
    // Every tier gets the same settings. The maps are keyed by tier, but `dummyCounts` goes by
    // position, so tier 1 is entry 0: the defaults give group sizes of 5 and counts [4, 4, 4].
    for (int tier = 1; tier <= tiers; ++tier) {
        data.groupSizeInfo[Tier(tier)] = param.groupSize;
        data.dummyStartScores[Tier(tier)] = *param.dummyStartScores;
        data.dummyEndScores[Tier(tier)] = *param.dummyEndScores;
        data.dummyCounts.push_back(param.DummyCount());
        minimum.Insert(Tier(tier), param.goalLevelCount);
    }
    data.metaData = host::json::Value::MakeObject();
    data.metaData.Insert("goal", param.goalLevelCount);
    data.metaData.Insert("dummyMinimumStepSizes", TierLists(*param.dummyMinSteps, tiers));
    data.metaData.Insert("dummyMaximumStepSizes", TierLists(*param.dummyMaxSteps, tiers));
    data.metaData.Insert("minimumLevelToClaimReward", std::move(minimum));
    data.scheduler = {{"setRaceDummies", param.intervalSetDummyMillisecond},
                      {"updateRaceDummies", param.intervalUpgradeDummyMillisecond},
                      {"updateRaceGroupStatus", param.intervalStateCheckMillisecond}};
    return data;
}

VardaRushServerData VardaRushServerData::CreateData(const VardaRushDataCreateParam& param, bool /*isTest*/) {
    if (!param.IsValid()) throw std::invalid_argument(kInvalidParameters);
    VardaRushServerData data;
    // Unlike the race, the id is used as given, without the season number added.
    data.rankingId = param.rankingId;
    data.seasonNumber = param.seasonNumber;
    data.rankingType = "rush";
    FillSeason(data, param);
    for (int tier = 1; tier <= param.TierCount(); ++tier) {
        // Tiers start at 1 and the list at 0, so with the defaults tier 1 gets 40, tier 2 gets 25
        // and tier 3 gets 20. IsValid has made sure there is an entry for each.
        data.groupSizeInfo[Tier(tier)] = (*param.groupSize)[static_cast<std::size_t>(tier - 1)];
        // A rush group has no rivals: its score lists are empty.
        data.dummyStartScores[Tier(tier)] = {};
        // Assigning an empty list still creates the tier's key, so each tier appears in the
        // document.
        data.dummyEndScores[Tier(tier)] = {};
        data.dummyCounts.push_back(param.DummyCount());
    }
    data.scheduler = {{"setRushDummies", param.intervalSetDummyMillisecond},
                      {"updateRushDummies", param.intervalUpgradeDummyMillisecond}};
    return data;
}

}  // namespace devtools::competitive
