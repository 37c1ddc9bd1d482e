/*
 * Moves the player through the episodes as a chain of small stored integers. AddMagicPowerInGame
 * gathers a sum, CollectMagicPowerInGame moves it to the wallet, PayCurrentTask spends it and
 * steps the task index, AdvanceToNextEpisode steps the episode index, and ResetEpisode then
 * readies the new episode. Setters save at once through StoreInt, so methods that change several
 * values open a StoredWriteBatch first. The episode index runs from 0 up to EpisodeCount(), and
 * that last value means every episode is finished.
 */
#include "game/episodes/episode_manager.h"

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/renovation_tutorials.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "host/render/sprite.h"
#include "ui/popup/base_popup.h"

namespace game::episode {

namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

int RowCount() {
    return static_cast<int>(Data::Episodes().size());
}

// A row outside the catalogue counts as having no tasks.
int TaskCount(int row) {
    const auto& rows = Data::Episodes();
    if (row < 0 || row >= RowCount()) return 0;
    return static_cast<int>(rows[static_cast<std::size_t>(row)].tasks.size());
}

void StoreInt(const char* key, int value) {
    Prefs().SetInt(key, value);
    SaveStoredPreferences();
}

// The loaded scene's atlas, one per app.
struct EpisodeAtlasSlot {
    // Not owned: keeping the pointer here does not keep the atlas alive, so whoever set it must
    // replace or clear it before the atlas goes.
    host::render::SpriteAtlas* raw = nullptr;
};

EpisodeAtlasSlot& AtlasSlot() {
    return host::App::Get().Service<EpisodeAtlasSlot>();
}

}  // namespace

// The step past a paid-up episode comes before the comparison with the last shown one, so that an
// episode reached here is also reset here, which sets its task index back to 0. SetRewardInfo runs
// in either case, because the reward table is not stored and starts empty.
EpisodeManager::EpisodeManager() {
    // An episode whose last task was paid before the app went is finished now.
    if (CurrentEpisodeIndex() < EpisodeCount() && CurrentTaskIndex() >= TaskCount(CurrentEpisodeIndex())) {
        const StoredWriteBatch batch;
        SetCurrentEpisodeIndexValue(CurrentEpisodeIndex() + 1);
        SetDidShowCurrentStory(false);
    }
    if (LastShownEpisodeIndex() < CurrentEpisodeIndex()) ResetEpisode();
    SetRewardInfo();
}

EpisodeManager& EpisodeManager::Instance() {
    return host::App::Get().Service<EpisodeManager>();
}

int EpisodeManager::EpisodeCount() {
    return RowCount() - 1;
}

host::render::SpriteAtlas* EpisodeManager::CurrentEpisodeAtlas() {
    return AtlasSlot().raw;
}

void EpisodeManager::SetCurrentEpisodeAtlas(host::render::SpriteAtlas* atlas) {
    AtlasSlot().raw = atlas;
}

// ---- stored progress

int EpisodeManager::CurrentEpisodeIndex() const {
    return Prefs().GetInt(kCurrentEpisodeIndexKey, 0);
}

// Capped at the top only: with 9 rows, 12 is stored as 8, the placeholder row. Stepping on from
// the last episode therefore cannot leave the catalogue.
void EpisodeManager::SetCurrentEpisodeIndexValue(int value) {
    StoreInt(kCurrentEpisodeIndexKey, std::min(value, RowCount() - 1));
}

int EpisodeManager::CurrentTaskIndex() const {
    return Prefs().GetInt(kCurrentTaskIndexKey, 0);
}

void EpisodeManager::SetCurrentTaskIndexValue(int value) {
    StoreInt(kCurrentTaskIndexKey, value);
}

// -1 stands for "never stored". The first read writes the current index, so a player without this
// key is not taken to have just reached a new episode.
int EpisodeManager::LastShownEpisodeIndex() {
    const int stored = Prefs().GetInt(kLastShownEpisodeIndexKey, -1);
    if (stored != -1) return stored;
    const int current = CurrentEpisodeIndex();
    SetLastShownEpisodeIndex(current);
    return current;
}

void EpisodeManager::SetLastShownEpisodeIndex(int value) {
    StoreInt(kLastShownEpisodeIndexKey, std::min(value, RowCount() - 1));
}

int EpisodeManager::LastUnlockedEpisodeIndex() const {
    return Prefs().GetInt(kLastUnlockedEpisodeIndexKey, 0);
}

void EpisodeManager::SetLastUnlockedEpisodeIndex(int value) {
    StoreInt(kLastUnlockedEpisodeIndexKey, value);
}

int EpisodeManager::LastShownRewardProgress() const {
    return Prefs().GetInt(kLastShownRewardProgressKey, 0);
}

void EpisodeManager::SetLastShownRewardProgress(int value) {
    StoreInt(kLastShownRewardProgressKey, value);
}

int EpisodeManager::LastShownCompleteOnEpisodeItem() const {
    return Prefs().GetInt(kLastShownCompleteOnEpisodeItemKey, -1);
}

void EpisodeManager::SetLastShownCompleteOnEpisodeItem(int value) {
    StoreInt(kLastShownCompleteOnEpisodeItemKey, value);
}

int EpisodeManager::CurrentMagicPowerInGame() const {
    return Prefs().GetInt(kMagicPowerInGameKey, 0);
}

void EpisodeManager::SetCurrentMagicPowerInGame(int value) {
    StoreInt(kMagicPowerInGameKey, value);
}

bool EpisodeManager::DidShowCurrentStory() const {
    return Prefs().GetInt(kDidShowStoryKey, 0) == 1;
}

void EpisodeManager::SetDidShowCurrentStory(bool value) {
    StoreInt(kDidShowStoryKey, value ? 1 : 0);
}

bool EpisodeManager::HasUnlockEpisode() const {
    return Prefs().GetInt(kHasUnlockEpisodeKey, 0) == 1;
}

void EpisodeManager::SetHasUnlockEpisode(bool value) {
    StoreInt(kHasUnlockEpisodeKey, value ? 1 : 0);
}

// ---- magic power

int EpisodeManager::MagicPowerCount() const {
    return Wallet::IsValid() ? Wallet::GetItemCount(std::string(item::kMagicPower)) : 0;
}

void EpisodeManager::GainMagicPower(int count) {
    if (!Wallet::IsValid()) return;
    Wallet::Gain(std::string(item::kMagicPower), count);
    Wallet::Save();
}

void EpisodeManager::UseMagicPower(int count) {
    if (!Wallet::IsValid()) return;
    Wallet::Use(std::string(item::kMagicPower), count);
    Wallet::Save();
}

// The check comes before the sum is raised, and a count that passes it is added whole, even if it
// is more than the remaining tasks need.
void EpisodeManager::AddMagicPowerInGame(int count) {
    if (GainableMagicPower()) SetCurrentMagicPowerInGame(CurrentMagicPowerInGame() + count);
}

void EpisodeManager::ResetMagicPowerInGame() {
    SetCurrentMagicPowerInGame(0);
}

// The gathered sum is read for the wallet before the reset clears it; swapping the two calls would
// add 0.
void EpisodeManager::CollectMagicPowerInGame() {
    const StoredWriteBatch batch;
    GainMagicPower(CurrentMagicPowerInGame());
    ResetMagicPowerInGame();
}

// Checks everything before the first write. With a price of 3 and a balance of 5 at task 1, the
// wallet drops to 2 and the index becomes 2. Paying the last task leaves the index equal to the
// number of tasks; the episode itself moves on only through AdvanceToNextEpisode or the
// constructor.
bool EpisodeManager::PayCurrentTask() {
    const int index = CurrentTaskIndex();
    const auto& tasks = CurrentEpisodeData().tasks;
    if (index < 0 || index >= static_cast<int>(tasks.size())) return false;
    const int amount = tasks[static_cast<std::size_t>(index)].amount;
    if (MagicPowerCount() < amount) return false;
    const StoredWriteBatch batch;
    UseMagicPower(amount);
    SetCurrentTaskIndexValue(index + 1);
    SetDidShowCurrentStory(false);
    return true;
}

// ---- questions

bool EpisodeManager::GainableMagicPower() const {
    // In the first episode gathering opens one level before the renovation button: a highest
    // cleared index of 39 passes here, while IsAvailableLevel needs 40. On this path the wallet's
    // balance is not looked at.
    if (CurrentEpisodeIndex() == 0) {
        if (PlayerInfo::HighestClearedLevelIndex() > UNLOCK_LEVEL - 2) return true;
    }
    if (!NeedShowRenovationButton()) return false;
    long long remaining = 0;
    const auto& rows = Data::Episodes();
    // Adds the unpaid tasks of the current episode and all tasks of the later ones. At episode 2,
    // task 3, that is tasks 3 onwards of episode 2 and then episodes 3 to 7 from their task 0. A
    // balance equal to the sum already counts as enough.
    for (int e = std::max(CurrentEpisodeIndex(), 0); e < EpisodeCount(); ++e) {
        const auto& tasks = rows[static_cast<std::size_t>(e)].tasks;
        const int from = e == CurrentEpisodeIndex() ? std::max(CurrentTaskIndex(), 0) : 0;
        for (int t = from; t < static_cast<int>(tasks.size()); ++t)
            remaining += tasks[static_cast<std::size_t>(t)].amount;
    }
    return MagicPowerCount() < remaining;
}

bool EpisodeManager::IsAvailableLevel() const {
    return CurrentEpisodeIndex() >= 1 || PlayerInfo::HighestClearedLevelIndex() > UNLOCK_LEVEL - 1;
}

bool EpisodeManager::NeedShowRenovationButton() const {
    return IsAvailableLevel() && CurrentEpisodeIndex() < RowCount() - 1;
}

// The seen flag silences the popup until ResetEpisode clears it for a newly reached episode. The
// first episode waits for its level; later ones are compared with the last unlocked index.
bool EpisodeManager::NeedShowUnlockPopup() const {
    if (ui::BasePopupHandler::HaveEverSeen(kUnlockPopup)) return false;
    if (CurrentEpisodeIndex() == EpisodeCount()) return false;
    if (IsAvailableLevel() && CurrentEpisodeIndex() == 0) return true;
    return CurrentEpisodeIndex() > LastUnlockedEpisodeIndex();
}

bool EpisodeManager::CanRenovation() const {
    // Needed because CurrentEpisodeData falls back to the last playable row, whose tasks would
    // otherwise be offered again after the last episode.
    if (CurrentEpisodeIndex() >= EpisodeCount()) return false;
    const auto& tasks = CurrentEpisodeData().tasks;
    const int index = CurrentTaskIndex();
    if (index < 0 || index >= static_cast<int>(tasks.size())) return false;
    return MagicPowerCount() >= tasks[static_cast<std::size_t>(index)].amount;
}

// Counts the reward tasks before the current index, so the task still to pay is left out: with
// rewards on tasks 1 and 3, index 3 gives 1 and index 4 gives 2. The end is held to the list's
// size for an index past the last task.
int EpisodeManager::GetCurrentRewardProgress() const {
    const int index = CurrentTaskIndex();
    if (index < 1) return 0;
    const auto& tasks = CurrentEpisodeData().tasks;
    const auto end =
        tasks.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(tasks.size()));
    return static_cast<int>(std::count_if(tasks.begin(), end, [](const Task& t) { return t.hasReward; }));
}

// Index 8, every episode finished, yields row 7. The catalogue must hold at least one playable
// row, or the clamp has no valid range.
const Episode& EpisodeManager::CurrentEpisodeData() const {
    const int row = std::clamp(CurrentEpisodeIndex(), 0, EpisodeCount() - 1);
    return Data::Episodes()[static_cast<std::size_t>(row)];
}

void EpisodeManager::SetCurrentEpisodeIndex(int episodeIndex) {
    const StoredWriteBatch batch;
    SetCurrentEpisodeIndexValue(episodeIndex);
    SetDidShowCurrentStory(false);
}

void EpisodeManager::SetCurrentTaskIndex(int taskIndex) {
    const StoredWriteBatch batch;
    SetCurrentTaskIndexValue(taskIndex);
    SetDidShowCurrentStory(false);
}

// LastShownEpisodeIndex stays behind on purpose of the comparison in the constructor: the gap
// marks the episode as new until ResetEpisode closes it.
void EpisodeManager::AdvanceToNextEpisode() {
    const StoredWriteBatch batch;
    SetCurrentEpisodeIndex(CurrentEpisodeIndex() + 1);
    SetCurrentTaskIndexValue(0);
}

// Sets the task index to 0, so it may run only before a task of the new episode is paid. The
// reward table is rebuilt because it depends on the episode index.
void EpisodeManager::ResetEpisode() {
    const StoredWriteBatch batch;
    SetLastShownEpisodeIndex(CurrentEpisodeIndex());
    SetLastShownRewardProgress(0);
    SetCurrentTaskIndexValue(0);
    SetRewardInfo();
    SetHasUnlockEpisode(true);
    ui::BasePopupHandler::SetHaveEverSeen(kUnlockPopup, false);
}

// The keys 1 to 3 are the reward steps that GetCurrentRewardProgress counts. Step 1 gives coins in
// episodes 0 and 1 and the rocket from episode 2 on.
void EpisodeManager::SetRewardInfo() {
    std::map<int, RewardList> infos;
    infos[1] = {RewardInfo::InfiniteHeart(15),
                CurrentEpisodeIndex() >= 2 ? RewardInfo::InfiniteRocket(15) : RewardInfo::Coin(50)};
    infos[2] = {RewardInfo::InfiniteHeart(30), RewardInfo::InfiniteRocket(15), RewardInfo::InfiniteBomb(15)};
    infos[3] = {RewardInfo::Coin(250), RewardInfo::InfiniteHeart(60), RewardInfo::Rocket(1),
                RewardInfo::Bomb(1), RewardInfo::SpellBook(1)};
    rewardInfos_ = std::move(infos);
}

void EpisodeManager::SaveData(UserGlobalData* data) const {
    foundation::Debugger::Assert(data != nullptr, "Episode :: EpisodeManager :: SaveData : data is null");
    if (!data) return;
    data->currEpisodeIdx = CurrentEpisodeIndex();
    data->currTaskIdx = CurrentTaskIndex();
}

void EpisodeManager::LoadData(const UserGlobalData* data) {
    foundation::Debugger::Assert(data != nullptr, "Episode :: EpisodeManager :: LoadData : data is null");
    if (!data) return;
    // The index is read back below instead of reusing the document's value, since storing may have
    // capped it. IsAvailableLevel also reads the stored index, so it has to come after the
    // restore.
    const StoredWriteBatch batch;
    SetCurrentEpisodeIndexValue(data->currEpisodeIdx);
    SetCurrentTaskIndexValue(data->currTaskIdx);
    // The restored episode counts as shown on this device too, so the next start or page entry
    // does not take it for a newly reached one and set its paid tasks back to the first.
    SetLastShownEpisodeIndex(CurrentEpisodeIndex());
    MarkRenovationTutorialsSeen(IsAvailableLevel());
}

}  // namespace game::episode
