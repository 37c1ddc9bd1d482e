#pragma once
// What the leaderboard's screen reads and what the leaderboard asks of the game.
//
// - `LeaderboardDataHelper` turns a choice of the screen (players, teams or friends; worldwide or
//   the player's country) into that ranking's rows, a copy of the service's collection, so that a
//   refresh of the service under a shown list changes nothing on screen. It keeps the player's
//   own row of the ranking fetched last, tells whether a choice will ask the network, and sends
//   the player's scores up.
// - `ExternalFunctionsDelegate` is the game's hooks of the leaderboard service: the player's
//   team id, name (the temporary "User" and six digits while the player has none) and country,
//   and a refresh of the service's lists when the player's team or name changes. It also gives
//   the screens their badge sprites, click sound and the team details.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/core/task.h"
#include "platform/leaderboard/quorrel_helper.h"
#include "platform/team/team_records.h"

namespace host::render {
struct Sprite;
}

namespace game::leaderboard {

enum class Group { Players = 0, Team = 1, Friends = 2 };
enum class SubGroup { Global = 0, Local = 1, HallOfFame = 2 };

const char* GroupName(Group group);

using PlayerRow = platform::quorrel::QuorrelPlayerItemData;
using TeamRow = platform::quorrel::QuorrelTeamItemData;
using FriendRow = platform::quorrel::QuorrelFriendItemData;
// One row of a ranking, of the kind its group shows.
using LeaderboardRow = std::variant<PlayerRow, TeamRow, FriendRow>;

// The row's team id, or empty: a player's or friend's team, a team row's own id.
std::string TeamIdOf(const LeaderboardRow& row);
// The badge of that team, as `TeamIdOf` finds it; -1 for a row without a team.
int TeamBadgeIndexOf(const LeaderboardRow& row);
int RankOf(const LeaderboardRow& row);

struct LeaderboardDataHelper {
    // The rows of that ranking, or none (not served, or the service gave no collection).
    static host::Task<std::optional<std::vector<LeaderboardRow>>> GetLeaderboardData(Group group,
                                                                                     SubGroup subGroup);
    // Whether the rows of `group` will come from the network on the next read.
    static bool IsWillUpdate(Group group);
    // Sends the player's scores without waiting.
    static void UploadPlayerData(int score1, int score2,
                                 std::optional<platform::MetaMap> metaData = std::nullopt);

    static const std::optional<LeaderboardRow>& MyLeaderboardItemData();
    static bool HasRank() { return MyLeaderboardItemData().has_value(); }
    static int TeamCapacity() { return platform::quorrel::QuorrelHelper::TeamCapacity(); }
};

class ExternalFunctionsDelegate : public platform::quorrel::IExternalFunctionsDelegate {
  public:
    static constexpr const char* TempNameKey = "QUORREL_TEMPLATE_TEMP_NAME";
    // The name the player's row was last sent under.
    static constexpr const char* SentNameKey = "QUORREL_SENT_NAME";
    static constexpr const char* kNoTeamId = "team_id_cannot_exist";
    static constexpr const char* kBeforeName = "BEFORE_NAME_CANNOT_EXIST";
    static constexpr const char* kBeforeTeamId = "BEFORE_TEAMID_CANNOT_EXIST";
    static constexpr const char* kClickSound = "Quorrel_button_click";
    static constexpr const char* kWhereOpened = "ByLeaderboard";

    bool IsReadyTeamAPI() const override { return false; }
    std::string MyTeamId() const override { return CurrentTeamId(); }
    std::string MyName() const override { return CurrentName(); }
    std::optional<std::string> MyCountry() const override;

    // Listens to the team controller's news of the player; once, at start-up.
    static void Init();
    // A change of team or name makes the service read its lists again; a name other than the
    // one the row was last sent under sends the row again.
    static void OnChangeMyTeamData(const platform::band::User& user, const platform::band::Team& team);
    static std::string CurrentTeamId();
    static std::string CurrentName();
    static std::string TempMyName();
    static std::string CreateTempMyName();
    static const std::string& BeforeMyName();
    static const std::string& BeforeTeamId();

    // "img_teamBadge_01" for badge 0, "img_teamBadge_00" for none.
    static const host::render::Sprite* GetTeamBadgeSprite(int badgeIndex);
    static void PlayButtonClickSound();
    // The team's details; when the player joins from them on the main page, its team tab.
    static void ShowTeamInfoPopup(const std::string& teamId);
};

}  // namespace game::leaderboard
