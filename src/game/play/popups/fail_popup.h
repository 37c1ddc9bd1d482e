#pragma once
// The end of a lost level.
//
// - FailPopup closes a lost level. Opening it books the loss once: a life (when lives are in
//   use), the fail streak and the level's fail counts. Its play button tries the level again;
//   the close button and the back key leave for the main page. It closes with a
//   PlayButtonResult.
// - FailInfoHolder with its pages tells the player what giving up is about to cost, one page per
//   press of the continue popup's quit button, until none is left. Which pages apply is decided
//   once, when the holder is initialised.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/popups/result_popup.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace custom::view {
class GameEndResult;
}

namespace game {

class BoosterHolder;
class MissionsHolder;
class PlayButtonsHolder;

// One page of what a loss costs.
class FailInfoBase : public host::Component {
  public:
    // Whether the page applies now.
    virtual bool HasInfo() = 0;
    // Fills the page just before it shows.
    virtual void SetInfo() {}

  protected:
    // Whether any feature has something at stake on `page`, and each such feature filling it
    // (the level end's stakes, game/seams/level_end.h).
    static bool AnyAtStake(std::string_view page);
    void ShowStakes(std::string_view page);
};

// The life about to be lost; not while lives are unlimited.
class HeartFailInfo : public FailInfoBase {
  public:
    host::Handle<host::Node> heartRoot;
    bool HasInfo() override;
    void SetInfo() override;
};

// What giving up takes from the live events: the week's blocks the level gathered and a running
// win streak, each shown by its feature only while it is at stake.
class QuestFailInfo : public FailInfoBase {
  public:
    static constexpr const char* kPage = "Quest";

    host::Handle<host::render::UiImage> collectBlockImage;
    host::Handle<host::text::Label> collectBlockCount;
    host::Handle<host::render::UiImage> winStreakImage;
    bool HasInfo() override { return AnyAtStake(kPage); }
    void SetInfo() override { ShowStakes(kPage); }
};

// A race place at stake, while a race's feature says one is.
class RaceFailInfo : public FailInfoBase {
  public:
    static constexpr const char* kPage = "Race";

    bool HasInfo() override { return AnyAtStake(kPage); }
    void SetInfo() override { ShowStakes(kPage); }
};

class FailInfoHolder : public host::Component {
  public:
    std::vector<host::Handle<FailInfoBase>> failInfos;  // in the order they are offered
    host::Handle<host::Node> infoBox;
    host::Handle<host::Node> character;

    // Queues the pages that apply now, each hidden, with the box and the character.
    void Initialize();
    bool HasInfo() const { return !failInfoQueue_.empty(); }
    // Shows the next page; callers check HasInfo first.
    void Show();
    std::size_t QueuedCount() const noexcept { return failInfoQueue_.size(); }
    FailInfoBase* Shown() const { return prevFailInfo_.Get(); }

  private:
    host::Task<> ShowFailInfoAsync();
    std::deque<host::Handle<FailInfoBase>> failInfoQueue_;
    host::Handle<FailInfoBase> prevFailInfo_;
};

class FailPopup : public ResultPopup {
  public:
    static constexpr const char* kName = "FailPopup";

    host::Handle<MissionsHolder> missionsHolder;
    host::Handle<PlayButtonsHolder> playButtonsHolder;
    host::Handle<BoosterHolder> boosterHolder;
    host::Handle<host::Node> defaultItem;
    host::Handle<host::Node> popupRoot;
    host::Handle<host::Node> raceBanner;

    // Stops the music, then queues the popup and yields what it closes with: a PlayButtonResult.
    static host::Task<ui::HandlerParam> QueueFailPopup(host::Ref<custom::view::GameEndResult> result);

    std::string ClassName() const override { return kName; }
    int LevelIndex() const noexcept { return levelIndex_; }
    // The curtain answers as the close button does: leave.
    ui::HandlerParam DefaultCloseParam() const override;

    // Shows the lives and coins over the popup, so that the life the loss took is seen going.
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    // The back key leaves as the close button does.
    void OnEscape() override {
        if (CanEscape()) OnClickQuit();
    }
    void OnClickQuit();
    void UpdatePopup(int levelIndex);

  private:
    int levelIndex_ = 0;
};

}  // namespace game
