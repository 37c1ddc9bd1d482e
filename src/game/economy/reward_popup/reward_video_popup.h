#pragma once
// Free videos of the main page, "RewardVideoPopup": three rewarded videos a day, each paying 8
// coins and a ready booster (a rocket, then a bomb, then a spell book). A gauge and three marks
// show how many were watched today, a timer the time to midnight. The side bar's
// `RewardVideoButton` offers it to players who have not paid, from the sixth cleared level on,
// while videos are left today.

#include <string>

#include "game/economy/reward/reward_info.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}

namespace game {

class Gauge;

class RewardVideoPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RewardVideoPopup";
    static constexpr const char* kAdZone = "MainCoinPopup";
    static constexpr int RewardCoin = 8;
    static constexpr int DailyVideos = 3;
    static constexpr const char* TodayWatchCountKey = "REWARD_VIDEO_POPUP_TODAY_WATCH_COUNT_KEY";

    host::Handle<host::Node> videoButton;
    host::Handle<host::text::Label> videoButtonText;
    host::Handle<Gauge> gauge;
    host::Handle<host::Node> days;  // one child a video, each with its "Amount" and "Received" mark
    host::Handle<host::text::Label> timerText;

    // The booster of the day's first, second and third video.
    static std::shared_ptr<RewardInfo> BoosterOf(int watchedToday);
    static int GetTodayWatchCount();
    static bool CanWatchVideo();
    // Raised with today's count after each video's reward popup closes.
    static host::Signal<int>& OnWatchRewardVideo();

    const RewardList& CurrentReward() const noexcept { return currentReward_; }

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickWatch();
    void OnClickQuit();

  protected:
    void Update() override;

  private:
    void Redraw();
    void UpdateTimerText();
    void DrawMarks(int watched);
    host::Task<> PayVideo();

    RewardList currentReward_;
    int todayWatchCount_ = 0;
    double nextTick_ = 0;
};

class RewardVideoButton : public SideBarIcon {
  public:
    bool CanShow() const override;
    void OnClickRewardVideo();
};

}  // namespace game
