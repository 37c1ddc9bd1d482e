#pragma once
// The player's place in the episode catalogue: the current episode, the next task to pay, and
// what has already been shown. Everything lives in stored preferences and is read on every
// access; the magic power balance is the wallet item "magicpower". Levels gather magic power
// (`AddMagicPowerInGame`) while some task is still left to pay for; the main page's episode
// button moves it into the wallet, and task markers pay tasks from there.
//
// An app service: `EpisodeManager::Instance()` creates it on first use, and creation finishes an
// episode whose last task was paid but not yet advanced past, and prepares a newly reached one.

#include <map>
#include <string>

#include "game/economy/reward/reward_info.h"
#include "game/episodes/episode_data.h"
#include "host/core/handle.h"
#include "host/core/signal.h"

namespace host::render {
class SpriteAtlas;
}

namespace game {
struct UserGlobalData;
}

namespace game::episode {

class EpisodeManager {
  public:
    static constexpr int UNLOCK_LEVEL = 40;
    static constexpr const char* kUnlockPopup = "EpisodeUnlockPopup";

    static constexpr const char* kCurrentEpisodeIndexKey = "CURRENT_EPISODE_INDEX";
    static constexpr const char* kCurrentTaskIndexKey = "CURRENT_EPISODE_TASK_INDEX";
    static constexpr const char* kLastShownEpisodeIndexKey = "LAST_SHOWN_EPISODE_INDEX";
    static constexpr const char* kLastUnlockedEpisodeIndexKey = "LAST_UNLOCKED_EPISODE_INDEX";
    static constexpr const char* kLastShownRewardProgressKey = "EPISODE_LAST_SHOWN_PROGRESS";
    static constexpr const char* kLastShownCompleteOnEpisodeItemKey = "LAST_SHOWN_COMPLETE_ON_EPISODE_ITEM";
    static constexpr const char* kMagicPowerInGameKey = "EPISODE_CURRENT_MAGIC_POWER_IN_GAME";
    static constexpr const char* kDidShowStoryKey = "DID_SHOW_EPISODE_STORY";
    static constexpr const char* kHasUnlockEpisodeKey = "HAS_UNLOCK_EPISODE";

    EpisodeManager();

    static EpisodeManager& Instance();
    // Playable episodes: the catalogue without its placeholder row (8).
    static int EpisodeCount();
    // The atlas of the episode scene loaded last, or none.
    static host::render::SpriteAtlas* CurrentEpisodeAtlas();
    static void SetCurrentEpisodeAtlas(host::render::SpriteAtlas* atlas);

    // ---- stored progress
    int CurrentEpisodeIndex() const;
    void SetCurrentEpisodeIndexValue(int value);  // at most the placeholder row
    int CurrentTaskIndex() const;
    void SetCurrentTaskIndexValue(int value);
    // Stores the current episode the first time it is read.
    int LastShownEpisodeIndex();
    void SetLastShownEpisodeIndex(int value);
    int LastUnlockedEpisodeIndex() const;
    void SetLastUnlockedEpisodeIndex(int value);
    int LastShownRewardProgress() const;
    void SetLastShownRewardProgress(int value);
    int LastShownCompleteOnEpisodeItem() const;
    void SetLastShownCompleteOnEpisodeItem(int value);
    int CurrentMagicPowerInGame() const;
    void SetCurrentMagicPowerInGame(int value);
    bool DidShowCurrentStory() const;
    void SetDidShowCurrentStory(bool value);
    bool HasUnlockEpisode() const;
    void SetHasUnlockEpisode(bool value);

    // ---- magic power
    int MagicPowerCount() const;
    void GainMagicPower(int count);
    void UseMagicPower(int count);
    void AddMagicPowerInGame(int count);
    void ResetMagicPowerInGame();
    // Moves the magic power gathered in levels into the wallet, in one write.
    void CollectMagicPowerInGame();
    // Pays the current task from the wallet and moves on to the next, in one write, so that a
    // killed app keeps both or neither. False, with nothing changed, when the balance is short.
    bool PayCurrentTask();

    // ---- questions
    // The wallet alone does not cover every task still to pay.
    bool GainableMagicPower() const;
    bool IsAvailableLevel() const;
    bool NeedShowRenovationButton() const;
    bool NeedShowUnlockPopup() const;
    bool CanRenovation() const;
    // Reward steps reached in the current episode (0..3).
    int GetCurrentRewardProgress() const;
    const Episode& CurrentEpisodeData() const;

    void SetCurrentEpisodeIndex(int episodeIndex);
    void SetCurrentTaskIndex(int taskIndex);
    // The episode is finished: the next one becomes current with its first task, in one write,
    // before any completion popup shows, so a kill on those popups neither skips an episode nor
    // loses the next one's progress.
    void AdvanceToNextEpisode();
    // Prepares a newly reached episode.
    void ResetEpisode();
    void SetRewardInfo();

    const std::map<int, RewardList>& RewardInfos() const { return rewardInfos_; }
    void SetRewardInfos(std::map<int, RewardList> infos) { rewardInfos_ = std::move(infos); }

    host::Signal<>& OnRedraw() { return onRedraw_; }
    host::Signal<>& OnCompleteEpisode() { return onCompleteEpisode_; }
    void SendRedraw() { onRedraw_.Emit(); }
    void SendCompleteEpisode() { onCompleteEpisode_.Emit(); }

    // The cloud-save document's episode fields.
    void SaveData(UserGlobalData* data) const;
    void LoadData(const UserGlobalData* data);

  private:
    std::map<int, RewardList> rewardInfos_;
    host::Signal<> onRedraw_;
    host::Signal<> onCompleteEpisode_;
};

}  // namespace game::episode
