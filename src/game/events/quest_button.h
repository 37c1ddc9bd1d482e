#pragma once
// The side-bar button of a collect event, and the base of a collect event's main popup.
//
// A QuestButton draws its event's status (gauge and countdown while the quest runs, "OPEN" when
// its reward waits) and hides itself in every other status. Back on the main page after a level,
// the side bar plays its gain: a "+N" icon pops beside the button, squashes, jumps into it, and
// only then is the level's progress committed and the gauge run up from the value it showed.
//
// A CollectEventPopup is a view of its event while it is shown: it draws the event's status with
// the matching buttons, gauge, countdown and title, starts the first quest the very first time it
// is ever opened, and resets a finished quest as it is left.

#include <glm/vec3.hpp>

#include "game/economy/reward_view/event_gain_handler.h"
#include "game/events/event_controller.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "ui/popup/base_popup.h"

namespace host::controls {
class Button;
}
namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace ui {
class TimerHolder;
class TitleHolder;
}  // namespace ui

namespace game {

class GaugeWithText;

class QuestButton : public SideBarIcon, public ICollectEventCollectTarget, public IEventGainHandler {
  public:
    static constexpr const char* kNormalBackground = "btn_mainicon_bg01";
    static constexpr const char* kClaimBackground = "btn_mainicon_bg02";
    static constexpr const char* kClaimText = "OPEN";
    static constexpr float kGaugeSeconds = 0.5f;

    bool isLeft = false;  // the button stands in the left column: its gain comes in from the right
    host::Handle<host::controls::Button> button;
    host::Handle<host::text::Label> normalText;
    host::Handle<host::text::Label> fullText;
    host::Handle<host::render::UiImage> background;
    host::Handle<host::render::UiImage> icon;
    host::Handle<GaugeWithText> gauge;
    host::Handle<ui::TimerHolder> timerHolder;  // optional
    host::Handle<host::Node> gain;
    host::Handle<host::render::UiImage> gainIcon;
    host::Handle<host::text::Label> gainCountText;
    host::Handle<host::render::ParticleSystem> gainEffect;  // optional

    bool CanShow() const override { return true; }
    void Redraw() override;
    // Opens the event's popup where its status leads anywhere; else the button redraws, which
    // hides it (the status changed in the second before the button was told).
    virtual void OnClick();
    virtual glm::vec3 GainItemOrgScale() const { return glm::vec3(0.8f); }

    void SetFillAmount(int value, int maxValue) override;
    host::Task<> BeforeAnimateFillAmount(int, int, int) override { return host::Task<>::Done(); }
    host::Task<> SetFillAmountWithAnimation(int orgValue, int targetValue, int maxValue) override;
    host::Task<> AfterAnimateFillAmount(int, int, int) override { return host::Task<>::Done(); }
    host::Task<> OnMaxValue() override { return host::Task<>::Done(); }

    // The flight of `count` into the button, then the commit and the gauge's run.
    virtual host::Task<> GainWithAnimation(int count);
    virtual host::Task<> GainIconAnimation(int count, bool isDoubleScore);
    virtual void MainIconAnimation();
    virtual void InitGainIcon(int count, bool isDoubleScore);

    // --- what the side bar plays
    // Progress of the last level waits and the event collects.
    bool CanAnimation() override;
    int GetCurrentProgressInGame() override { return TargetEvent().CurrentProgressInGame; }
    int GetCurrentProgress() override { return TargetEvent().CurrentProgress(); }
    int GetMaxProgress() override { return TargetEvent().GoalCount(); }
    host::Task<> GainAnimation() override { return GainWithAnimation(TargetEvent().CurrentProgressInGame); }
    void OnComplete() override {}

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void BeforeRedraw();
    virtual void DrawNormal();
    virtual void DrawFinished();
    virtual void DrawClaim();
    virtual void ShowRelatedPopup() = 0;
    // Queues the event's popup; its "Play" (a true answer) leads on to the next level.
    host::Task<> OpenPopupThenPlay(std::string popupName);

  private:
    host::Subscription click_;
    bool started_ = false;
};

class CollectEventPopup : public ui::BasePopupHandler, public ICollectEventView {
  public:
    host::Handle<ui::TitleHolder> titleHolder;
    host::Handle<ui::TimerHolder> timerHolder;  // optional
    host::Handle<GaugeWithText> gauge;          // optional
    host::Handle<host::Node> okButton;
    host::Handle<host::Node> claimButton;
    host::Handle<host::Node> playButton;  // optional

    // The status drawn last.
    CollectEventController::Status Status = CollectEventController::Status::NOT_AVAILABLE_LEVEL;
    // This popup drew the event's opening.
    bool isOpenPopup = false;

    void SetFillAmount(int value, int maxValue) override;
    void Redraw() override;
    // Closes the popup with true: the player goes on to play.
    virtual void OnClickPlay();
    virtual void OnClickClaim() = 0;

    bool HandleClickOutside() const override { return true; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

    virtual void DrawOpen();
    virtual void DrawNormal();
    virtual void DrawClaim();
    virtual void DrawClear();
    virtual void DrawFinished();
    virtual void DrawNoEventDay() {}
    virtual void SetTitle(bool openPopup) = 0;
};

}  // namespace game
