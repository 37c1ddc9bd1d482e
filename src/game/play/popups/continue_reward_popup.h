#pragma once
// The popups that follow the continue popup and put the continue on the board.
//
// - ContinueWatchADRewardPopup shows the continue's reward flying onto the moves counter, then
//   queues the continue's start pieces on the initializer, adds the moves on the controller and
//   closes itself. It serves a coin continue (opened with the bought ContinueInfo) and a video
//   continue (opened with the number of videos watched). It is a show the player waits
//   through: the back key and the curtain leave it alone, so a continue that was paid for is
//   always applied, and at its end only this popup closes.
// - ContinueWatchADPopup is the three-step video continue after the continue popup's video: each
//   further video watched to its end raises the reward; the player may stop after any step.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}

namespace game {

struct ContinueInfo;
class AddMovesBadgeHandler;

class ContinueWatchADRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ContinueWatchADRewardPopup";

    enum class RewardType { Move = 0, Rocket = 1 };
    struct RewardInfo {
        RewardType type;
        int count;
    };
    // The reward of each video step, in order; after n videos the first n add up.
    static const std::vector<RewardInfo>& RewardInfos();

    // Shows the reward of the bought coin offer (or of `videos` videos) and applies it; finishes
    // when the popup has closed.
    static host::Task<ui::HandlerParam> ShowCoinContinue(ContinueInfo info);
    static host::Task<ui::HandlerParam> ShowVideoContinue(int videos);

    host::Handle<host::Node> item0, item1, item2;  // the two move icons and the line-piece icon
    host::Handle<host::Node> mergedItem;
    host::Handle<AddMovesBadgeHandler> continueAddMovesBadge;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnEscape() override {}
    void OnClickCurtain() override {}

    // What a continue of `videos` videos gives: moves, and line pieces placed.
    struct Granted {
        int moves = 0;
        int linePieces = 0;
    };
    static Granted VideoReward(int videos);

  private:
    host::Task<> Run(ui::HandlerParam param);
    void Init();
    host::Task<> CoinContinueAnimation();
    host::Task<> AdContinueAnimation(int r);
    host::Task<> MoveAnimation(host::Ref<host::Node> icon);
    host::Task<> MergeAnimation(host::Ref<host::Node> a, host::Ref<host::Node> b);
    static void CoinContinueGame(const ContinueInfo& info);
    static void AdContinueGame(int videos);
    std::vector<host::Node*> Items() const;
};

// One step of the video continue.
class ContinueWatchADItem : public host::Component {
  public:
    host::Handle<host::Node> background;
    host::Handle<host::Node> line01;
    host::Handle<host::Node> line02;
    host::Handle<host::animation::AnimatorComponent> animator;

    // Draws step `index` for `current` videos watched.
    host::Task<> SetupAsync(int index, int current);
};

class ContinueWatchADPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ContinueWatchADPopup";
    static constexpr int ITEM_COUNT = 3;

    std::vector<host::Handle<ContinueWatchADItem>> items;

    std::string ClassName() const override { return kName; }
    int CurrentIndex() const noexcept { return currentIndex_; }
    std::string GetWhere() const;

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    // The back key gives what the close button gives: the videos watched so far.
    ui::HandlerParam DefaultCloseParam() const override { return currentIndex_; }
    void OnClickWatchAd();
    void OnClickClose() override;

  private:
    host::Task<> RedrawAsync();
    int currentIndex_ = 1;
};

}  // namespace game
