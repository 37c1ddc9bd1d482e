#pragma once
// The renovation page ("RenovationPage"): the current episode's scene full screen, the marker of
// the next task, the progress bar with its reward chests, and a back button. Every entry and
// every paid task runs one ordered redraw: the pending story, the bars sliding in, the progress
// bar, the chest of a newly reached reward step, the next task's marker; once the last task is
// paid the episode is finished there and the page goes back to the main page.
//
// A finished episode moves the player on before any completion popup shows (the next episode and
// its first task in one write), and a reward step is granted and booked in one write, so a kill
// at any popup neither skips an episode, loses a task nor pays anything twice.

#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/page/page_manager.h"

namespace host::text {
class Label;
}

namespace game {
class Gauge;
class RewardPreviewer;
}  // namespace game

namespace game::episode {

class RenovationHandler;

// The bar above an episode scene: the magic power balance, the progress gauge and the three
// reward chests standing on it where their tasks are.
class RenovationStatusHandler : public host::Component {
  public:
    static constexpr float kGaugeSeconds = 0.5f;

    host::Handle<Gauge> gauge;
    host::Handle<host::text::Label> magicPowerCount;
    // Its width is the gauge's length; its first three children are the chests, each with its
    // picture as first child and its reward preview below.
    host::Handle<host::Node> chestRoot;
    std::vector<host::Handle<host::Node>> chests;
    std::vector<host::Handle<RewardPreviewer>> rewardPreviewers;

    // The gauge one task back when a task was just paid, else where progress stands.
    void Setup(bool isTaskAnimation);
    void SetupChestPosition();
    void SetupRewardPreviwer();
    // Moves the gauge on and punches the chest of a step just reached.
    host::Task<> UpdateProgress();
    void OnClickChest(int index);

  private:
    void Collect();
    bool collected_ = false;
};

// The steps shared by the renovation page and the jigsaw popup.
struct EpisodeSteps {
    // Counts a running redraw while it lives, on every way out.
    class Running {
      public:
        explicit Running(int& count) : count_(count) { ++count_; }
        ~Running() { --count_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        int& count_;
    };
    // The gauge moves on, and a reached chest is punched, under the screen lock.
    static host::Task<> UpdateProgress(host::Handle<RenovationStatusHandler> status);
    // Opens the chest of a newly reached reward step, then grants it and books it in one write.
    static host::Task<> GainReward(std::string where);
    // The completion picture, the ribbon and the flash.
    static host::Task<> ShowCompletion();
    static host::Task<> WaitForPopups();
    // The reward source text of the renovation page.
    static std::string RenovationRewardSource();
};

class RenovationPage : public ui::PageHandler {
  public:
    static constexpr const char* kName = "RenovationPage";
    static constexpr const char* kPrefab = "episodes/renovation_page";
    static constexpr const char* kCompletePopup = "EpisodeCompletePopup";
    static constexpr const char* kPicturePopup = "EpisodeCompletePicturePopup";
    static constexpr float kSlideSeconds = 0.2f;

    host::Handle<host::Node> canvas;
    host::Handle<host::Node> canvasEpisode;
    host::Handle<host::Node> topUI;
    host::Handle<host::Node> backButton;
    host::Handle<RenovationStatusHandler> status;
    host::Handle<RenovationHandler> renovationHandler;

    // The page while it is the current page, else null.
    static RenovationPage* Current();

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    void OnEscape() override;

    host::Task<> Redraw(bool isTaskAnimation);
    // The redraw as the page's own routine.
    void StartRedraw(bool isTaskAnimation);
    bool CanEscape() const noexcept { return canEscape_; }
    bool IsRedrawing() const noexcept { return redraws_ > 0; }

    void InitUI();
    host::Task<> ShowUIAnimation();
    void OnClickBack();

  protected:
    void OnDisable() override;

  private:
    bool canEscape_ = true;
    // From the moment a change away from the page begins: its redraw still runs through the
    // change, but shows nothing more over the page that comes next.
    bool leaving_ = false;
    int redraws_ = 0;
    std::optional<glm::vec2> topRest_;
};

}  // namespace game::episode
