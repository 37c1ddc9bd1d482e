#pragma once
// The base of the main page's event badges (race, rush, renovation, win streak): when progress was
// won in the last level, a "+N" badge pops beside the event's icon, the icon punches, and the
// gauge fills from one short of the progress to the progress. The event's button answers the
// numbers and is told when the sequence is over.

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class GaugeWithText;

// What an event button tells its badge.
class IEventGainHandler {
  public:
    virtual ~IEventGainHandler() = default;
    virtual bool CanAnimation() = 0;
    // The progress won in the last level.
    virtual int GetCurrentProgressInGame() = 0;
    virtual int GetCurrentProgress() = 0;
    virtual int GetMaxProgress() = 0;
    virtual host::Task<> GainAnimation() = 0;
    virtual void OnComplete() = 0;
};

class EventGainHandler : public host::Component {
  public:
    bool isLeft = false;  // the badge pops at x = +120 when set, at -120 otherwise
    host::Handle<host::Node> icon;
    host::Handle<GaugeWithText> gauge;
    host::Handle<host::render::ParticleSystem> gainEffect;  // optional
    host::Handle<host::Node> gain;                          // the "+N" badge, optional
    host::Handle<host::render::UiImage> gainIcon;
    host::Handle<host::text::Label> gainCountText;

    // The button owns the badge and outlives it.
    void AddHandler(IEventGainHandler& handler) { gainHandler = &handler; }

    virtual host::Task<> GainAnimation();
    virtual void IconAnimation();
    virtual host::Task<> GainWithAnimation();
    virtual void InitIcon() {}
    virtual void RedrawIcon() {}
    virtual void InitGague();
    virtual void InitGainIcon();

  protected:
    IEventGainHandler* gainHandler = nullptr;
};

}  // namespace game
