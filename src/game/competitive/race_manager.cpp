#include "game/competitive/race_manager.h"

#include <fmt/format.h>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "game/competitive/competitive_view.h"
#include "game/competitive/won_level_points.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "platform/analytics/analytics.h"
#include "ui/popup/base_popup.h"

namespace game {

namespace {

using foundation::Debugger;
using platform::analytics::AnalyticsHelper;
using platform::analytics::ParamValue;

// The stored mark; a text that does not read counts as a mark of no race, so nothing is paid
// again on its account and the next confirm clears it.
std::optional<RacePaidMark> ReadPaidMark() {
    const std::string text = foundation::StoredPreferences().GetString(VardaRaceManager::PaidMarkKey);
    if (text.empty()) return std::nullopt;
    try {
        return foundation::FromJson<RacePaidMark>(text);
    } catch (const foundation::JsonError& error) {
        foundation::LogUnreadable(VardaRaceManager::PaidMarkKey, error.what());
        return RacePaidMark{};
    }
}

std::optional<std::pair<std::string, std::string>> SeasonAndGroup(const VardaRaceData& data) {
    if (!data.RankingDocument || !data.LeaderboardData || data.LeaderboardData->groupId.empty())
        return std::nullopt;
    return std::pair{data.RankingDocument->RankingUniqueId(), data.LeaderboardData->groupId};
}

constexpr WonLevelPoints kWonPoints{VardaRaceManager::WonLevelPointsKey, VardaRaceManager::ProgressInGameKey};

// The race the player is in: its season's record and the group of the race's data; none out of
// any race.
std::optional<WonLevelEvent> CurrentRace() {
    const VardaMyData* mine = VardaRaceHelper::GetMyData();
    if (!mine) return std::nullopt;
    WonLevelEvent race{mine->rankingUniqueId, {}};
    const host::Ref<VardaRaceData>& data = VardaRaceManager::Instance().Data;
    if (data && data->LeaderboardData) race.group = data->LeaderboardData->groupId;
    return race;
}

int StoredInt(const char* key) {
    return PlayerPrefsHelper::GetInt(key);
}

void SendRaceLog(const std::string& eventName, std::vector<std::string> values) {
    std::vector<ParamValue> params(values.begin(), values.end());
    if constexpr (foundation::Define::kIsEditor) {
        std::string line = eventName;
        for (const std::string& value : values)
            line += ", " + value;
        Debugger::Info(line);
    }
    AnalyticsHelper::LogEvent(eventName, std::move(params));
}

}  // namespace

namespace {
// The manager is counted (its routines keep it alive); the app holds it through a reference.
struct VardaRaceManagerHolder {
    host::Ref<VardaRaceManager> manager = host::MakeRef<VardaRaceManager>();
};
}  // namespace

VardaRaceManager& VardaRaceManager::Instance() {
    return *host::App::Get().Service<VardaRaceManagerHolder>().manager;
}

VardaRaceManager::VardaRaceManager() {
    rewardInfos_[1] = {RewardInfo::Coin(100),   RewardInfo::InfiniteHeart(60), RewardInfo::FireBall(1),
                       RewardInfo::IceArrow(1), RewardInfo::Thunderbolt(1),    RewardInfo::Tornado(1)};
    rewardInfos_[2] = {RewardInfo::InfiniteHeart(30), RewardInfo::InfiniteRocket(15),
                       RewardInfo::InfiniteBomb(15)};
    rewardInfos_[3] = {RewardInfo::InfiniteHeart(15), RewardInfo::InfiniteRocket(15)};
    CurrentProgressInGame = kWonPoints.StoredProgress();
}

const RewardList* VardaRaceManager::RewardsOf(int rank) const {
    const auto found = rewardInfos_.find(rank);
    return found == rewardInfos_.end() ? nullptr : &found->second;
}

bool VardaRaceManager::IsAvailableLevel() {
    return PlayerInfo::HighestClearedLevelIndex() > 30;
}

bool VardaRaceManager::IsAvailable() {
    return IsAvailableLevel() && foundation::DeviceNetwork::Instance().isAvailable();
}

LeaderBoardState VardaRaceManager::State() const {
    return Data ? VardaRaceDataHelper::GetLeaderBoardState(Data->LeaderboardData)
                : LeaderBoardState::NotJoined;
}

VardaRaceItemData* VardaRaceManager::MyItemData() const {
    return Data ? VardaRaceDataHelper::GetMyItemData(Data->LeaderboardData) : nullptr;
}

host::Task<> VardaRaceManager::Initialize() {
    if (!VardaRaceHelper::IsRegistered()) co_return;
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true);
    if (data &&
        VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData) != LeaderBoardState::NotJoined)
        if (const VardaRaceItemData* mine = VardaRaceDataHelper::GetMyItemData(data->LeaderboardData))
            PrevRank = mine->Rank();
    co_await SettlePaidRace();
    co_await SubmitWonLevels();
}

host::Task<> VardaRaceManager::SettlePaidRace() {
    const std::optional<RacePaidMark> mark = PaidMark();
    if (!mark) co_return;
    if (Data && IsPaid(*Data)) {
        if (State() == LeaderBoardState::Finished) co_await ConfirmRace();
        co_return;
    }
    // The server lists no race of this device any more (its refresh dropped the race's data):
    // the confirm went through before the app stopped.
    if (platform::varda::VardaHelper::Instance().CurrentState() == platform::varda::VardaState::Ready &&
        !VardaRaceHelper::GetMyData()) {
        ResetAndForgetMark();
        SendRedraw();
    }
}

host::Task<> VardaRaceManager::Submit() {
    KeepWonLevel();
    co_await SubmitWonLevels();
}

void VardaRaceManager::KeepWonLevel() {
    if (!IsAvailableLevel() || !VardaRaceHelper::IsRegistered()) return;
    const std::optional<WonLevelEvent> race = CurrentRace();
    if (!race) return;
    if (const platform::varda::IVardaUser* user = VardaRaceHelper::User())
        kWonPoints.Keep(user->SubmitScoreDelta(), *race);
}

host::Task<> VardaRaceManager::SubmitWonLevels() {
    if (!kWonPoints.Waiting() || !VardaRaceHelper::IsRegistered()) co_return;
    if (!IsAvailableLevel() || !VardaRaceHelper::GetMyData()) {
        kWonPoints.Forget();
        co_return;
    }
    const std::optional<platform::varda::LeaderboardData> answered =
        co_await VardaRaceHelper::SubmitAsync({}, [this] {
            const int points = kWonPoints.Take(CurrentProgressInGame, CurrentRace());
            if (points > 0) SetCurrentSeasonClearLevelCount(CurrentSeasonClearLevelCount() + points);
            return points;
        });
    // The end popup's race banner opens with the race as last read, before this submit began, and
    // a read still on its way drops the answer the submit left: the race read again draws the won
    // level there, from the services once more where that read's older rows won.
    const VardaRaceItemData* sent = VardaRaceDataHelper::GetMyItemData(answered);
    if (!sent) co_return;
    const int score = sent->Score();
    const host::Ref<VardaRaceData> drawn = co_await VardaRaceHelper::GetVardaRaceDataAsync(false);
    const VardaRaceItemData* shown =
        drawn ? VardaRaceDataHelper::GetMyItemData(drawn->LeaderboardData) : nullptr;
    if (!shown || shown->Score() < score) (void)co_await VardaRaceHelper::GetVardaRaceDataAsync(true);
}

void VardaRaceManager::ResetProgressInLevel() {
    kWonPoints.TakenIn(CurrentProgressInGame);
}

void VardaRaceManager::RemoveView(CompetitiveView& view) {
    const auto found = std::find(views_.begin(), views_.end(), &view);
    if (found != views_.end()) views_.erase(found);
}

void VardaRaceManager::SendRedraw() {
    const std::vector<CompetitiveView*> snapshot = views_;
    for (CompetitiveView* view : snapshot)
        if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->Redraw();
}

host::Task<> VardaRaceManager::ConfirmRace() {
    FinishedLog();
    if (const VardaRaceItemData* mine = MyItemData()) SetFinishedRank(mine->Rank());
    const bool confirmed = co_await VardaRaceHelper::ConfirmAsync();
    if (confirmed) {
        ResetAndForgetMark();
    } else {
        // The race stays finished (and, when paid, marked): the next look at it confirms again.
        Debugger::Warning(
            "VardaRaceManager :: ConfirmRace : the server did not take the confirm; kept for later");
    }
    SendRedraw();
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true);
    OnRedraw.Emit(data);
}

void VardaRaceManager::ResetAndForgetMark() {
    StoredWriteBatch batch;
    ResetRace();
    foundation::StoredPreferences().DeleteKey(PaidMarkKey);
    SaveStoredPreferences();
}

void VardaRaceManager::ResetRace() {
    StoredWriteBatch batch;
    PrevRank = 0;
    for (int line = 0; line < MaxLaneCount; ++line)
        PlayerPrefsHelper::SetInt(CachedRacerScoreKeyOf(line), 0);
    SetCurrentSeasonRestartCount(CurrentSeasonRestartCount() + 1);
    SetHaveEverSeenEnterPopup(false);
    SetCheckedProgressFinish(false);
    DidShowClaimButton = false;
}

host::Task<bool> VardaRaceManager::NeedShowTutorial() {
    if (HaveEverSeenTutorialPopup() || !IsAvailable()) co_return false;
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(false);
    co_return data&& VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData) ==
        LeaderBoardState::NotJoined&& VardaRaceDataHelper::IsJoinAble(data->RankingDocument);
}

bool VardaRaceManager::NeedShowTutorialNow() const {
    return !HaveEverSeenTutorialPopup() && !ui::BasePopupHandler::HaveEverSeen("RaceTutorialPopup") &&
           IsAvailable() && Data && State() == LeaderBoardState::NotJoined &&
           VardaRaceDataHelper::IsJoinAble(Data->RankingDocument);
}

std::optional<RacePaidMark> VardaRaceManager::PaidMark() const {
    return ReadPaidMark();
}

bool VardaRaceManager::IsPaid(const VardaRaceData& data) const {
    const auto race = SeasonAndGroup(data);
    const std::optional<RacePaidMark> mark = PaidMark();
    return race && mark && mark->season == race->first && mark->group == race->second;
}

bool VardaRaceManager::PayReward(const VardaRaceData& data, int rank) {
    const auto race = SeasonAndGroup(data);
    const RewardList* rewards = RewardsOf(rank);
    if (!race || !rewards || IsPaid(data)) return false;
    StoredWriteBatch batch;
    foundation::StoredPreferences().SetString(
        PaidMarkKey, foundation::ToJson(RacePaidMark{race->first, race->second, rank}));
    SaveStoredPreferences();
    RewardManager::GainRewards(*rewards, kRewardPlace);
    return true;
}

// ---- analytics

void VardaRaceManager::OpenedLog() {
    SendRaceLog("RirivUvez_open", {fmt::to_string(CurrentSeasonNumber()), "-", "-", "-", "-", "-",
                                   fmt::to_string(PlayerInfo::HighestClearedLevelIndex())});
}

void VardaRaceManager::ProgressLog(const std::string& eventName, const std::string& custom) {
    SendRaceLog(eventName, {fmt::to_string(CurrentSeasonNumber()), fmt::to_string(CurrentTier()),
                            fmt::format("{}/{}", CurrentLane(), MaxLaneCount), fmt::to_string(CurrentRank()),
                            fmt::to_string(CurrentSeasonRestartCount() + 1), custom,
                            fmt::to_string(PlayerInfo::HighestClearedLevelIndex())});
}

void VardaRaceManager::JoinedLog(const std::string& where) {
    if (Data && Data->LeaderboardData) SetCurrentTier(Data->LeaderboardData->tier);
    if (const VardaRaceItemData* mine = MyItemData()) SetCurrentLane(mine->LaneNumber);
    ProgressLog("RirivUvez_in", where);
}

void VardaRaceManager::FinishedLog() {
    ProgressLog("RirivUvez_finish", "-");
}

void VardaRaceManager::EndedLog() {
    ProgressLog("RirivUvez_ed", fmt::to_string(CurrentSeasonClearLevelCount()));
}

// ---- stored properties

int VardaRaceManager::CurrentSeasonNumber() {
    return StoredInt(CurrentSeasonNumberKey);
}

void VardaRaceManager::SetCurrentSeasonNumber(int value) {
    if (value > CurrentSeasonNumber()) {
        StoredWriteBatch batch;
        SetCurrentSeasonRestartCount(0);
        SetCurrentSeasonClearLevelCount(0);
        PlayerPrefsHelper::SetInt(CurrentSeasonNumberKey, value);
        Instance().OpenedLog();
        return;
    }
    PlayerPrefsHelper::SetInt(CurrentSeasonNumberKey, value);
}

int VardaRaceManager::CurrentSeasonRestartCount() {
    return StoredInt(CurrentSeasonRestartCountKey);
}
void VardaRaceManager::SetCurrentSeasonRestartCount(int value) {
    PlayerPrefsHelper::SetInt(CurrentSeasonRestartCountKey, value);
}
int VardaRaceManager::CurrentSeasonClearLevelCount() {
    return StoredInt(CurrentSeasonClearLevelCountKey);
}
void VardaRaceManager::SetCurrentSeasonClearLevelCount(int value) {
    PlayerPrefsHelper::SetInt(CurrentSeasonClearLevelCountKey, value);
}
int VardaRaceManager::CurrentTier() {
    return StoredInt(CurrentTierKey);
}
void VardaRaceManager::SetCurrentTier(int value) {
    PlayerPrefsHelper::SetInt(CurrentTierKey, value);
}
int VardaRaceManager::CurrentLane() {
    return StoredInt(CurrentLaneKey);
}
void VardaRaceManager::SetCurrentLane(int value) {
    PlayerPrefsHelper::SetInt(CurrentLaneKey, value);
}
int VardaRaceManager::CurrentRank() {
    return StoredInt(CurrentRankKey);
}
void VardaRaceManager::SetCurrentRank(int value) {
    PlayerPrefsHelper::SetInt(CurrentRankKey, value);
}
int VardaRaceManager::FinishedRank() {
    return StoredInt(FinishedRankKey);
}
void VardaRaceManager::SetFinishedRank(int value) {
    PlayerPrefsHelper::SetInt(FinishedRankKey, value);
}
bool VardaRaceManager::CheckedProgressFinish() {
    return PlayerPrefsHelper::GetBool(CheckedProgressFinishKey);
}
void VardaRaceManager::SetCheckedProgressFinish(bool value) {
    PlayerPrefsHelper::SetBool(CheckedProgressFinishKey, value);
}
bool VardaRaceManager::HaveEverSeenTutorialPopup() {
    return PlayerPrefsHelper::GetBool(HaveEverSeenTutorialPopupKey);
}
void VardaRaceManager::SetHaveEverSeenTutorialPopup(bool value) {
    PlayerPrefsHelper::SetBool(HaveEverSeenTutorialPopupKey, value);
}
bool VardaRaceManager::HaveEverSeenEnterPopup() {
    return ui::BasePopupHandler::HaveEverSeen(EnterPopupName);
}
void VardaRaceManager::SetHaveEverSeenEnterPopup(bool value) {
    ui::BasePopupHandler::SetHaveEverSeen(EnterPopupName, value);
}

std::string VardaRaceManager::CachedRacerScoreKeyOf(int lineIndex) {
    return fmt::format(fmt::runtime(CachedRacerScoreKey), lineIndex);
}

}  // namespace game
