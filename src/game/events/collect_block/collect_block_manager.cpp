/*
 * Keeps the week's colour and progress in stored preferences and works out the rest from them. The
 * current step and the banner's figures come from comparing one progress total with the running
 * goals, which the constructor computes once. Cleared pieces enter through CheckAchieveQuest,
 * which filters and weights them before they join the level's count; the banner later adds that
 * count to the progress. ResetEvent chooses the colour, and SaveData and LoadData carry the state
 * to and from the player's global data.
 */
#include "game/events/collect_block/collect_block_manager.h"

#include <algorithm>
#include <random>

#include "custom/rules/config/colors.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/reward_tables.h"
#include "game/play/page/current_game_data.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"

namespace game {

namespace {

using custom::CustomColorIndex;

}  // namespace

CollectBlockManager::CollectBlockManager()
    : CollectEventController(kName),
      targetColors_{CustomColorIndex::RED, CustomColorIndex::BLUE, CustomColorIndex::YELLOW,
                    CustomColorIndex::GREEN} {
    using R = RewardInfo;
    // Goals are per step, in track order. The number of entries must equal kStepCount, by which
    // the banner recognises the last step. As only the total progress is stored, changing a goal
    // or the order moves players already on the track to another place.
    rewardTable_ = {
        {50, {R::InfiniteHeart(15)}},
        {80, {R::Bomb(1)}},
        {100, {R::InfiniteRocket(30)}},
        {200, {R::Coin(500)}},
        {400, {R::DoubleScore(15)}},
        {300, {R::FireBall(3)}},
        {600, {R::InfiniteHeart(30)}},
        {1000, {R::Coin(500)}},
        {800, {R::InfiniteBomb(30)}},
        {1200, {R::DoubleScore(30)}},
        {600, {R::Tornado(3)}},
        {1000, {R::InfiniteSpellBook(30)}},
        {800, {R::IceArrow(3)}},
        {1600, {R::Coin(500)}},
        {2000, {R::DoubleScore(30)}},
        {3600, {R::Thunderbolt(3)}},
        {2400, {R::InfiniteHeart(60)}},
        {4000, {R::Coin(1000)}},
        {6000, {R::InfiniteSpellBook(30)}},
        {4800, {R::DoubleScore(30)}},
        {8000, {R::InfiniteRocket(60)}},
        {10000, {R::Coin(3000)}},
        {6000, {R::InfiniteBomb(60)}},
        {12000, R::AllBoosters(2)},
        {20000, {R::Coin(10000)}},
    };
    // Has to follow the table: until it runs, the entries have index 0 and a running goal of 0,
    // and step lookup would fail.
    InitRewardTable();
}

CollectBlockManager& CollectBlockManager::Instance() {
    return host::App::Get().Service<CollectBlockManager>();
}

void CollectBlockManager::InitRewardTable() {
    int sum = 0;
    for (std::size_t i = 0; i < rewardTable_.size(); ++i) {
        // The running goals begin 50, 130, 230 and end at 87530.
        sum += rewardTable_[i].Goal;
        rewardTable_[i].Init(static_cast<int>(i), sum);
    }
}

bool CollectBlockManager::IsAvailableDay() const {
    const int day = CurrentTime().DayOfWeek();
    // Tuesday is 2 and Friday 5; the 6 in CalculateEventEndTime is Saturday.
    return day >= 2 && day <= 5;
}

int CollectBlockManager::CurrentProgress() const {
    return foundation::StoredPreferences().GetInt(ProgressKey(), 0);
}

void CollectBlockManager::SetCurrentProgress(int value) {
    PlayerPrefsHelper::SetInt(ProgressKey(), value);
}

int CollectBlockManager::WeekColorIndex(int weekOfYear) {
    // mt19937's outputs are fixed by the standard, so every device draws the same order.
    std::mt19937 random(static_cast<std::uint32_t>(weekOfYear));
    const std::array<kestrova::ColorIndex, 4> colors{CustomColorIndex::RED, CustomColorIndex::BLUE,
                                                     CustomColorIndex::YELLOW, CustomColorIndex::GREEN};
    std::array<std::pair<std::uint32_t, int>, 4> order{};
    // Gives each colour one draw, in this list's order, and the smallest draw wins. Reordering the
    // list would change the weeks' colours. Equal draws keep the list's order, thanks to the
    // stable sort. The result is the colour's value, not its place in the list.
    for (std::size_t i = 0; i < colors.size(); ++i)
        order[i] = {random(), colors[i].Value()};
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return order.front().second;
}

void CollectBlockManager::ResetEvent() {
    {
        // The batch spans the flag, the colour and the base's own writes.
        const StoredWriteBatch batch;
        // A reset from Saturday to Monday leaves the stored colour and the popup flag as they are.
        if (IsAvailableDay()) {
            SetDidShowOpenPopup(false);
            SetTargetColorIndex(WeekColorIndex(GetWeekOfYear(CurrentTime())));
        }
        CollectEventController::ResetEvent();
    }
}

void CollectBlockManager::SaveData(UserGlobalData& data) const {
    data.collectBlockCurrentProgress = CurrentProgress();
    data.collectBlockCurrentColorIndex = TargetColorIndex();
    data.collectBlockDidReceivedCurrentReward = DidReceivedCurrentReward();
    // With no timer the field isn't written. LoadData reads 0 there as no end time and leaves the
    // timer alone.
    if (const foundation::CountdownTimer* timer = GetUserEventTimer())
        data.collectBlockDestTime = foundation::ToTimestamp(timer->DestTime());
}

void CollectBlockManager::LoadData(const UserGlobalData& data) {
    const StoredWriteBatch batch;
    SetCurrentProgress(data.collectBlockCurrentProgress);
    SetTargetColorIndex(data.collectBlockCurrentColorIndex);
    SetDidReceivedCurrentReward(data.collectBlockDidReceivedCurrentReward);
    if (data.collectBlockDestTime != 0) SetUserEventTimer(foundation::ToDateTime(data.collectBlockDestTime));
}

const CollectBlockRewardInfo& CollectBlockManager::GetCurrentRewardInfo() const {
    const int progress = CurrentProgress();
    for (const CollectBlockRewardInfo& step : rewardTable_) {
        // Strictly greater, so a goal reached exactly moves on: progress 50 gives step 1, in line
        // with GetAchieveds, which counts 50 as reached.
        if (step.AccumulatedGoal > progress) return step;
    }
    // From 87530 on no step is left, and the last one stands in, so callers always get a valid
    // step.
    return rewardTable_.back();
}

int CollectBlockManager::GetBeforeGoalCount() const {
    const int index = CurrentRewardIndex();
    return index == 0 ? 0 : rewardTable_[static_cast<std::size_t>(index - 1)].AccumulatedGoal;
}

int CollectBlockManager::GetDisplayProgress() const {
    // Progress 140 lies in the step that ends at 230 and gives 140 - 130 = 10. Past the end, 90000
    // is capped to 87530, which gives the last step's full 20000.
    return std::min(GetCurrentRewardInfo().AccumulatedGoal, CurrentProgress()) - GetBeforeGoalCount();
}

bool CollectBlockManager::CanShow() {
    const Status status = GetCurrentStatus();
    return status == Status::NORMAL || status == Status::CLAIM || status == Status::FINISHED ||
           status == Status::CLAIM_PAST;
}

bool CollectBlockManager::DidShowOpenPopup() const {
    return PlayerPrefsHelper::GetBool(DidShowOpenPopupKey);
}

void CollectBlockManager::SetDidShowOpenPopup(bool value) {
    PlayerPrefsHelper::SetBool(DidShowOpenPopupKey, value);
}

int CollectBlockManager::TargetColorIndex() const {
    return foundation::StoredPreferences().GetInt(ColorIndexKey, 0);
}

void CollectBlockManager::SetTargetColorIndex(int value) {
    PlayerPrefsHelper::SetInt(ColorIndexKey, value);
}

std::string CollectBlockManager::CurrentReadyBoosterReward() const {
    return foundation::StoredPreferences().GetString(ReadyBoosterRewardKey, "rocket");
}

void CollectBlockManager::SetCurrentReadyBoosterReward(const std::string& value) {
    foundation::StoredPreferences().SetString(ReadyBoosterRewardKey, value);
    // The string is set on the preferences directly, so the save is asked for here; the integer
    // and flag setters go through PlayerPrefsHelper.
    SaveStoredPreferences();
}

std::string CollectBlockManager::TargetColor() const {
    // The cases are colour values as WeekColorIndex returns them, which is not the order of
    // targetColors_. GetCurrentTargetSprite uses the same numbers and must stay in step.
    switch (TargetColorIndex()) {
        case 0:
            return "red";
        case 1:
            return "yellow";
        case 2:
            return "green";
        case 3:
            return "blue";
        default:
            return "none";
    }
}

// Pieces of another colour, or cleared while the event doesn't collect, are dropped. Four matching
// pieces count as 12 on a hard level and 20 on a very hard one.
void CollectBlockManager::CheckAchieveQuest(kestrova::ColorIndex colorIndex, int howMany) {
    if (!CanCollect()) return;
    if (TargetColorIndex() != colorIndex.Value()) return;
    switch (CurrentGameData::Get().difficulty) {
        case ui::Difficulty::VERY_HARD:
            howMany *= 5;
            break;
        case ui::Difficulty::HARD:
            howMany *= 3;
            break;
        default:
            break;
    }
    AddProgressInLevel(howMany);
}

std::string CollectBlockManager::GetCurrentTargetSprite(bool complete) const {
    std::string name;
    switch (TargetColorIndex()) {
        case 3:
            name = "icon_daily_blue";
            break;
        case 1:
            name = "icon_daily_yellow";
            break;
        case 2:
            name = "icon_daily_green";
            break;
        // Unlike TargetColor, an unknown value falls back to red, so there is still an icon to
        // show.
        default:
            name = "icon_daily_red";
            break;
    }
    if (complete) name += "02";
    return name;
}

host::DateTime CollectBlockManager::CalculateEventEndTime() const {
    return foundation::TimeHelper::GetNextDateTo(6, true);
}

// A member of the base controller, defined here where the concrete manager is known. It resets
// this one event, so another collect event would have to be added here.
void CollectEventController::ResetAllProgressInLevel() {
    CollectBlockManager::Instance().ResetProgressInLevel();
}

}  // namespace game
