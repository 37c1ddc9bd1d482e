#pragma once
// Small services of the reward features: a table of rewards drawn by integer weights, the one way
// the game shows a rewarded video, and the week number that weekly features tell weeks apart by.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "platform/promotion/ad_formats.h"

namespace game {

class RewardAndProbInfo : public RewardInfo {
  public:
    RewardAndProbInfo(RewardType type, std::string itemId, int count, int probability)
        : RewardInfo(type, std::move(itemId), count), probability(probability) {}

    int probability;  // a relative weight, not a percentage
};

class RewardProbTable {
  public:
    explicit RewardProbTable(std::vector<std::shared_ptr<RewardAndProbInfo>> rewards)
        : rewards(std::move(rewards)) {}

    std::vector<std::shared_ptr<RewardAndProbInfo>> rewards;

    // One entry by weight on the shared random (the entry itself, not a copy); null when every
    // weight is 0.
    std::shared_ptr<RewardAndProbInfo> Pick() const;
    // The entry that a draw `r` in 0 .. total weight - 1 falls on.
    std::shared_ptr<RewardAndProbInfo> EntryAt(int r) const;
    int TotalWeight() const;
};

// The rewarded video of the ad module, whose Result every video offer answers with.
using Video = platform::promotion::Video;

// What rewarded videos need of the ad module. Empty is ads switched off: no video is possible.
struct RewardVideoHooks {
    std::function<bool()> isPossibleToShowVideo;
    // Shows a rewarded video for the zone and calls back once it has closed.
    std::function<void(const std::string& zone, std::function<void(Video::Result)> closed)> showRewardedVideo;

    static RewardVideoHooks& Instance();
};

struct RewardVideoAds {
    static bool IsAvailableRewardVideoAd();
    // Every path calls back once: with the ad's result, or NOT_POSSIBLE_TO_SHOW at once when no
    // video can be shown. The screen is locked while the ad is up.
    static void ShowVideoAd(const std::string& zone, std::function<void(Video::Result)> callback = {});
    // After every completed view.
    static host::Signal<>& OnSuccessAdRewardWatching();
    // What a video offer says when its video did not complete: nothing for a video the player
    // closed, a toast for one that did not load in time, else "NoAdsPopup" while online and
    // "NoConnectionPopup" without a network. The offer stays where it is.
    static void ShowFailure(Video::Result result);
};

// The week of the year, weeks starting on Monday and week 1 the one that holds 1 January.
int GetWeekOfYear(host::DateTime time);

}  // namespace game
