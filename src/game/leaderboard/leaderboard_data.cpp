/*
 * Serves ranking rows to the leaderboard screen and answers the leaderboard service's questions
 * about the player. Reads go through GetLeaderboardData, which copies a collection and remembers
 * the player's own row; uploads go through UploadPlayerData, which records the name it sent.
 * LeaderboardState holds that row and the last seen name and team id. OnChangeMyTeamData compares
 * team news with those values to decide whether to refresh the lists, and with the recorded name
 * to decide whether to send the row again.
 */
#include "game/leaderboard/leaderboard_data.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/seams/team_screens.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "platform/leaderboard/temp_name.h"
#include "platform/team/team_db_controller.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_module.h"

namespace game::leaderboard {

namespace {

using platform::quorrel::QuorrelHelper;

// One instance per app, reached through Get. The before values start as placeholder texts rather
// than empty, so the first news counts as a change even for a player without a team, unless
// CurrentName or CurrentTeamId has stored the real values by then.
struct LeaderboardState {
    std::optional<LeaderboardRow> myRow;
    std::string beforeMyName = ExternalFunctionsDelegate::kBeforeName;
    std::string beforeTeamId = ExternalFunctionsDelegate::kBeforeTeamId;
    host::Subscription teamNews;

    static LeaderboardState& Get() { return host::App::Get().Service<LeaderboardState>(); }
};

// The collection's rows and own row, copied; none for a collection without data.
template <class Collection>
std::optional<std::vector<LeaderboardRow>> Take(const Collection* collection) {
    auto& mine = LeaderboardState::Get().myRow;
    // A failed fetch also clears the own row, so HasRank turns false instead of reporting the rank
    // of a ranking shown earlier.
    if (!collection || !collection->HasData()) {
        mine.reset();
        return std::nullopt;
    }
    // The own row comes from the collection separately, and one without it clears the row left by
    // the previous ranking.
    if (const auto* own = collection->MyItemData()) {
        mine = LeaderboardRow(*own);
    } else {
        mine.reset();
    }
    std::vector<LeaderboardRow> rows;
    rows.reserve(collection->Datas().size());
    for (const auto& item : collection->Datas())
        rows.emplace_back(item);
    return rows;
}

// True for an empty text as well, since the search then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

const char* GroupName(Group group) {
    switch (group) {
        case Group::Players:
            return "Players";
        case Group::Team:
            return "Team";
        case Group::Friends:
            return "Friends";
    }
    return "Unknown";
}

std::string TeamIdOf(const LeaderboardRow& row) {
    if (const auto* team = std::get_if<TeamRow>(&row)) return team->TeamId();
    // A player or friend without a team has no id, which becomes an empty text here.
    if (const auto* player = std::get_if<PlayerRow>(&row)) return player->TeamId().value_or("");
    if (const auto* friendRow = std::get_if<FriendRow>(&row)) return friendRow->TeamId().value_or("");
    return {};
}

int TeamBadgeIndexOf(const LeaderboardRow& row) {
    if (const auto* team = std::get_if<TeamRow>(&row)) return team->TeamBadgeIndex();
    // HasTeam is asked first so that a player without a team gives -1 and not whatever index the
    // record holds.
    if (const auto* player = std::get_if<PlayerRow>(&row))
        return player->HasTeam() ? player->TeamBadgeIndex() : -1;
    if (const auto* friendRow = std::get_if<FriendRow>(&row))
        return friendRow->HasTeam() ? friendRow->TeamBadgeIndex() : -1;
    return -1;
}

int RankOf(const LeaderboardRow& row) {
    // Works without a case per kind because each row type has Rank(); a new kind in the variant
    // needs one too.
    return std::visit([](const auto& item) { return item.Rank(); }, row);
}

// ---- LeaderboardDataHelper

host::Task<std::optional<std::vector<LeaderboardRow>>> LeaderboardDataHelper::GetLeaderboardData(
    Group group, SubGroup subGroup) {
    // Friends have a single ranking, so the subgroup is ignored for them.
    if (group == Group::Friends) co_return Take(co_await QuorrelHelper::GetFriendItemDataCollection());
    if (group == Group::Players && subGroup == SubGroup::Global)
        co_return Take(co_await QuorrelHelper::GetGlobalPlayerItemDataCollection());
    if (group == Group::Players && subGroup == SubGroup::Local)
        co_return Take(co_await QuorrelHelper::GetLocalPlayerItemDataCollection());
    if (group == Group::Team && subGroup == SubGroup::Global)
        co_return Take(co_await QuorrelHelper::GetGlobalTeamItemDataCollection());
    if (group == Group::Team && subGroup == SubGroup::Local)
        co_return Take(co_await QuorrelHelper::GetLocalTeamItemDataCollection());
    // Not served (the hall of fame): no rows, and the own row stays what it was.
    co_return std::nullopt;
}

bool LeaderboardDataHelper::IsWillUpdate(Group group) {
    switch (group) {
        case Group::Friends:
            return true;
        case Group::Team:
            return QuorrelHelper::IsWillUpdateTeamsCache();
        case Group::Players:
            return QuorrelHelper::IsWillUpdatePlayersCache();
    }
    // Reached only by a number cast to Group that names no group. It is logged, and the answer is
    // the cautious one: expect a network read.
    foundation::Debugger::Error(fmt::format("not supported GroupType : {}", static_cast<int>(group)));
    return true;
}

void LeaderboardDataHelper::UploadPlayerData(int score1, int score2,
                                             std::optional<platform::MetaMap> metaData) {
    std::shared_ptr<platform::quorrel::IExternalFunctionsDelegate> hooks = QuorrelHelper::ExFunctions();
    // The installed hooks name the player; before any are set the name comes from CurrentName
    // directly. Either way a player without a name goes up under the temporary one.
    std::string name = hooks ? hooks->MyName() : ExternalFunctionsDelegate::CurrentName();
    host::Preferences& prefs = foundation::StoredPreferences();
    // The name is written down only when it differs, which spares a preferences write on each
    // upload. OnChangeMyTeamData later compares the player's name with this one.
    if (prefs.GetString(ExternalFunctionsDelegate::SentNameKey) != name)
        prefs.SetString(ExternalFunctionsDelegate::SentNameKey, name);
    QuorrelHelper::UploadPlayerData(std::move(name), score1, score2, std::move(metaData));
}

const std::optional<LeaderboardRow>& LeaderboardDataHelper::MyLeaderboardItemData() {
    return LeaderboardState::Get().myRow;
}

// ---- ExternalFunctionsDelegate

std::optional<std::string> ExternalFunctionsDelegate::MyCountry() const {
    std::string locale = platform::band::TeamDBController::Instance().MyData().Locale;
    // An empty locale means the country is unknown, which is passed on as no value rather than as
    // an empty text.
    if (locale.empty()) return std::nullopt;
    return locale;
}

void ExternalFunctionsDelegate::Init() {
    LeaderboardState& state = LeaderboardState::Get();
    // A second call keeps the first subscription, so one piece of news is not handled twice.
    if (state.teamNews.IsConnected()) return;
    state.teamNews = platform::band::TeamDBController::Instance().OnMyDataValueChanged->AddListener(
        [](const platform::band::User& user, const platform::band::Team& team) {
            OnChangeMyTeamData(user, team);
        });
}

void ExternalFunctionsDelegate::OnChangeMyTeamData(const platform::band::User& user,
                                                   const platform::band::Team& team) {
    LeaderboardState& state = LeaderboardState::Get();
    bool changed = false;
    if (team.UId != state.beforeTeamId) {
        state.beforeTeamId = team.UId;
        changed = true;
    }
    // The row goes up again under the player's name when it was last sent under another one: the
    // start's first upload goes before the team module knows the player and sends the temporary
    // name, and a rename reaches the row at once. Every screen shows one name.
    const std::string sent = foundation::StoredPreferences().GetString(SentNameKey);
    // A blank name never triggers an upload, and neither does a player whose row was never sent.
    // With "User123456" recorded and "Ann" arriving, the row goes up again; with "Ann" recorded it
    // does not.
    const bool renamed = !IsBlank(user.Name) && !sent.empty() && user.Name != sent;
    // This comparison must come before the upload below: with the game's own hooks the upload asks
    // CurrentName, which overwrites beforeMyName and could hide the change.
    if (user.Name != state.beforeMyName) {
        state.beforeMyName = user.Name;
        changed = true;
    }
    if (renamed) {
        // The index counts from 0, so index 41 is sent as level 42, for both scores.
        const int level = PlayerInfo::HighestClearedLevelIndex() + 1;
        LeaderboardDataHelper::UploadPlayerData(level, level);
    }
    // One refresh is reserved even when team and name changed together.
    if (changed) QuorrelHelper::ReserveUpdateAllCaches();
}

std::string ExternalFunctionsDelegate::CurrentTeamId() {
    std::string teamId = platform::band::TeamDBController::Instance().MyData().TeamId;
    // The raw id is remembered, empty included, while the caller gets kNoTeamId for an empty one.
    // Later news with an empty team id then compares equal and causes no refresh.
    LeaderboardState::Get().beforeTeamId = teamId;
    return teamId.empty() ? std::string(kNoTeamId) : teamId;
}

std::string ExternalFunctionsDelegate::CurrentName() {
    std::string name = platform::band::TeamDBController::Instance().MyData().Name;
    // As with the team id, the real name is remembered and not the temporary one returned in its
    // place.
    LeaderboardState::Get().beforeMyName = name;
    return name.empty() ? TempMyName() : name;
}

std::string ExternalFunctionsDelegate::TempMyName() {
    return platform::quorrel::TempName();
}

std::string ExternalFunctionsDelegate::CreateTempMyName() {
    return platform::quorrel::CreateTempName();
}

const std::string& ExternalFunctionsDelegate::BeforeMyName() {
    // A reference into the shared state: its text changes with the next news or CurrentName call,
    // so copy it to keep the old name.
    return LeaderboardState::Get().beforeMyName;
}
const std::string& ExternalFunctionsDelegate::BeforeTeamId() {
    return LeaderboardState::Get().beforeTeamId;
}

const host::render::Sprite* ExternalFunctionsDelegate::GetTeamBadgeSprite(int badgeIndex) {
    // The number is the index plus one, padded to two digits: index 4 gives "img_teamBadge_05",
    // index 11 gives "img_teamBadge_12".
    return FindSprite(fmt::format("img_teamBadge_{:02}", badgeIndex + 1));
}

void ExternalFunctionsDelegate::PlayButtonClickSound() {
    ui::QLSoundHelper::Instance().Play(kClickSound, false, 1);
    ui::HapticHelper::PlayButton();
}

void ExternalFunctionsDelegate::ShowTeamInfoPopup(const std::string& teamId) {
    TeamScreensSeam::ShowTeamInfo(teamId, kWhereOpened);
}

}  // namespace game::leaderboard
