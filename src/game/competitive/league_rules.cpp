/*
 * Joins the league to the event service: who the player is, which ranking and tier they belong to,
 * what is sent and received, and how a finished season is paid. VardaLeagueUser answers the
 * service's questions, VardaLeagueHelper wraps its calls and tells listeners the outcome, and
 * LeagueRewards turns an answer into a payment. All share one LeagueState held by the app. A
 * payment leaves a stored mark naming its season, which is removed only after the server confirms
 * or the season is found to be gone; until then the mark stops a second payment and lets a later
 * start finish the confirm.
 */
#include "game/competitive/league_rules.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "platform/leaderboard/temp_name.h"
#include "platform/team/team_db_controller.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_module.h"

namespace game::league {

namespace {

using platform::varda::IVardaUser;
using platform::varda::LeaderboardData;
using platform::varda::RankingDocument;
using platform::varda::VardaHelper;

// One instance lives as a service of the app, so signals and remembered values last across scenes
// and popups. The name and team id begin as placeholder constants until the first read or team
// change replaces them.
struct LeagueState {
    host::Signal<platform::varda::JoinResultType> onJoin;
    host::Signal<const std::optional<LeaderboardData>&> onSubmit;
    host::Signal<> onSettled;
    std::string beforeMyName = ExternalFunctionsDelegate::kBeforeName;
    std::string beforeTeamId = ExternalFunctionsDelegate::kBeforeTeamId;
    // Kept here so that Init can see whether it is already listening.
    host::Subscription teamNews;

    static LeagueState& Get() { return host::App::Get().Service<LeagueState>(); }
};

platform::varda::VardaHelperImpl& Service() {
    return VardaHelper::Instance();
}

// The registered league user, kept alive across the awaited call.
host::Ref<IVardaUser> HeldUser() {
    return host::Ref<IVardaUser>(VardaLeagueHelper::User());
}

}  // namespace

// ---- VardaLeagueUser

std::string VardaLeagueUser::Name() const {
    return ExternalFunctionsDelegate::MyName();
}

// The tier is the 1-based place of the first threshold that is not below the player's level, so
// the thresholds must rise. With 100, 200 and 500, level 150 gives tier 2, level 200 still gives
// tier 2, and level 501 passes them all and gives tier 4. An empty list puts everyone in tier 1.
int VardaLeagueUser::GetTier(const RankingDocument& targetRanking) const {
    const int level = ExternalFunctionsDelegate::GetCurrentLevel();
    const std::vector<int>& thresholds = targetRanking.tierClassificationInfo;
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        if (thresholds[i] >= level) return static_cast<int>(i) + 1;
    return static_cast<int>(thresholds.size()) + 1;
}

// The first matching document wins, so the order of the list decides when several match.
std::optional<RankingDocument> VardaLeagueUser::SelectRanking(
    const std::vector<RankingDocument>& rankings) const {
    for (const RankingDocument& doc : rankings)
        if (IsTarget(doc)) return doc;
    return std::nullopt;
}

host::Ref<platform::varda::VardaItemData> VardaLeagueUser::CreateVardaItemData(
    const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue, int rank) const {
    // Rows are made as EventRowData, so they carry a team and badge besides name, score and rank.
    return EventRowData::Create(name, leaderboardValue, rank);
}

// ---- ExternalFunctionsDelegate

void ExternalFunctionsDelegate::Init() {
    LeagueState& state = LeagueState::Get();
    if (state.teamNews.IsConnected()) return;
    state.teamNews = platform::band::TeamDBController::Instance().OnMyDataValueChanged->AddListener(
        [](const platform::band::User& user, const platform::band::Team& team) {
            OnChangeMyTeamData(user, team);
        });
}

// Only the user's own id and name matter here; the team argument is ignored. The remembered values
// follow the change, but nobody is signalled.
void ExternalFunctionsDelegate::OnChangeMyTeamData(const platform::band::User& user,
                                                   const platform::band::Team&) {
    LeagueState& state = LeagueState::Get();
    if (user.TeamId != state.beforeTeamId) state.beforeTeamId = user.TeamId;
    if (user.Name != state.beforeMyName) state.beforeMyName = user.Name;
}

std::string ExternalFunctionsDelegate::MyTeamId() {
    std::string teamId = platform::band::TeamDBController::Instance().MyData().TeamId;
    // The id is remembered as it is, even when empty, while the caller gets kNoTeamId instead.
    // BeforeTeamId can therefore return an empty string where this returned the constant.
    LeagueState::Get().beforeTeamId = teamId;
    return teamId.empty() ? std::string(kNoTeamId) : teamId;
}

std::string ExternalFunctionsDelegate::MyName() {
    // The name as this device keeps it: the team controller holds no rules of its own until the
    // main page's team tab hands it them, and the start's first refresh of the events sends the
    // crowns a kill left unsent before that.
    std::string name = platform::band::TeamDBController::Instance().GetBand()->MyUserName();
    // As with the team id, the stored name is remembered before the fallback is applied, so a
    // temporary name never ends up in beforeMyName through this call.
    LeagueState::Get().beforeMyName = name;
    return name.empty() ? TempMyName() : name;
}

std::string ExternalFunctionsDelegate::TempMyName() {
    return platform::quorrel::TempName();
}

std::string ExternalFunctionsDelegate::CreateTempMyName() {
    return platform::quorrel::CreateTempName();
}

// This refers to the live value, which MyName and team changes overwrite; copy it to compare with
// a later one.
const std::string& ExternalFunctionsDelegate::BeforeMyName() {
    return LeagueState::Get().beforeMyName;
}
const std::string& ExternalFunctionsDelegate::BeforeTeamId() {
    return LeagueState::Get().beforeTeamId;
}

void ExternalFunctionsDelegate::PlayButtonClickSound() {
    ui::QLSoundHelper::Instance().Play(kClickSound, false, 1);
    ui::HapticHelper::PlayButton();
}

// ---- VardaLeagueHelper

IVardaUser* VardaLeagueHelper::User() {
    return VardaHelper::GetVardaUser(VardaLeagueUser::kKey);
}

bool VardaLeagueHelper::IsRegistered() {
    for (const auto& user : VardaHelper::VardaUsers())
        if (user && user->Key() == VardaLeagueUser::kKey) return true;
    return false;
}

// Registration is checked first, so without a league user the answer is null and the service isn't
// asked. The pointer isn't owned by the caller.
platform::varda::VardaMyData* VardaLeagueHelper::GetMyData() {
    IVardaUser* user = IsRegistered() ? User() : nullptr;
    return user ? Service().GetMyData(*user) : nullptr;
}

host::Task<host::Ref<platform::varda::VardaMyData>> VardaLeagueHelper::GetMyDataAsync() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return host::Ref<platform::varda::VardaMyData>();
    co_return co_await Service().GetMyDataAsync(*user);
}

host::Task<std::optional<RankingDocument>> VardaLeagueHelper::GetTargetRanking() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetTargetRanking(*user);
}

host::Task<platform::varda::JoinResultType> VardaLeagueHelper::Join() {
    host::Ref<IVardaUser> user = HeldUser();
    // The failure value stands when no user is registered, so listeners and the caller get an
    // answer in that case too.
    platform::varda::JoinResultType result = platform::varda::JoinResultType::FailInitialize;
    if (user) result = co_await Service().Join(*user);
    // Listeners are told before the awaiting caller resumes with the same result.
    LeagueState::Get().onJoin.Emit(result);
    co_return result;
}

namespace {
// Listeners hear of each attempt: an empty value arrives when there is no user or the service
// returned none, so they must check it before reading.
host::Task<> SubmitAndTell(host::Ref<IVardaUser> user) {
    std::optional<LeaderboardData> leaderboard;
    if (user) leaderboard = co_await Service().Submit(*user);
    LeagueState::Get().onSubmit.Emit(leaderboard);
}
}  // namespace

void VardaLeagueHelper::Submit() {
    // The user is looked up now, not when the task runs, and the task's parameter holds it until
    // the answer has come.
    host::App::Get().Tasks().Start(SubmitAndTell(HeldUser()));
}

host::Task<std::optional<LeaderboardData>> VardaLeagueHelper::GetLeaderboardData() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetLeaderboardData(*user);
}

host::Task<std::optional<platform::varda::RewardInfo>> VardaLeagueHelper::GetRewardsInfo() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().GetRewardsInfo(*user);
}

host::Task<std::optional<platform::varda::ReceiveRewardResult>> VardaLeagueHelper::ReceiveReward() {
    host::Ref<IVardaUser> user = HeldUser();
    if (!user) co_return std::nullopt;
    co_return co_await Service().ReceiveReward(*user);
}

host::Task<bool> VardaLeagueHelper::Confirm() {
    host::Ref<IVardaUser> user = HeldUser();
    // A missing user counts as not confirmed, which makes ConfirmPaid keep the paid mark.
    if (!user) co_return false;
    co_return co_await Service().Confirm(*user);
}

void VardaLeagueHelper::RemoveCache() {
    // The cache goes first, so listeners that read the league's data again don't find the settled
    // season there. They are told even when no user is registered.
    if (IVardaUser* user = User()) Service().RemoveCache(*user);
    if (LeagueState::Get().onSettled.HasListeners()) LeagueState::Get().onSettled.Emit();
}

host::Signal<>& VardaLeagueHelper::OnSeasonSettled() {
    return LeagueState::Get().onSettled;
}

void VardaLeagueHelper::ReserveUpdateCache() {
    if (IVardaUser* user = User()) Service().ReserveUpdateCache(*user);
}

host::Signal<platform::varda::JoinResultType>& VardaLeagueHelper::OnReceiveJoinResponse() {
    return LeagueState::Get().onJoin;
}

host::Signal<const std::optional<LeaderboardData>&>& VardaLeagueHelper::OnReceiveSubmitResponse() {
    return LeagueState::Get().onSubmit;
}

// ---- LeagueRewards

RewardList LeagueRewards::ToRewardList(const std::map<std::string, int>& rewardInfo) {
    // For example, coin 100, hammer 0 and infinite_life 30 become two rewards: 100 coins by COUNT
    // and 30 minutes of infinite_life by TIME. Entries of zero or less are dropped, and the map's
    // key order is kept.
    RewardList rewards;
    for (const auto& [itemId, count] : rewardInfo) {
        if (count <= 0) continue;
        // Periods of unlimited use come as "infinite_" ids, counted in minutes.
        const RewardType type = itemId.starts_with("infinite") ? RewardType::TIME : RewardType::COUNT;
        rewards.push_back(std::make_shared<RewardInfo>(type, itemId, count));
    }
    return rewards;
}

// Empty means that no payment waits for a confirm. Text that can't be parsed is logged and also
// read as no mark, so a damaged entry doesn't throw into the claim or the start-up.
std::optional<LeaguePaidMark> LeagueRewards::PaidMark() {
    const std::string text = foundation::StoredPreferences().GetString(PaidMarkKey);
    if (text.empty()) return std::nullopt;
    try {
        return foundation::FromJson<LeaguePaidMark>(text);
    } catch (const foundation::JsonError& error) {
        foundation::LogUnreadable(PaidMarkKey, error.what());
        return std::nullopt;
    }
}

void LeagueRewards::ForgetMark() {
    foundation::StoredPreferences().DeleteKey(PaidMarkKey);
    SaveStoredPreferences();
}

// Returns what was paid by this call, which is what the reveal shows; an empty list means that
// nothing was paid now.
host::Task<RewardList> LeagueRewards::PayOnce(RewardList rewards) {
    host::Ref<platform::varda::VardaMyData> mine = co_await VardaLeagueHelper::GetMyDataAsync();
    if (!mine) co_return RewardList{};
    LeaguePaidMark season{mine->rankingUniqueId, ""};
    // The group is only noted in the mark. A missing board leaves it empty and doesn't stop the
    // payment, since seasons are compared by the ranking's id alone.
    if (const std::optional<LeaderboardData> board = co_await VardaLeagueHelper::GetLeaderboardData())
        season.group = board->groupId;
    // The mark is read after the last await, so no other coroutine on this thread can run between
    // this check and the write below and pay the same season.
    const std::optional<LeaguePaidMark> mark = PaidMark();
    // A mark from another season doesn't block the payment; it is overwritten by the new one.
    if (mark && mark->season == season.season) co_return RewardList{};
    {
        // Mark, rewards and save belong in one batch. A reward stored without its mark could be
        // paid again, and a mark without its reward would cost the player the prize.
        StoredWriteBatch batch;
        foundation::StoredPreferences().SetString(PaidMarkKey, foundation::ToJson(season));
        RewardManager::GainRewards(rewards, kRewardPlace);
        SaveStoredPreferences();
    }
    foundation::Debugger::Log(host::LogLevel::Info, "CrownLeague reward paid for {}", season.season);
    co_return rewards;
}

// The mark is dropped last. If the app stops after the confirm but before that, the next start
// finds the mark and either confirms again or sees that the season is gone.
host::Task<bool> LeagueRewards::ConfirmPaid() {
    if (!co_await VardaLeagueHelper::Confirm()) co_return false;
    VardaLeagueHelper::RemoveCache();
    ForgetMark();
    co_return true;
}

host::Task<> LeagueRewards::FinishPending() {
    const std::optional<LeaguePaidMark> mark = PaidMark();
    // Without a registered user the data below would come back null, which looks just like a
    // finished season, and the mark would be lost before its confirm.
    if (!mark || !VardaLeagueHelper::IsRegistered()) co_return;
    host::Ref<platform::varda::VardaMyData> mine = co_await VardaLeagueHelper::GetMyDataAsync();
    // The season is gone from the device (confirmed elsewhere, or over on the server): nothing
    // is owed any more.
    if (!mine || mine->rankingUniqueId != mark->season) {
        ForgetMark();
        co_return;
    }
    // On failure the mark stays, so the next start tries again. The log uses the copy read at the
    // top, as the stored mark may be deleted by now.
    const bool confirmed = co_await ConfirmPaid();
    foundation::Debugger::Log(host::LogLevel::Info, "CrownLeague paid season {} confirmed at start-up: {}",
                              mark->season, confirmed);
}

}  // namespace game::league
