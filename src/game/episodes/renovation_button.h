#pragma once
// The episode button of the main page's side bar: how many tasks the wallet pays for now (the
// badge), the magic power gathered in levels carried into the wallet with a gain animation, and
// a tap that opens the current episode: the renovation page, or for a jigsaw episode the jigsaw
// popup. The first tap after the episodes open plays the prologue story and moves on to episode 1.

#include "game/economy/reward_view/event_gain_handler.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game::episode {

// The gain of the episode button: the magic power badge pops beside the button and jumps in,
// then the button books it and the icon is punched.
class RenovationGainHandler : public EventGainHandler {
  public:
    host::Handle<host::Node> iconTr;

    host::Task<> GainWithAnimation() override;
    void InitGainIcon() override;
    IEventGainHandler* Owner() const { return gainHandler; }
};

class RenovationButton : public SideBarIcon, public IEventGainHandler {
  public:
    static constexpr const char* kJigsawPopup = "JigsawPopup";

    host::Handle<host::render::UiImage> background;
    host::Handle<host::Node> textBG;
    host::Handle<host::render::UiImage> textBGImage;
    host::Handle<host::Node> badge;
    host::Handle<host::text::Label> titleText;
    host::Handle<host::text::Label> badgeText;
    host::Handle<host::animation::AnimatorComponent> animator;
    host::Handle<RenovationGainHandler> gainHandler;

    bool CanShow() const override;
    void Redraw() override;
    // How many of the current episode's next tasks the balance pays for, one after another.
    static int AvailableRenovationCount();
    void DrawNormal();
    void OnClick();

    bool CanAnimation() override;
    int GetCurrentProgressInGame() override;
    int GetCurrentProgress() override { return 0; }
    int GetMaxProgress() override { return 999; }
    host::Task<> GainAnimation() override;
    void OnComplete() override;

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    host::Task<> GainAnimationAsync();
    static host::Task<> Open(host::Handle<RenovationButton> self);
    host::Subscription click_;
    host::Subscription redraw_;
};

}  // namespace game::episode
