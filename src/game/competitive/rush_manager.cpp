#include "game/competitive/rush_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/competitive/competitive_view.h"
#include "game/competitive/won_level_points.h"
#include "game/economy/progress/player_info.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/analytics/analytics.h"
#include "ui/popup/base_popup.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

using foundation::Debugger;
using platform::varda::RankingDocument;

constexpr WonLevelPoints kWonPoints{VardaRushManager::WonLevelPointsKey, VardaRushManager::ProgressInGameKey};

host::DateTime ClientNow() {
    return foundation::ClientTime::Instance().GetClientTime(false).ToLocalTime();
}

// The season the player is in; none out of any.
std::optional<WonLevelEvent> CurrentSeason() {
    const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
    if (!mine) return std::nullopt;
    return WonLevelEvent{mine->rankingUniqueId, {}};
}

std::optional<RushPaidMark> ReadPaidMark() {
    const std::string text = foundation::StoredPreferences().GetString(VardaRushManager::PaidMarkKey);
    if (text.empty()) return std::nullopt;
    try {
        return foundation::FromJson<RushPaidMark>(text);
    } catch (const foundation::JsonError& error) {
        foundation::LogUnreadable(VardaRushManager::PaidMarkKey, error.what());
        return RushPaidMark{};
    }
}

}  // namespace

namespace {
// The manager is counted (its routines keep it alive); the app holds it through a reference.
struct VardaRushManagerHolder {
    host::Ref<VardaRushManager> manager = host::MakeRef<VardaRushManager>();
};
}  // namespace

VardaRushManager& VardaRushManager::Instance() {
    return *host::App::Get().Service<VardaRushManagerHolder>().manager;
}

VardaRushManager::VardaRushManager() {
    rewardInfos_[1] = {RewardInfo::Coin(200), RewardInfo::InfiniteHeart(120), RewardInfo::Rocket(2),
                       RewardInfo::Bomb(2), RewardInfo::SpellBook(2)};
    rewardInfos_[2] = {RewardInfo::Coin(100), RewardInfo::InfiniteHeart(60), RewardInfo::Rocket(1),
                       RewardInfo::Bomb(1), RewardInfo::SpellBook(1)};
    rewardInfos_[3] = {RewardInfo::InfiniteHeart(30), RewardInfo::Rocket(1), RewardInfo::Bomb(1),
                       RewardInfo::SpellBook(1)};
    for (int rank = 4; rank <= 10; ++rank)
        rewardInfos_[rank] = {RewardInfo::Rocket(1), RewardInfo::Bomb(1), RewardInfo::SpellBook(1)};
    CurrentProgressInGame = kWonPoints.StoredProgress();
}

const RewardList* VardaRushManager::GetRewardOrNull(int rank) const {
    const auto found = rewardInfos_.find(rank);
    return found == rewardInfos_.end() ? nullptr : &found->second;
}

bool VardaRushManager::IsAvailableLevel() {
    return PlayerInfo::HighestClearedLevelIndex() > 30;
}

bool VardaRushManager::IsAvailable() {
    return IsAvailableLevel() && foundation::DeviceNetwork::Instance().isAvailable();
}

host::Task<> VardaRushManager::Initialize() {
    if (!VardaRushHelper::IsRegistered()) co_return;
    if (host::Ref<platform::varda::VardaMyData> mine = co_await VardaRushHelper::GetMyDataAsync())
        PrevRank = mine->rank;
    (void)co_await GetTargetRankingAsync();
    // A season paid before the app stopped and not confirmed yet is closed now, without pay.
    if (const std::optional<RushPaidMark> mark = PaidMark()) {
        const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
        if (mine && mine->rankingUniqueId == mark->season) {
            if (co_await SetFinishRush()) ForgetMark();
        } else if (!mine && platform::varda::VardaHelper::Instance().CurrentState() ==
                                platform::varda::VardaState::Ready) {
            ForgetMark();
        }
    }
    co_await SubmitWonLevels();
}

host::Task<std::optional<RankingDocument>> VardaRushManager::GetTargetRankingAsync() {
    TargetRanking = co_await VardaRushHelper::GetTargetRanking();
    co_return TargetRanking;
}

bool VardaRushManager::IsJoinable(const std::optional<RankingDocument>& rankingDoc) {
    Debugger::Assert(rankingDoc.has_value(), "VardaRushManager :: IsJoinable : rankingDoc is null");
    return rankingDoc && IsJoinable(*rankingDoc, ClientNow());
}

bool VardaRushManager::IsJoinable(const RankingDocument& rankingDoc, host::DateTime now) {
    if (!rankingDoc.isJoinable) return false;
    const host::TimeSpan sinceStart = now.ToLocalTime() - rankingDoc.startTime.ToLocalTime();
    return sinceStart.TotalMinutes() >= JoinableMinuts;
}

host::Task<bool> VardaRushManager::IsJoinable() {
    if (!IsAvailable() || !HaveEverSeenThisSeasonOpenPopup()) co_return false;
    if (co_await VardaRushHelper::GetMyDataAsync()) co_return false;
    const std::optional<RankingDocument> doc = co_await GetTargetRankingAsync();
    co_return doc&& IsJoinable(doc);
}

host::Task<bool> VardaRushManager::NeedShowOpenPopup() {
    if (!IsAvailable() || !HaveEverSeenTutorialPopup() || HaveEverSeenThisSeasonOpenPopup()) co_return false;
    if (co_await VardaRushHelper::GetMyDataAsync()) co_return false;
    const std::optional<RankingDocument> doc = co_await GetTargetRankingAsync();
    co_return doc&& IsJoinable(doc);
}

host::Task<bool> VardaRushManager::NeedShowTutorial() {
    if (HaveEverSeenTutorialPopup() || !IsAvailable()) co_return false;
    const std::optional<RankingDocument> doc = co_await GetTargetRankingAsync();
    co_return doc&& IsJoinable(doc);
}

host::Task<> VardaRushManager::Submit() {
    KeepWonLevel();
    co_await SubmitWonLevels();
}

void VardaRushManager::KeepWonLevel() {
    if (!IsAvailableLevel() || !VardaRushHelper::IsRegistered()) return;
    std::optional<WonLevelEvent> season = CurrentSeason();
    // Out of any season, the win joins the one open to the player, as known now.
    const std::optional<RankingDocument>& target = Instance().TargetRanking;
    if (!season && IsAvailable() && HaveEverSeenThisSeasonOpenPopup() && target &&
        IsJoinable(*target, ClientNow()))
        season = WonLevelEvent{target->RankingUniqueId(), {}};
    if (!season) return;
    if (const platform::varda::IVardaUser* user = VardaRushHelper::User())
        kWonPoints.Keep(user->SubmitScoreDelta(), *season);
}

host::Task<> VardaRushManager::SubmitWonLevels() {
    const std::optional<KeptWonPoints> kept = kWonPoints.Kept();
    if (!kept || !VardaRushHelper::IsRegistered()) co_return;
    const std::optional<WonLevelEvent> won = kept->Event();
    // Stars won to join a season join only that one.
    const auto joins = [&] {
        return !won || (TargetRanking && won->season == TargetRanking->RankingUniqueId());
    };
    if (IsAvailableLevel() && co_await IsJoinable() && joins()) {
        (void)co_await VardaRushHelper::Join();
        co_await LogEventIn();
        FirstJoin = true;
    } else {
        FirstJoin = false;
    }
    if (!IsAvailableLevel() || !VardaRushHelper::GetMyData()) {
        // Stars won to join a season wait through a join that did not go through (the season not
        // read, or the join not answered) while that season is the one open to the player.
        const bool waits = won && HaveEverSeenThisSeasonOpenPopup() &&
                           (!TargetRanking || (won->season == TargetRanking->RankingUniqueId() &&
                                               IsJoinable(*TargetRanking, ClientNow())));
        if (!IsAvailableLevel() || !waits) kWonPoints.Forget();
        co_return;
    }
    (void)co_await VardaRushHelper::Submit(
        [this] { return kWonPoints.Take(CurrentProgressInGame, CurrentSeason()); });
}

void VardaRushManager::ResetProgressInLevel() {
    kWonPoints.TakenIn(CurrentProgressInGame);
}

host::Task<> VardaRushManager::LogEventIn() {
    return SendLog("in", true);
}

host::Task<> VardaRushManager::LogEventResult() {
    return SendLog("result", false);
}

host::Task<> VardaRushManager::SendLog(std::string kind, bool keep) {
    const std::optional<RankingDocument> doc = co_await GetTargetRankingAsync();
    const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
    if (!doc || !mine) co_return;
    if (keep) {
        if (const platform::varda::IVardaUser* user = VardaRushHelper::User())
            SetRankingTier(user->GetTier(*doc));
        SetJoinIndex(mine->rank);
    }
    const std::string tier = fmt::to_string(RankingTier());
    const auto group = doc->tierGroupMap.find(tier);
    const auto size = doc->groupSizeInfo.find(tier);
    if (group == doc->tierGroupMap.end() || size == doc->groupSizeInfo.end()) co_return;
    platform::analytics::AnalyticsHelper::LogEvent(
        "StarRush", {group->second, static_cast<std::int64_t>(doc->seasonNumber),
                     static_cast<std::int64_t>(RankingTier()),
                     fmt::format("{}/{}", JoinIndex(), size->second), static_cast<std::int64_t>(mine->rank),
                     kind, static_cast<std::int64_t>(PlayerInfo::HighestClearedLevelIndex())});
}

void VardaRushManager::RemoveView(CompetitiveView& view) {
    const auto found = std::find(views_.begin(), views_.end(), &view);
    if (found != views_.end()) views_.erase(found);
}

void VardaRushManager::SendRedraw() {
    const std::vector<CompetitiveView*> snapshot = views_;
    for (CompetitiveView* view : snapshot)
        if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->Redraw();
}

bool VardaRushManager::IsEnd() const {
    return VardaRushHelper::GetMyData() && TargetRanking &&
           TargetRanking->endTime.ToLocalTime() < ClientNow();
}

host::Task<bool> VardaRushManager::SetFinishRush() {
    co_await LogEventResult();
    if (!co_await VardaRushHelper::Confirm()) co_return false;
    VardaRushHelper::RemoveCache();
    SetHaveEverSeenThisSeasonOpenPopup(false);
    PrevRank = 0;
    SendRedraw();
    co_return true;
}

void VardaRushManager::ResetRush() {
    SetHaveEverSeenThisSeasonOpenPopup(false);
    PrevRank = 0;
}

std::optional<RushPaidMark> VardaRushManager::PaidMark() const {
    return ReadPaidMark();
}

void VardaRushManager::ForgetMark() {
    foundation::StoredPreferences().DeleteKey(PaidMarkKey);
    SaveStoredPreferences();
}

host::Task<RushClaim> VardaRushManager::ClaimReward() {
    RushClaim claim;
    host::Ref<platform::varda::VardaMyData> mine = co_await VardaRushHelper::GetMyDataAsync();
    if (!mine) co_return claim;
    RushPaidMark season{mine->rankingUniqueId, ""};
    if (const std::optional<platform::varda::LeaderboardData> board =
            co_await VardaRushHelper::GetLeaderboardData())
        season.group = board->groupId;
    const std::optional<RushPaidMark> mark = PaidMark();
    const bool paid = mark && mark->season == season.season;
    const RewardList* rewards = GetRewardOrNull(mine->rank);
    if (!paid) {
        StoredWriteBatch batch;
        foundation::StoredPreferences().SetString(PaidMarkKey, foundation::ToJson(season));
        if (rewards) {
            RewardManager::GainRewards(*rewards, kRewardPlace);
            claim.granted = *rewards;
        }
        SaveStoredPreferences();
    }
    claim.confirmed = co_await SetFinishRush();
    if (claim.confirmed) ForgetMark();
    co_return claim;
}

// ---- stored flags

bool VardaRushManager::HaveEverSeenThisSeasonOpenPopup() {
    return ui::BasePopupHandler::HaveEverSeen(OpenPopupName);
}
void VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(bool value) {
    ui::BasePopupHandler::SetHaveEverSeen(OpenPopupName, value);
}
bool VardaRushManager::HaveEverSeenThisSeasonEndPopup() {
    return PlayerPrefsHelper::GetBool(HaveEverSeenThisSeasonEndPopupKey);
}
void VardaRushManager::SetHaveEverSeenThisSeasonEndPopup(bool value) {
    PlayerPrefsHelper::SetBool(HaveEverSeenThisSeasonEndPopupKey, value);
}
bool VardaRushManager::HaveEverSeenTutorialPopup() {
    return PlayerPrefsHelper::GetBool(HaveEverSeenTutorialPopupKey);
}
void VardaRushManager::SetHaveEverSeenTutorialPopup(bool value) {
    PlayerPrefsHelper::SetBool(HaveEverSeenTutorialPopupKey, value);
}
bool VardaRushManager::HaveEverSeenInputNamePopup() {
    return PlayerPrefsHelper::GetBool(HaveEverSeenInputNamePopupKey);
}
void VardaRushManager::SetHaveEverSeenInputNamePopup(bool value) {
    PlayerPrefsHelper::SetBool(HaveEverSeenInputNamePopupKey, value);
}
int VardaRushManager::RankingTier() {
    return foundation::StoredPreferences().GetInt(RankingTierKey, 0);
}
void VardaRushManager::SetRankingTier(int value) {
    foundation::StoredPreferences().SetInt(RankingTierKey, value);
}
int VardaRushManager::JoinIndex() {
    return foundation::StoredPreferences().GetInt(JoinIndexKey, 0);
}
void VardaRushManager::SetJoinIndex(int value) {
    foundation::StoredPreferences().SetInt(JoinIndexKey, value);
}

// ---- VardaRushGainHandler

void VardaRushGainHandler::IconAnimation() {
    ui::SimpleSound::Instance().Play("coin_get", false, 0.02f, 1, 1);
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    if (animator) animator->Play("get");
    if (gainEffect) gainEffect->Play();
}

host::Task<> VardaRushGainHandler::GainWithAnimation() {
    host::Ref<host::Component> self(this);
    co_await GainAnimation();
    IconAnimation();
    VardaRushManager& rush = VardaRushManager::Instance();
    if (rank) {
        rank->SetText(fmt::to_string(rush.CurrRank));
        if (rush.CurrRank < rush.PrevRank) {
            host::Node& node = rank->GetNode();
            node.SetLocalScale(glm::vec3(2));
            host::Tween::Scale(node, 1.0f, 0.2).Target(node);
        }
    }
    if (gainHandler) gainHandler->OnComplete();
}

}  // namespace game
