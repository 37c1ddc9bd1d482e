/*
 * Runs timed competitions in which devices are put into small groups per tier and free places are
 * filled with simulated rivals. Nothing here runs on a timer: when a group is viewed, `ViewGroup`
 * loads it, `Advance` replays the rival jobs up to the call's time, and the members are ranked.
 * Write routes store that result at once; read routes put it into a `Deferred`, which `StoreLater`
 * hands to a write after the read. A device must be bound by UpdateDeviceId or Register before the
 * other device routes accept it, and a reward is read before Confirm closes the membership.
 */
#include "local_services/ranking/ranking.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "local_services/core/secrets.h"
#include "local_services/leaderboard/team_rows.h"
#include "local_services/ranking/rivals.h"
#include "local_services/ranking/seasons.h"

namespace local_services::ranking {
namespace {

using core::Call;
using core::Db;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxDeviceId = 128;
constexpr std::size_t kMaxRankingId = 128;
constexpr std::size_t kMaxName = 64;

// An answer that the game tells apart by its reason: a failure record with status 200. Nothing
// the call did is kept.
[[noreturn]] void Refuse(const char* reason) {
    throw Failure{200, reason};
}

// ---- Devices

std::optional<std::string> DeviceOwner(Db& db, const std::string& deviceId) {
    // No value means that nobody has the device yet, which callers treat differently from a device
    // of another account.
    return db.QueryText("SELECT user_id FROM ranking_devices WHERE device_id = ?", {deviceId});
}

// The first account to name a device keeps it. Another account's device is refused as a bad
// key is.
void BindDevice(Db& db, const std::string& deviceId, const std::string& userId, std::int64_t now) {
    // Looks the owner up again even when the caller has just done so: UpdateDeviceId calls this
    // from its later write, and another account may have taken the device since the read. Binding
    // a device twice to the same account changes nothing.
    const auto owner = DeviceOwner(db, deviceId);
    if (!owner) {
        db.Run("INSERT INTO ranking_devices (device_id, user_id, created) VALUES (?, ?, ?)",
               {deviceId, userId, now});
    } else if (*owner != userId) {
        throw Failure{401, core::kInvalidCredentials};
    }
}

// The device of the call, taken for the caller when nobody has it yet.
std::string TakeDevice(Call& call) {
    const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceId);
    BindDevice(call.db, deviceId, call.userId, call.now);
    return deviceId;
}

// The device of the call, which must be the caller's and known already.
std::string KnownDevice(Call& call) {
    const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceId);
    const auto owner = DeviceOwner(call.db, deviceId);
    // An unknown device is an ordinary answer with a reason, while another account's device is a
    // 401.
    if (!owner) Refuse("user not found");
    if (*owner != call.userId) throw Failure{401, core::kInvalidCredentials};
    return deviceId;
}

// ---- Seasons

// Reading a season's document is the dearest step of most calls, so each document's text is read
// once and kept (a few a week).
std::shared_ptr<const Season> ParsedSeason(const std::string& text) {
    // The key is the document's text, so a season stored again with other contents misses the
    // cache and is parsed anew; nothing has to be invalidated. The lock covers the parsing too,
    // since HTTP workers share the map.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Season>> parsed;
    std::lock_guard lock(mutex);
    if (const auto found = parsed.find(text); found != parsed.end()) return found->second;
    // Bounds the memory simply by starting over. Callers hold their season through a shared
    // pointer, so clearing the map does not pull it from under them.
    if (parsed.size() >= 256) parsed.clear();
    // A document that cannot be parsed or read throws here, before anything is added to the map.
    auto season = std::make_shared<const Season>(ReadSeason(Json::parse(text)));
    parsed.emplace(text, season);
    return season;
}

// Null when the ranking id is not stored. The default seasons of a new week are in this state
// until a write has put them in the table.
std::shared_ptr<const Season> FindSeason(Db& db, const std::string& rankingId) {
    const auto text = db.QueryText("SELECT document FROM ranking_seasons WHERE ranking_id = ?", {rankingId});
    if (!text) return nullptr;
    return ParsedSeason(*text);
}

// Replaces a stored season with the same ranking id. The time columns are copies for the SQL
// filters, whereas the code works from the document, so both are written together. Groups that
// exist already keep their stored tier and size and go on under the new document.
void StoreSeason(Db& db, const Season& season) {
    db.Run(
        "INSERT INTO ranking_seasons (ranking_id, ranking_type, season_number, start_time, end_time, "
        "document) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (ranking_id) DO UPDATE SET "
        "ranking_type = excluded.ranking_type, season_number = excluded.season_number, "
        "start_time = excluded.start_time, end_time = excluded.end_time, document = excluded.document",
        {season.rankingId, season.type, std::int64_t{season.seasonNumber}, season.start, season.end,
         season.document.dump()});
}

// The game's own race and star rush of the current week that are not stored yet: each week's
// are stored when first asked for.
std::vector<Season> MissingDefaultSeasons(Db& db, std::int64_t now) {
    // The id looked up is the key, a dash and the season's number, and it must equal the
    // `rankingId` that the default document yields; otherwise the season would count as missing on
    // every call.
    const int number = DefaultSeasonAt(now);
    const auto stored = [&](const char* key) {
        return db
            .QueryInt("SELECT 1 FROM ranking_seasons WHERE ranking_id = ?",
                      {fmt::format("{}-{}", key, number)})
            .has_value();
    };
    std::vector<Season> missing;
    if (!stored(kRaceKey)) missing.push_back(ReadSeason(DefaultRaceDocument(number)));
    if (!stored(kRushKey)) missing.push_back(ReadSeason(DefaultRushDocument(number)));
    return missing;
}

// Checks each season again, because between a read route's look and its later write another call
// may have stored it. `StoreSeason` alone would then overwrite that document.
void StoreMissingSeasons(Db& db, const std::vector<Season>& seasons) {
    for (const Season& season : seasons)
        if (!db.QueryInt("SELECT 1 FROM ranking_seasons WHERE ranking_id = ?", {season.rankingId}))
            StoreSeason(db, season);
}

// The reason is the caller's, since the game tells answers apart by it: Register and the other
// routes use different words for the same miss.
std::shared_ptr<const Season> SeasonOrRefuse(Db& db, const std::string& rankingId, const char* reason) {
    auto season = FindSeason(db, rankingId);
    if (!season) Refuse(reason);
    return season;
}

// Tiers count from 1 and the vector from 0: with {5, 10, 20}, tier 2 gives 10, and tiers 0 and 4
// give the fallback.
template <class T>
T TierValue(const std::vector<T>& perTier, int tier, T fallback = {}) {
    const auto index = static_cast<std::size_t>(tier - 1);
    return tier >= 1 && index < perTier.size() ? perTier[index] : fallback;
}

// A rival's entry of a per-tier, per-rival setting; 0 where a replaced document lacks it.
int RivalValue(const std::vector<std::vector<int>>& perTier, int tier, int rival) {
    // The tier counts from 1 but the rival from 0, so tier 2 and rival 0 read `perTier[1][0]`.
    const auto row = static_cast<std::size_t>(tier - 1);
    if (tier < 1 || row >= perTier.size() || rival < 0) return 0;
    const auto at = static_cast<std::size_t>(rival);
    return at < perTier[row].size() ? perTier[row][at] : 0;
}

// ---- Groups

struct Group {
    std::string id;
    std::string rankingId;
    int tier = 1;
    int number = 1;
    // The capacity, copied from the season when the group is made; the members present may be
    // fewer.
    int size = 1;
    std::int64_t created = 0;                  // seconds
    std::int64_t updated = 0;                  // seconds
    // None until the placing job has run. From then on it is the zero point of the update ticks
    // and closes the group to players.
    std::optional<std::int64_t> rivalsPlaced;  // milliseconds
    // How many update ticks since `rivalsPlaced` have been played already; `Advance` goes on from
    // the next one.
    std::int64_t ticks = 0;
    // What the jobs changed in memory and is not stored yet.
    bool placedNow = false;
    bool tickedNow = false;
};

struct Member {
    // Counts from 1. Together with the group id it is the row's primary key, and it is also the
    // last tie-breaker in the ranking.
    int lane = 0;
    std::optional<std::string> deviceId;  // none for a rival
    std::string userId;
    std::string name;
    // The rival's index in the per-rival settings, from 0. None for a player, so this is also how
    // the jobs tell the two apart.
    std::optional<int> rival;
    std::optional<leaderboard::TeamRow> team;
    int score = 0;
    std::int64_t reached = 0;  // milliseconds
    // When a racer reached the goal, in milliseconds; it is set in races alone and is not moved
    // afterwards.
    std::optional<std::int64_t> finished;
    bool placedNow = false;  // a rival the jobs placed, not stored yet
    bool changed = false;    // a score the jobs moved, not stored yet
};

// An id that is not stored gives a group with an empty id and the default values, not an error;
// callers pass ids they have just read from a table.
Group LoadGroup(Db& db, const std::string& groupId) {
    Group group;
    db.Query(
        "SELECT group_id, ranking_id, tier, number, group_size, created, updated, rivals_placed, ticks "
        "FROM ranking_groups WHERE group_id = ?",
        {groupId}, [&](const core::Row& row) {
            group.id = row.Text(0);
            group.rankingId = row.Text(1);
            group.tier = static_cast<int>(row.Int(2));
            group.number = static_cast<int>(row.Int(3));
            group.size = static_cast<int>(row.Int(4));
            group.created = row.Int(5);
            group.updated = row.Int(6);
            if (!row.IsNull(7)) group.rivalsPlaced = row.Int(7);
            group.ticks = row.Int(8);
        });
    return group;
}

// A player's team comes through the join, where a membership still 'Awaiting' does not count. The
// query relies on an account having at most one other membership: a second would return the same
// member twice and throw off the count of free places.
std::vector<Member> LoadMembers(Db& db, const std::string& groupId) {
    std::vector<Member> members;
    db.Query(
        "SELECT r.lane, r.device_id, r.user_id, r.name, r.rival, r.team_id, r.team_name, r.badge, r.score, "
        "r.reached, r.finished, t.team_id, t.name, t.meta FROM ranking_members r "
        "LEFT JOIN team_members m ON r.device_id IS NOT NULL AND m.user_id = r.user_id AND m.rank <> "
        "'Awaiting' "
        "LEFT JOIN teams t ON t.team_id = m.team_id WHERE r.group_id = ? ORDER BY r.lane",
        {groupId}, [&](const core::Row& row) {
            Member member;
            member.lane = static_cast<int>(row.Int(0));
            if (!row.IsNull(1)) member.deviceId = row.Text(1);
            member.userId = row.Text(2);
            member.name = row.Text(3);
            if (!row.IsNull(4)) member.rival = static_cast<int>(row.Int(4));
            // A rival keeps the team it was placed with; a player's is the one they are in now.
            if (member.rival && !row.Text(5).empty())
                member.team = leaderboard::TeamRow{row.Text(5), row.Text(6), static_cast<int>(row.Int(7))};
            // The team's meta text is parsed without exceptions, so a broken one reaches `BadgeOf`
            // as a discarded value and does not fail the whole group.
            if (!member.rival && !row.IsNull(11))
                member.team =
                    leaderboard::TeamRow{row.Text(11), row.Text(12),
                                         leaderboard::BadgeOf(Json::parse(row.Text(13), nullptr, false))};
            member.score = static_cast<int>(row.Int(8));
            member.reached = row.Int(9);
            if (!row.IsNull(10)) member.finished = row.Int(10);
            members.push_back(std::move(member));
        });
    return members;
}

// The finishers a race group needs to be over: one per reward rank, or all when no rank pays.
int FinishersToEnd(const Season& season, const Group& group) {
    // With rewards for 3 ranks a group of 5 is over after 3 finishers; with rewards for 10 ranks
    // it needs all 5, as no more can finish.
    const int ranks = static_cast<int>(season.rewardInfo.size());
    return ranks > 0 ? std::min(ranks, group.size) : group.size;
}

bool RaceOverAt(const Season& season, const Group& group, const std::vector<Member>& members,
                std::int64_t atMs) {
    // Counts finishes up to the given time, not all that are known. That lets the rivals' missed
    // ticks be replayed: a finish at 12:05 does not end the race for a tick at 12:03.
    const auto finished = std::count_if(members.begin(), members.end(), [&](const Member& member) {
        return member.finished && *member.finished <= atMs;
    });
    return finished >= FinishersToEnd(season, group);
}

bool IsOver(const Season& season, const Group& group, const std::vector<Member>& members,
            std::int64_t nowMs) {
    // The season's end is exclusive: at the very second `end` the group is over. A race can end
    // sooner, a rush or league group cannot.
    return nowMs >= season.end * 1000 || (season.IsRace() && RaceOverAt(season, group, members, nowMs));
}

// When the group's free places take rivals: at the placing job's first tick once the group has
// waited `dummyTime` for players. None when the group's tier has no rivals.
std::optional<std::int64_t> RivalsDue(const Season& season, const Group& group) {
    if (season.setTickMs <= 0 || TierValue(season.dummyCounts, group.tier) <= 0) return std::nullopt;
    // Waiting is at least 1 ms, so even a `dummyTime` of 0 puts the placing at the first tick
    // after the group was made and not at the moment of its making.
    const std::int64_t wait = std::max<std::int64_t>(std::int64_t{season.dummyTime} * 1000, 1);
    // Rounds up to whole ticks. A wait of 90 s with ticks of 60000 ms gives (90000 + 59999) /
    // 60000 = 2, so the rivals are due 120 s after the group was made.
    const std::int64_t ticks = (wait + season.setTickMs - 1) / season.setTickMs;
    return group.created * 1000 + ticks * season.setTickMs;
}

// Whether a player may join the group now.
bool TakesPlayers(const Season& season, const Group& group, const std::vector<Member>& members,
                  std::int64_t nowMs) {
    // A group whose rivals are placed takes nobody, even with places left.
    if (group.rivalsPlaced || static_cast<int>(members.size()) >= group.size) return false;
    if (IsOver(season, group, members, nowMs)) return false;
    // The due time closes the group by the clock alone. A caller that has not run `Advance`, such
    // as `SeasonDocument`, therefore gets the right answer before the rivals are stored.
    const auto due = RivalsDue(season, group);
    return !due || *due > nowMs;
}

// Rivals show the names of a list and the teams that exist.
void PlaceRivals(const Season& season, Group& group, std::vector<Member>& members, std::int64_t atMs,
                 const std::vector<leaderboard::TeamRow>& teams) {
    // The draw is made from the season, the tier and the group's number, not from the call, so
    // `StepRaceRivals` can build the same one later without anything being stored for it.
    const RivalDraw draw(season.rankingId, group.tier, group.number);
    const int free = group.size - static_cast<int>(members.size());
    // In a group of 10 with 4 players, a tier count of 8 places 6 rivals, and a count of 3 places
    // 3 and leaves 3 places empty for good.
    const int count = std::min(free, TierValue(season.dummyCounts, group.tier));
    for (int rival = 0; rival < count; ++rival) {
        Member member;
        member.lane = static_cast<int>(members.size()) + 1;
        member.userId = fmt::format("rival-{}-{}", group.id, rival);
        member.name = draw.Name(rival);
        member.rival = rival;
        member.score = RivalValue(season.startScores, group.tier, rival);
        member.reached = atMs;
        // A negative result means that the rival shows no team; otherwise it is an index into the
        // teams passed in. The team is stored with the rival, so later changes to the list of
        // teams do not alter it.
        if (const int team = draw.Team(rival, static_cast<int>(teams.size())); team >= 0)
            member.team = teams[static_cast<std::size_t>(team)];
        member.placedNow = true;
        members.push_back(std::move(member));
    }
    // Set even when no place was free and no rival was added. Without it the job would count as
    // outstanding at every view, and the update ticks would have no starting point.
    group.rivalsPlaced = atMs;
    group.placedNow = true;
}

// A race rival steps up at every tick by a drawn number between its smallest and largest step,
// up to its end score; the rivals stop once the group is over.
void StepRaceRivals(const Season& season, const Group& group, std::vector<Member>& members,
                    std::int64_t lastTick) {
    const RivalDraw draw(season.rankingId, group.tier, group.number);
    // Plays the missed ticks one by one, and each draw takes the rival and the tick number. A
    // group looked at once after 50 ticks thus goes through the same steps as one looked at after
    // each of them.
    for (std::int64_t tick = group.ticks + 1; tick <= lastTick; ++tick) {
        const std::int64_t at = *group.rivalsPlaced + tick * season.updateTickMs;
        // Checked once per tick at the tick's own time, before anybody moves, so rivals that
        // arrive within the same tick all get their finish.
        if (RaceOverAt(season, group, members, at)) return;
        bool moving = false;
        for (Member& member : members) {
            if (!member.rival) continue;
            const int rival = *member.rival;
            const int end = RivalValue(season.endScores, group.tier, rival);
            const int largest = RivalValue(season.maxSteps, group.tier, rival);
            // A rival at its end score, or one whose settings are missing and read as 0, is done
            // and does not keep the loop going.
            if (member.score >= end || largest <= 0) continue;
            // Set before the step is drawn: a drawn step of 0 still leaves the rival on its way,
            // and a later tick may move it.
            moving = true;
            const int step = draw.Step(rival, tick, RivalValue(season.minSteps, group.tier, rival), largest);
            if (step <= 0) continue;
            // The end score caps the step: at 18 with an end of 20, a step of 4 gives 20. A rival
            // whose end score lies below the season's goal never finishes the race.
            member.score = std::min(end, member.score + step);
            member.reached = at;
            if (member.score >= season.goal && !member.finished) member.finished = at;
            member.changed = true;
        }
        // Once no rival can move, the remaining ticks would change nothing; stopping here spares a
        // long idle loop for a group that is opened late.
        if (!moving) return;
    }
}

// A rush or league rival stands, at each tick, where a straight line from its start score (when
// placed) to its end score (at the season's end) has reached.
void LineUpRivals(const Season& season, const Group& group, std::vector<Member>& members,
                  std::int64_t lastTick) {
    const std::int64_t span = season.end * 1000 - *group.rivalsPlaced;
    // Capped at the span, because the last step at the season's end is rounded up and may lie past
    // it; the score then lands exactly on the end score.
    const std::int64_t gone = std::min(span, lastTick * season.updateTickMs);
    for (Member& member : members) {
        if (!member.rival || span <= 0) continue;
        const std::int64_t start = RivalValue(season.startScores, group.tier, *member.rival);
        const std::int64_t end = RivalValue(season.endScores, group.tier, *member.rival);
        // Computed from the start and not from the last score, so skipped ticks leave no gap. From
        // 100 to 300, with 250000 of 1000000 ms gone, it is 100 + 200 * 250000 / 1000000 = 150.
        // Multiplying first, in 64 bits, keeps the fraction from being cut to 0.
        const auto score = static_cast<int>(start + (end - start) * gone / span);
        // A score that did not move keeps its `reached`, which decides ties.
        if (score == member.score) continue;
        member.score = score;
        member.reached = *group.rivalsPlaced + lastTick * season.updateTickMs;
        member.changed = true;
    }
}

// Plays the season's jobs on the group up to now, in memory; answers whether they changed it.
bool Advance(Db& db, const Season& season, Group& group, std::vector<Member>& members, std::int64_t nowMs) {
    const std::int64_t endMs = season.end * 1000;
    if (!group.rivalsPlaced) {
        const auto due = RivalsDue(season, group);
        // A placing due at or after the season's end never happens. This also guarantees
        // `LineUpRivals` a span greater than zero for the same season times.
        if (!due || *due > nowMs || *due >= endMs) return false;
        // Asked for the due time, not for now: a race that its players had decided before the
        // rivals were due stays without them.
        if (IsOver(season, group, members, *due)) return false;
        // Placed as of the due time, however late the call comes. The ticks below then catch up
        // from there within the same call.
        PlaceRivals(season, group, members, *due, leaderboard::AllTeams(db));
    }
    if (season.updateTickMs > 0) {
        const std::int64_t until = std::min(nowMs, endMs);
        // Time past the season's end does not count, and a clock that stands before the placing
        // gives 0 and not a negative number of ticks.
        const std::int64_t since = std::max<std::int64_t>(0, until - *group.rivalsPlaced);
        // A star rush's rivals take one last step at the season's end, to their end scores.
        const bool lastStep = !season.IsRace() && until >= endMs;
        // With ticks of 60000 ms and 150000 ms gone, 2 ticks have passed; at the season's end a
        // rush or league rounds up to 3. A race always rounds down.
        const std::int64_t lastTick =
            lastStep ? (since + season.updateTickMs - 1) / season.updateTickMs : since / season.updateTickMs;
        if (lastTick > group.ticks) {
            if (season.IsRace())
                StepRaceRivals(season, group, members, lastTick);
            else
                LineUpRivals(season, group, members, lastTick);
            // Recorded even when no score moved, for example after the race was decided, so that
            // these ticks are not played again at the next view.
            group.ticks = lastTick;
            group.tickedNow = true;
        }
    }
    return group.placedNow || group.tickedNow;
}

// Stores what `Advance` changed. The jobs' results depend only on the stored state and the
// clock, so a write that finds another call has caught the group up as far keeps what it finds.
void StoreAdvance(Db& db, const Group& group, const std::vector<Member>& members) {
    if (group.placedNow) {
        // The condition on NULL lets one writer place the rivals. A call that comes second changes
        // no row and leaves before the inserts, which would otherwise add the rivals again.
        if (db.Run("UPDATE ranking_groups SET rivals_placed = ? WHERE group_id = ? AND rivals_placed IS NULL",
                   {*group.rivalsPlaced, group.id}) == 0)
            return;
        for (const Member& member : members) {
            if (!member.placedNow) continue;
            // `device_id` is left out and so stays NULL, which marks the row as a rival's.
            // `finished` is left out as well: a rival that was placed and reached the goal in one
            // catch-up gets it from the UPDATE further down, which must therefore come after.
            db.Run(
                "INSERT INTO ranking_members (group_id, lane, user_id, name, rival, team_id, team_name, "
                "badge, "
                "score, reached, joined) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {group.id, std::int64_t{member.lane}, member.userId, member.name, std::int64_t{*member.rival},
                 member.team ? member.team->teamId : "", member.team ? member.team->name : "",
                 std::int64_t{member.team ? member.team->badge : -1}, std::int64_t{member.score},
                 member.reached, *group.rivalsPlaced / 1000});
        }
    }
    // The tick count moves forward only. If another call has stored as many ticks or more, no row
    // matches and its scores stand.
    if (!group.tickedNow || db.Run("UPDATE ranking_groups SET ticks = ? WHERE group_id = ? AND ticks < ?",
                                   {group.ticks, group.id, group.ticks}) == 0)
        return;
    for (const Member& member : members) {
        // The jobs mark rivals alone as changed, so a player's score that was read earlier is
        // never written back over a newer one.
        if (!member.changed) continue;
        db.Run(
            "UPDATE ranking_members SET score = ?, reached = ?, finished = ? WHERE group_id = ? AND lane = ?",
            {std::int64_t{member.score}, member.reached,
             member.finished ? core::Param{*member.finished} : core::Param{nullptr}, group.id,
             std::int64_t{member.lane}});
    }
}

// What a read route caught up in memory, stored after its read.
struct Deferred {
    // Only ids are kept, not the members' new state: the later write loads the group again and
    // replays the jobs on what it finds there.
    std::vector<std::pair<std::string, std::string>> groups;  // ranking id, group id
    std::vector<Season> seasons;                              // the week's own, not stored yet
};

// The members in rank order: in a race the finishers in the order they finished, then the rest
// by score; otherwise by score. Ties go to who reached the score first, then to who joined first.
std::vector<Member> Ranked(const Season& season, std::vector<Member> members) {
    std::stable_sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        // A finisher stands before anybody still racing, whatever the scores. Past this line both
        // have finished or neither has, which is why the next one may read `b.finished` after
        // testing only `a`.
        if (season.IsRace() && a.finished.has_value() != b.finished.has_value())
            return a.finished.has_value();
        if (season.IsRace() && a.finished && *a.finished != *b.finished) return *a.finished < *b.finished;
        if (a.score != b.score) return a.score > b.score;
        if (a.reached != b.reached) return a.reached < b.reached;
        // The lane is unique in its group, so two members never compare as equal and the order is
        // the same at every call.
        return a.lane < b.lane;
    });
    return members;
}

std::string MemberKey(const Member& member) {
    // The lane keeps two members with the same name apart: "Ann" in lanes 2 and 5 becomes "Ann|m2"
    // and "Ann|m5". The leaderboard and `nameInfo` use the same key, so one can be looked up in
    // the other.
    return fmt::format("{}|m{}", member.name, member.lane);
}

Json Leaderboard(const std::vector<Member>& ranked) {
    Json board = Json::object();
    for (const Member& member : ranked) {
        Json meta = {{"laneNumber", member.lane}};
        if (member.team) meta["teamInfo"] = member.team->TeamInfo();
        board[MemberKey(member)] = {
            {"userId", member.userId}, {"score", member.score}, {"metaData", std::move(meta)}};
    }
    return board;
}

std::int64_t RemainingSeconds(const Season& season, std::int64_t now) {
    // Counts to the season's end, and is 0 after it. A race that is over early still shows the
    // season's remaining time.
    return std::max<std::int64_t>(0, season.end - now);
}

// One group as the game reads it, brought up to now.
struct GroupView {
    Group group;
    // In rank order, so a member's rank is its position plus one.
    std::vector<Member> ranked;
    bool over = false;
};

// A write route stores the jobs' changes at once; a read route leaves them to `deferred`.
GroupView ViewGroup(Db& db, const Season& season, const std::string& groupId, std::int64_t now,
                    Deferred* deferred = nullptr) {
    GroupView view{LoadGroup(db, groupId), {}, false};
    std::vector<Member> members = LoadMembers(db, groupId);
    // The answer shows the jobs' changes in both cases, even though for a read route they are not
    // stored at that point.
    if (Advance(db, season, view.group, members, now * 1000)) {
        if (deferred)
            deferred->groups.emplace_back(season.rankingId, groupId);
        else
            StoreAdvance(db, view.group, members);
    }
    // Has to follow `Advance`, as rivals that finished in the catch-up may have ended the race,
    // and has to precede the next line, which moves the members away.
    view.over = IsOver(season, view.group, members, now * 1000);
    view.ranked = Ranked(season, std::move(members));
    return view;
}

// Leaves what a read route caught up in memory to the write after its read.
void StoreLater(Call& call, Deferred deferred) {
    // Without anything to catch up no write is requested, and the call stays a plain read. The
    // assignment below replaces an earlier one, so a handler gathers its work in one `Deferred`
    // and calls this once.
    if (deferred.groups.empty() && deferred.seasons.empty()) return;
    // The call's time is captured, so the write replays the jobs to the moment that the answer
    // showed, not to a later one.
    call.thenWrite = [deferred = std::move(deferred), now = call.now](Db& db) {
        StoreMissingSeasons(db, deferred.seasons);
        // Without a `Deferred`, `ViewGroup` stores what it advances; the view it returns is not
        // needed.
        for (const auto& [rankingId, groupId] : deferred.groups)
            if (const auto season = FindSeason(db, rankingId)) ViewGroup(db, *season, groupId, now);
    };
}

// Each group the device has not confirmed, oldest first, brought up to now, with its season.
template <class Each>
void ForEachOpenGroup(Call& call, const std::string& deviceId, Deferred& deferred, Each each) {
    // The ids are collected before a group is loaded, so the queries inside `ViewGroup` do not run
    // within this one's row callback.
    std::vector<std::pair<std::string, std::string>> open;  // ranking id, group id
    call.db.Query(
        "SELECT g.ranking_id, g.group_id FROM ranking_members m JOIN ranking_groups g ON g.group_id = "
        "m.group_id "
        "WHERE m.device_id = ? AND m.confirmed = 0 ORDER BY m.joined, g.ranking_id",
        {deviceId}, [&](const core::Row& row) { open.emplace_back(row.Text(0), row.Text(1)); });
    for (const auto& [rankingId, groupId] : open)
        if (const auto season = FindSeason(call.db, rankingId))
            each(*season, ViewGroup(call.db, *season, groupId, call.now, &deferred));
}

// `nameInfo` repeats the names under the leaderboard's keys. `updatedAt` follows registrations and
// raised player scores; the rivals' steps do not touch it.
Json GroupDocument(const Season& season, const GroupView& view, std::int64_t now) {
    Json names = Json::object();
    for (const Member& member : view.ranked)
        names[MemberKey(member)] = member.name;
    return {{"_id", view.group.id},
            {"rankingId", season.rankingId},
            {"seasonNumber", season.seasonNumber},
            {"groupSize", view.group.size},
            {"leaderboard", Leaderboard(view.ranked)},
            {"nameInfo", std::move(names)},
            {"tier", view.group.tier},
            {"rewardInfo", season.rewardInfo},
            {"createdAt", IsoTime(view.group.created * 1000)},
            {"updatedAt", IsoTime(view.group.updated * 1000)},
            {"isOver", view.over},
            {"remainingTime", RemainingSeconds(season, now)}};
}

// A group answer: the leaderboard under `boardKey`, the group, the time left and whether it is over.
Json GroupAnswer(Json answer, const char* boardKey, const Season& season, const GroupView& view,
                 std::int64_t now) {
    // The same board appears twice in the answer, here and inside the group. The outer key differs
    // by route: "rankingGroup" for Register, "ranking" for GetMyGroup and "rankings" for Submit.
    answer[boardKey] = Leaderboard(view.ranked);
    answer["group"] = GroupDocument(season, view, now);
    answer["remainingTime"] = RemainingSeconds(season, now);
    answer["isOver"] = view.over;
    return answer;
}

// A season as the game reads it: dates as ISO text, whether it runs and takes players, and the
// group that takes each tier's next player.
Json SeasonDocument(Db& db, const Season& season, std::int64_t now) {
    // Starts from a copy of the stored document, so members that this code does not know reach the
    // game unchanged; the ones set below replace those of the same name.
    Json document = season.document;
    for (const auto& [name, seconds] :
         {std::pair{"startTime", season.start}, std::pair{"endTime", season.end},
          std::pair{"lastTimeToJoin", season.lastJoin},
          std::pair{"lastTimeToCreateTable", season.lastCreate}})
        document[name] = IsoTime(seconds * 1000);
    Json groups = Json::object(), capacity = Json::object();
    for (int tier = 1; tier <= season.Tiers(); ++tier) {
        // Looks at the group with the highest number, the same one that `GroupToJoin` tries. A
        // tier without an entry in the maps may still be open, as a registration can start a new
        // group.
        const auto newest = db.QueryText(
            "SELECT group_id FROM ranking_groups WHERE ranking_id = ? AND tier = ? ORDER BY number DESC "
            "LIMIT 1",
            {season.rankingId, std::int64_t{tier}});
        if (!newest) continue;
        const Group group = LoadGroup(db, *newest);
        const std::vector<Member> members = LoadMembers(db, *newest);
        if (!TakesPlayers(season, group, members, now * 1000)) continue;
        groups[std::to_string(tier)] = group.id;
        capacity[std::to_string(tier)] = group.size - static_cast<int>(members.size());
    }
    document["tierGroupMap"] = std::move(groups);
    document["tierGroupCapacityMap"] = std::move(capacity);
    const bool alive = season.start <= now && now < season.end;
    document["isAlive"] = alive;
    // `lastCreate` plays no part here: close to the end a season can be joinable while a
    // registration that would need a new group is refused.
    document["isJoinable"] = alive && now < season.lastJoin;
    return document;
}

// The device's group of the season that it has not confirmed yet.
std::optional<std::string> OpenMembership(Db& db, const std::string& deviceId, const std::string& rankingId) {
    // A confirmed group no longer counts, so a device that has confirmed can register again while
    // the season still takes players.
    return db.QueryText(
        "SELECT m.group_id FROM ranking_members m JOIN ranking_groups g ON g.group_id = m.group_id "
        "WHERE m.device_id = ? AND g.ranking_id = ? AND m.confirmed = 0",
        {deviceId, rankingId});
}

// The device's unconfirmed group of the season, or the reason a claim finds none.
std::string ClaimableGroup(Db& db, const std::string& deviceId, const std::string& rankingId) {
    // The open group is looked for first. A device that confirmed one group of the season and then
    // joined another claims the new one and is not told that its rewards were claimed.
    if (auto group = OpenMembership(db, deviceId, rankingId)) return *group;
    if (db.QueryInt("SELECT 1 FROM ranking_members m JOIN ranking_groups g ON g.group_id = m.group_id "
                    "WHERE m.device_id = ? AND g.ranking_id = ? AND m.confirmed = 1",
                    {deviceId, rankingId}))
        Refuse("rewards have been claimed by the user");
    Refuse("ranking not found");
}

// The pointer leads into `view.ranked` and holds only as long as the view does. `rank` counts from
// 1 and is left untouched when the device is not in the group. Rivals have no device id and so
// never match.
const Member* Mine(const GroupView& view, const std::string& deviceId, int* rank) {
    for (std::size_t at = 0; at < view.ranked.size(); ++at) {
        if (view.ranked[at].deviceId == deviceId) {
            *rank = static_cast<int>(at) + 1;
            return &view.ranked[at];
        }
    }
    return nullptr;
}

// The reward of the device's rank in a group that is over; empty when the rank pays nothing or
// a racer's score is below the tier's least score to claim.
Json RewardOf(const Season& season, const GroupView& view, const std::string& deviceId) {
    int rank = 0;
    const Member* mine = Mine(view, deviceId, &rank);
    if (!mine) return Json::object();
    // `rewardInfo` is keyed by the rank as text: "1" for the first place.
    const auto reward = season.rewardInfo.find(std::to_string(rank));
    if (reward == season.rewardInfo.end()) return Json::object();
    // A tier without a least score of its own falls back to the goal, so there a racer has to have
    // finished to be paid. Rush and league groups pay by rank alone.
    if (season.IsRace() && mine->score < TierValue(season.minimumToClaim, view.group.tier, season.goal))
        return Json::object();
    return *reward;
}

int TierOf(const std::string& text, const Season& season) {
    // Refuses signs, blanks and decimals before `stoi` sees them. Register bounds the text to 8
    // characters, so the number fits an int: 99999999 at most.
    if (text.find_first_not_of("0123456789") != std::string::npos) Refuse("invalid input");
    const int tier = std::stoi(text);
    if (tier < 1 || tier > season.Tiers()) Refuse("invalid input");
    return tier;
}

// The group of the tier that takes the player: the newest one with a free place, or a new one
// while the season still opens groups.
std::string GroupToJoin(Db& db, const Season& season, int tier, std::int64_t now) {
    const auto newest = db.QueryText(
        "SELECT group_id FROM ranking_groups WHERE ranking_id = ? AND tier = ? ORDER BY number DESC LIMIT 1",
        {season.rankingId, std::int64_t{tier}});
    int number = 1;
    if (newest) {
        Group group = LoadGroup(db, *newest);
        std::vector<Member> members = LoadMembers(db, *newest);
        // Catches the group up first, so that rivals which are due get their places stored before
        // the player is sent on to another group.
        if (Advance(db, season, group, members, now * 1000)) StoreAdvance(db, group, members);
        if (TakesPlayers(season, group, members, now * 1000)) return group.id;
        // Numbers run on per tier and are unique in the table. The number also feeds the rivals'
        // draw, which is what sets apart the rivals of two groups of one tier.
        number = group.number + 1;
    }
    // Applies only when a new group is needed: a group with a free place takes players past
    // `lastCreate`, until Register's own check of `lastJoin` refuses them.
    if (now >= season.lastCreate) Refuse("Cannot register to this ranking");
    const std::string groupId = core::RandomToken(12);
    db.Run(
        "INSERT INTO ranking_groups (group_id, ranking_id, tier, number, group_size, created, updated) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {groupId, season.rankingId, std::int64_t{tier}, std::int64_t{number},
         std::int64_t{TierValue(season.groupSizes, tier, 1)}, now, now});
    return groupId;
}

}  // namespace

// The units differ: `created`, `updated`, `joined` and the season's times are seconds, while
// `rivals_placed`, `reached` and `finished` are milliseconds. A row of `ranking_members` with a
// `device_id` is a player, one without it a rival with a made-up `user_id`.
const char* const kTables = R"(
CREATE TABLE ranking_seasons (
    ranking_id TEXT PRIMARY KEY,
    ranking_type TEXT NOT NULL,
    season_number INTEGER NOT NULL,
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    document TEXT NOT NULL
);
CREATE TABLE ranking_devices (
    device_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX ranking_devices_by_user ON ranking_devices(user_id);
CREATE TABLE ranking_groups (
    group_id TEXT PRIMARY KEY,
    ranking_id TEXT NOT NULL,
    tier INTEGER NOT NULL,
    number INTEGER NOT NULL,
    group_size INTEGER NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL,
    rivals_placed INTEGER,
    ticks INTEGER NOT NULL DEFAULT 0,
    UNIQUE (ranking_id, tier, number)
);
CREATE TABLE ranking_members (
    group_id TEXT NOT NULL,
    lane INTEGER NOT NULL,
    device_id TEXT,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    rival INTEGER,
    team_id TEXT NOT NULL DEFAULT '',
    team_name TEXT NOT NULL DEFAULT '',
    badge INTEGER NOT NULL DEFAULT -1,
    score INTEGER NOT NULL DEFAULT 0,
    reached INTEGER NOT NULL,
    finished INTEGER,
    joined INTEGER NOT NULL,
    confirmed INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (group_id, lane)
);
CREATE INDEX ranking_members_by_device ON ranking_members(device_id);
CREATE INDEX ranking_members_by_user ON ranking_members(user_id);
)";

// Routes marked `Mode::Read` change nothing while they run: what they must store goes into
// `call.thenWrite`. The other routes write directly through `call.db`. A new read route that views
// a group has to pass a `Deferred`, or `ViewGroup` would write during the read.
void AddRoutes(core::Router& router) {
    const std::string root = kRoot;

    router.Post(
        root + "/UpdateDeviceId", core::Access::Player,
        [](Call& call) {
            const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceId);
            const auto owner = DeviceOwner(call.db, deviceId);
            if (owner && *owner != call.userId) throw Failure{401, core::kInvalidCredentials};
            // The usual call names a device that is already bound and so causes no write.
            if (!owner)
                call.thenWrite = [deviceId, userId = call.userId, now = call.now](Db& db) {
                    BindDevice(db, deviceId, userId, now);
                };
            return core::SuccessRecord();
        },
        core::Mode::Read);

    router.Post(
        root + "/GetRankings", core::Access::Player,
        [](Call& call) {
            Deferred deferred;
            deferred.seasons = MissingDefaultSeasons(call.db, call.now);
            // A copy, because the originals move into the later write. These seasons are not in
            // the table yet, so the query below cannot return them and they are added to the
            // answer here.
            std::vector<Season> seasons = deferred.seasons;
            std::vector<std::string> offered;
            // Running seasons, and those with an unconfirmed group of the account even after their
            // end, so that a reward can still be found. UNION drops a season that meets both
            // conditions.
            call.db.Query(
                "SELECT ranking_id FROM ranking_seasons WHERE start_time <= ?1 AND end_time > ?1 "
                "UNION SELECT g.ranking_id FROM ranking_members m JOIN ranking_groups g ON g.group_id = "
                "m.group_id "
                "WHERE m.user_id = ?2 AND m.device_id IS NOT NULL AND m.confirmed = 0",
                {call.now, call.userId}, [&](const core::Row& row) { offered.push_back(row.Text(0)); });
            for (const std::string& rankingId : offered)
                if (const auto season = FindSeason(call.db, rankingId)) seasons.push_back(*season);
            std::stable_sort(seasons.begin(), seasons.end(), [](const Season& a, const Season& b) {
                return std::pair{a.seasonNumber, a.start} < std::pair{b.seasonNumber, b.start};
            });
            Json rankings = Json::array();
            for (const Season& season : seasons)
                rankings.push_back(SeasonDocument(call.db, season, call.now));
            StoreLater(call, std::move(deferred));
            Json answer = core::SuccessRecord();
            answer["rankings"] = std::move(rankings);
            return answer;
        },
        core::Mode::Read);

    router.Post(root + "/Register", core::Access::Player, [](Call& call) {
        const std::string rankingId = core::TextMember(call.body, "rankingId", kMaxRankingId);
        const std::string tierText = core::TextMember(call.body, "tier", 8);
        const std::string name = core::TextMember(call.body, "name", kMaxName, true);
        const std::string deviceId = TakeDevice(call);
        // Stored at once, since a registration may be the first write of the week: the season that
        // GetRankings offered may not be in the table yet.
        StoreMissingSeasons(call.db, MissingDefaultSeasons(call.db, call.now));
        const auto held = SeasonOrRefuse(call.db, rankingId, "No Ranking Available");
        const Season& season = *held;
        const int tier = TierOf(tierText, season);
        // Makes a repeated registration harmless: the device gets the group it is in, with the
        // result "In a group", and no second row. The requested tier is checked but otherwise has
        // no effect here.
        if (const auto present = OpenMembership(call.db, deviceId, rankingId)) {
            Json answer = {{"result", "In a group"}, {"reason", ""}};
            return GroupAnswer(std::move(answer), "rankingGroup", season,
                               ViewGroup(call.db, season, *present, call.now), call.now);
        }
        if (call.now < season.start || call.now >= season.lastJoin || call.now >= season.end)
            Refuse("Cannot register to this ranking");
        const std::string groupId = GroupToJoin(call.db, season, tier, call.now);
        const auto lanes =
            call.db.QueryInt("SELECT COUNT(*) FROM ranking_members WHERE group_id = ?", {groupId});
        call.db.Run(
            "INSERT INTO ranking_members (group_id, lane, device_id, user_id, name, reached, joined) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {groupId, lanes.value_or(0) + 1, deviceId, call.userId, name, call.now * 1000, call.now});
        call.db.Run("UPDATE ranking_groups SET updated = ? WHERE group_id = ?", {call.now, groupId});
        // Viewed again after the insert, so that the answer contains the new member.
        return GroupAnswer(core::SuccessRecord(), "rankingGroup", season,
                           ViewGroup(call.db, season, groupId, call.now), call.now);
    });

    router.Post(
        root + "/GetMyGroup", core::Access::Player,
        [](Call& call) {
            const std::string rankingId = core::TextMember(call.body, "rankingId", kMaxRankingId);
            const std::string deviceId = KnownDevice(call);
            const auto held = SeasonOrRefuse(call.db, rankingId, "ranking not found");
            const Season& season = *held;
            const auto groupId = OpenMembership(call.db, deviceId, rankingId);
            if (!groupId) Refuse("user not found");
            Deferred deferred;
            // The view fills `deferred` while the answer is built, so `StoreLater` has to come
            // after this statement.
            Json answer = GroupAnswer(core::SuccessRecord(), "ranking", season,
                                      ViewGroup(call.db, season, *groupId, call.now, &deferred), call.now);
            StoreLater(call, std::move(deferred));
            return answer;
        },
        core::Mode::Read);

    // The kept score is the highest sent; a group that is over keeps its scores.
    router.Post(root + "/Submit", core::Access::Player, [](Call& call) {
        const std::string rankingId = core::TextMember(call.body, "rankingId", kMaxRankingId);
        const std::string name = core::TextMember(call.body, "name", kMaxName, true);
        const std::int64_t score =
            core::IntegerMember(call.body, "score", 0, std::numeric_limits<std::int32_t>::max());
        const std::string deviceId = KnownDevice(call);
        const auto held = SeasonOrRefuse(call.db, rankingId, "ranking not found");
        const Season& season = *held;
        // The product is taken in 64 bits. A score above it is a 400, not a refusal with a reason,
        // and nothing of the call is applied.
        if (score > std::int64_t{kMostLevelsInASeason} * season.MostPerLevel())
            throw Failure{400, "score is beyond what the season's levels can give"};
        const auto groupId = OpenMembership(call.db, deviceId, rankingId);
        if (!groupId) Refuse("user not found");
        // The rivals are brought up to now before the new score counts. A race that they have
        // decided in the meantime is over, and the score is then not taken.
        GroupView view = ViewGroup(call.db, season, *groupId, call.now);
        const auto mine = std::find_if(view.ranked.begin(), view.ranked.end(),
                                       [&](const Member& member) { return member.deviceId == deviceId; });
        if (mine == view.ranked.end()) Refuse("user not found");
        // An empty name keeps the stored one. The name may change even in a group that is over;
        // the score may not.
        if (!name.empty() && name != mine->name) {
            call.db.Run("UPDATE ranking_members SET name = ? WHERE group_id = ? AND lane = ?",
                        {name, *groupId, std::int64_t{mine->lane}});
            mine->name = name;
        }
        // The sent score is a total, not an increase. With 40 stored, 35 and 40 change nothing, so
        // that a repeated 40 keeps its earlier `reached` for ties, and 45 replaces it.
        if (!view.over && score > mine->score) {
            const std::int64_t nowMs = call.now * 1000;
            mine->score = static_cast<int>(score);
            mine->reached = nowMs;
            if (season.IsRace() && score >= season.goal && !mine->finished) mine->finished = nowMs;
            call.db.Run(
                "UPDATE ranking_members SET score = ?, reached = ?, finished = ? WHERE group_id = ? AND lane "
                "= ?",
                {score, nowMs, mine->finished ? core::Param{*mine->finished} : core::Param{nullptr}, *groupId,
                 std::int64_t{mine->lane}});
            call.db.Run("UPDATE ranking_groups SET updated = ? WHERE group_id = ?", {call.now, *groupId});
            view.group.updated = call.now;
            // Decided again, as this score may be the finish that ends the race. The next line
            // moves the members into the sort, after which `mine` must not be used.
            view.over = IsOver(season, view.group, view.ranked, nowMs);
            view.ranked = Ranked(season, std::move(view.ranked));
        }
        return GroupAnswer(core::SuccessRecord(), "rankings", season, view, call.now);
    });

    // Answers the same until the device confirms the group.
    router.Post(
        root + "/ReceiveReward", core::Access::Player,
        [](Call& call) {
            const std::string rankingId = core::TextMember(call.body, "rankingId", kMaxRankingId);
            const std::string deviceId = KnownDevice(call);
            const auto held = SeasonOrRefuse(call.db, rankingId, "ranking not found");
            const Season& season = *held;
            Deferred deferred;
            const GroupView view =
                ViewGroup(call.db, season, ClaimableGroup(call.db, deviceId, rankingId), call.now, &deferred);
            // The view above has already caught the group up, so a race that the rivals ended just
            // now can be claimed at once.
            if (!view.over) Refuse("Ranking is still ongoing");
            Json reward = RewardOf(season, view, deviceId);
            StoreLater(call, std::move(deferred));
            Json answer = core::SuccessRecord();
            // Still a success: the group is over but its reward is empty. The test has to come
            // before the reward is moved into the answer.
            if (reward.empty()) answer["reason"] = "not ranked";
            answer["reward"] = std::move(reward);
            return answer;
        },
        core::Mode::Read);

    // The device leaves a group that is over; its row stays, so the others' ranks hold.
    router.Post(root + "/Confirm", core::Access::Player, [](Call& call) {
        const std::string rankingId = core::TextMember(call.body, "rankingId", kMaxRankingId);
        const std::string deviceId = KnownDevice(call);
        const auto held = SeasonOrRefuse(call.db, rankingId, "ranking not found");
        const Season& season = *held;
        const std::string groupId = ClaimableGroup(call.db, deviceId, rankingId);
        // Stores the catch-up as well, as no `Deferred` is passed.
        if (!ViewGroup(call.db, season, groupId, call.now).over) Refuse("Ranking is still ongoing");
        // Hands nothing out itself. Afterwards ReceiveReward refuses with "rewards have been
        // claimed by the user", so the game has to read its reward first.
        call.db.Run("UPDATE ranking_members SET confirmed = 1 WHERE group_id = ? AND device_id = ?",
                    {groupId, deviceId});
        return core::SuccessRecord();
    });

    router.Post(
        root + "/GetRankingDocuments", core::Access::Player,
        [](Call& call) {
            const std::string deviceId = KnownDevice(call);
            Deferred deferred;
            Json rankings = Json::array(), groups = Json::array();
            ForEachOpenGroup(call, deviceId, deferred, [&](const Season& season, const GroupView& view) {
                // Both arrays grow together: the season at one index belongs to the group at the
                // same index.
                rankings.push_back(SeasonDocument(call.db, season, call.now));
                groups.push_back(GroupDocument(season, view, call.now));
            });
            StoreLater(call, std::move(deferred));
            Json answer = core::SuccessRecord();
            answer["rankings"] = std::move(rankings);
            answer["groups"] = std::move(groups);
            answer["serverTime"] = IsoTime(call.now * 1000);
            return answer;
        },
        core::Mode::Read);

    // The rewards waiting in every finished group that the device has not confirmed.
    router.Post(
        root + "/GetReward", core::Access::Player,
        [](Call& call) {
            const std::string deviceId = KnownDevice(call);
            Deferred deferred;
            Json reward = Json::object(), rankingIds = Json::array();
            ForEachOpenGroup(call, deviceId, deferred, [&](const Season& season, const GroupView& view) {
                const Json won = view.over ? RewardOf(season, view, deviceId) : Json::object();
                if (won.empty()) return;
                // Adds up equal items across groups: 50 coins from one and 30 from another give
                // 80. The amounts in `rewardInfo` have to be numbers for this.
                for (const auto& [item, count] : won.items())
                    reward[item] = reward.value(item, std::int64_t{0}) + count.get<std::int64_t>();
                // Lists just the seasons that paid something. Reading them does not close them:
                // the same rewards are answered again until each group is confirmed.
                rankingIds.push_back(season.rankingId);
            });
            StoreLater(call, std::move(deferred));
            Json answer = core::SuccessRecord();
            answer["reward"] = std::move(reward);
            answer["rankingIds"] = std::move(rankingIds);
            return answer;
        },
        core::Mode::Read);

    router.OnAccountDeleted([](Db& db, const std::string& userId) {
        db.Run("DELETE FROM ranking_members WHERE user_id = ? AND device_id IS NOT NULL", {userId});
        // Releases the account's device ids, so that another account can bind them.
        db.Run("DELETE FROM ranking_devices WHERE user_id = ?", {userId});
    });

    // Developer: a season of the developer tools' making, beside the game's own.
    router.Post("/developer/LoadRankingDocument", core::Access::Developer, [](Call& call) {
        const Json document = core::ObjectMember(call.body, "document", 256, true);
        // Read before it is stored, so that a document `ReadSeason` throws on never reaches the
        // table. An id that exists already is replaced.
        const Season season = ReadSeason(document);
        StoreSeason(call.db, season);
        Json answer = core::SuccessRecord();
        answer["rankingId"] = season.rankingId;
        return answer;
    });
}

}  // namespace local_services::ranking
