#include "game/competitive/rush_rules.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/play/difficulty/level_difficulty.h"
#include "game/play/page/current_game_data.h"
#include "host/core/app.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/leaderboard/temp_name.h"
#include "platform/team/team_db_controller.h"

namespace game {

namespace {

using platform::varda::IVardaUser;
using platform::varda::LeaderboardData;
using platform::varda::RankingDocument;
using platform::varda::VardaHelper;

struct RushHelperState {
    host::Signal<platform::varda::JoinResultType> onJoin;
    host::Signal<const std::optional<LeaderboardData>&> onSubmit;
};

RushHelperState& State() {
    return host::App::Get().Service<RushHelperState>();
}

platform::varda::VardaHelperImpl& Service() {
    return VardaHelper::Instance();
}

// The registered rush user, kept alive across the awaited call.
host::Ref<IVardaUser> HeldUser() {
    return host::Ref<IVardaUser>(VardaRushHelper::User());
}

}  // namespace

// ---- RushItemData

// ---- VardaRushUser

int VardaRushUser::StarsFor(int difficulty) {
    switch (static_cast<Difficulty>(difficulty)) {
        case Difficulty::VERY_HARD:
            return 5;
        case Difficulty::HARD:
            return 3;
        default:
            return 1;
    }
}

int VardaRushUser::SubmitScoreDelta() const {
    const int level = CurrentGameData::Get().levelIndex + 1;
    return StarsFor(static_cast<int>(LevelDifficultyHelper::Instance().GetLevelDifficulty(level)));
}

std::string VardaRushUser::Name() const {
    return ExternalFunctionsDelegate::MyName();
}

int VardaRushUser::GetTier(const RankingDocument& targetRanking) const {
    const int level = ExternalFunctionsDelegate::GetCurrentLevel();
    const std::vector<int>& thresholds = targetRanking.tierClassificationInfo;
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        if (thresholds[i] >= level) return static_cast<int>(i) + 1;
    return static_cast<int>(thresholds.size()) + 1;
}

std::optional<RankingDocument> VardaRushUser::SelectRanking(
    const std::vector<RankingDocument>& rankings) const {
    for (const RankingDocument& doc : rankings)
        if (IsTarget(doc)) return doc;
    return std::nullopt;
}

bool VardaRushUser::IsTarget(const RankingDocument& ranking) const {
    if (ranking.rankingType != RushRankingType) return false;
    const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
    return !mine || mine->rankingUniqueId == ranking.RankingUniqueId();
}

host::Ref<platform::varda::VardaItemData> VardaRushUser::CreateVardaItemData(
    const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue, int rank) const {
    return EventRowData::Create(name, leaderboardValue, rank);
}

// ---- ExternalFunctionsDelegate

std::string ExternalFunctionsDelegate::MyName() {
    // The name as this device keeps it: the team controller holds no rules of its own until the
    // main page's team tab hands it them, and a start's first submits come before that.
    std::string name = platform::band::TeamDBController::Instance().GetBand()->MyUserName();
    return name.empty() ? TempMyName() : name;
}

std::string ExternalFunctionsDelegate::TempMyName() {
    return platform::quorrel::TempName();
}

std::string ExternalFunctionsDelegate::CreateTempMyName() {
    return platform::quorrel::CreateTempName();
}

int ExternalFunctionsDelegate::GetCurrentLevel() {
    return PlayerInfo::HighestClearedLevelIndex() + 1;
}

std::string ExternalFunctionsDelegate::RewardImageName(int oneBasedRank) {
    switch (oneBasedRank) {
        case 1:
            return "ui_reward_star_purple_big";
        case 2:
            return "ui_reward_star_red_big";
        case 3:
            return "ui_reward_star_blue_big";
        default:
            return oneBasedRank >= 4 && oneBasedRank <= 10 ? "ui_reward_star_wood_big" : "";
    }
}

const host::render::Sprite* ExternalFunctionsDelegate::GetRewardImage(int oneBasedRank) {
    return FindSprite(RewardImageName(oneBasedRank));
}

void ExternalFunctionsDelegate::PlayButtonClickSound() {
    PlaySound("Quorrel_button_click");
}

// ---- VardaRushHelper

IVardaUser* VardaRushHelper::User() {
    return VardaHelper::GetVardaUser(VardaRushUser::kKey);
}

bool VardaRushHelper::IsRegistered() {
    for (const auto& user : VardaHelper::VardaUsers())
        if (user && user->Key() == VardaRushUser::kKey) return true;
    return false;
}

platform::varda::VardaMyData* VardaRushHelper::GetMyData() {
    IVardaUser* user = User();
    return user ? Service().GetMyData(*user) : nullptr;
}

host::Task<host::Ref<platform::varda::VardaMyData>> VardaRushHelper::GetMyDataAsync() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return host::Ref<platform::varda::VardaMyData>();
    co_return co_await Service().GetMyDataAsync(*user);
}

host::Task<std::optional<RankingDocument>> VardaRushHelper::GetTargetRanking() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetTargetRanking(*user);
}

host::Task<std::optional<std::vector<RankingDocument>>> VardaRushHelper::GetRankings() {
    platform::orlim::OrlimHelper& account = platform::orlim::OrlimHelper::Instance();
    if (!co_await account.WaitReady()) co_return std::nullopt;
    auto answer = co_await platform::varda::Backend::GetRankings(account.SessionKey());
    if (!answer) co_return std::nullopt;
    co_return std::move(answer.record->rankings);
}

host::Task<platform::varda::JoinResultType> VardaRushHelper::Join() {
    host::Ref<IVardaUser> user = HeldUser();
    platform::varda::JoinResultType result = platform::varda::JoinResultType::FailInitialize;
    if (user) result = co_await Service().Join(*user);
    State().onJoin.Emit(result);
    co_return result;
}

host::Task<bool> VardaRushHelper::Submit(std::function<int()> take) {
    co_return co_await SubmitInternal(std::move(take));
}

host::Task<bool> VardaRushHelper::SubmitInternal(std::function<int()> take) {
    host::Ref<IVardaUser> user = HeldUser();
    std::optional<LeaderboardData> leaderboard;
    if (user) leaderboard = co_await Service().Submit(*user, std::move(take));
    State().onSubmit.Emit(leaderboard);
    co_return leaderboard.has_value();
}

host::Task<> VardaRushHelper::SubmitWithoutIncreaseScore() {
    host::Ref<IVardaUser> user = HeldUser();
    if (user) (void)co_await Service().SubmitWithoutIncreaseScore(*user, true);
}

host::Task<std::optional<LeaderboardData>> VardaRushHelper::GetLeaderboardData() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetLeaderboardData(*user);
}

host::Task<std::optional<platform::varda::RewardInfo>> VardaRushHelper::GetRewardsInfo() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetRewardsInfo(*user);
}

host::Task<std::optional<platform::varda::ReceiveRewardResult>> VardaRushHelper::ReceiveReward() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().ReceiveReward(*user);
}

host::Task<bool> VardaRushHelper::Confirm() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return false;
    co_return co_await Service().Confirm(*user);
}

void VardaRushHelper::RemoveCache() {
    if (IVardaUser* user = User()) Service().RemoveCache(*user);
}

void VardaRushHelper::ReserveUpdateCache() {
    if (IVardaUser* user = User()) Service().ReserveUpdateCache(*user);
}

host::Signal<platform::varda::JoinResultType>& VardaRushHelper::OnReceiveJoinResponse() {
    return State().onJoin;
}

host::Signal<const std::optional<LeaderboardData>&>& VardaRushHelper::OnReceiveSubmitResponse() {
    return State().onSubmit;
}

}  // namespace game
