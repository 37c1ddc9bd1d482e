#pragma once
// Small parts of the main page's scene, each with one decision:
// - MainPageOverlay: the layer over the page while it shows; its root slides in with the bars.
// - BadgeDataAssignor: binds the badge view beside it to a kind, a size and badge-tree paths
//   named in the prefab; names that are no kind or size are a scene error and bind nothing.
// - EventIconStatus: the base of a side-bar icon that counts an event's time down and hides
//   itself when the time is up.
// - EmptyPage: a transit page; changing to "EmptyPage" with a page's name enters that page anew
//   a moment later, so the page is rebuilt from the current data.

#include <optional>
#include <string>
#include <vector>

#include "foundation/time/countdown_timers.h"
#include "host/controls/scroll_view.h"
#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/badge/badge.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"

namespace host::text {
class Label;
}

namespace game {

class MainPageOverlay : public ui::OverlayHandler {
  public:
    static constexpr const char* kName = "MainPageOverlay";

    host::Handle<host::Node> rootTransform;

    // The root of the overlay made last.
    static host::Node* RootTransform();
    static void SetRootTransform(host::Node* root);

  protected:
    void OnEnable() override;
};

// The game's badge kinds and sizes, by the names a prefab gives.
struct BadgeTypeImpl {
    static std::optional<ui::BadgeType> Named(std::string_view name);
};
struct BadgeSizeImpl {
    static std::optional<ui::BadgeSize> Named(std::string_view name);
};

class BadgeDataAssignor : public host::Component {
  public:
    std::string type;
    std::string size;
    std::vector<std::string> paths;
    bool isShownCount = false;

    bool IsBound() const noexcept { return bound_; }

  protected:
    // Binds once its fields are set, before its first frame.
    void Start() override;
    void OnEnable() override;

  private:
    bool bound_ = false;
};

// An event an icon can follow.
class IEventManager {
  public:
    virtual ~IEventManager() = default;
    virtual host::DateTime GetEventBeginDate() = 0;
    virtual host::DateTime GetEventEndDate() = 0;
    virtual bool CanShowEvent() = 0;
    // The event's countdown, or none.
    virtual std::optional<foundation::CountdownTimer> GetEventTimer() = 0;
};

class EventIconStatus : public host::Component {
  public:
    static constexpr double kTickSeconds = 1;

    host::Handle<host::text::Label> timerText;

    // The event outlives its icon.
    void InitEventIconStatus(IEventManager& eventManager);
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const noexcept { return timerRunning_; }

    virtual void OnClickEventIcon() = 0;
    virtual void UpdateEventIcon(bool initialize) = 0;

  protected:
    void OnDisable() override;
    void OnDropped() override { timer_.Close(); }
    // The format is chosen once, from the time left at the start.
    virtual host::Task<> CoUpdateTimer(foundation::CountdownTimer eventTimer);
    virtual void OnTimerEnds();

    IEventManager* eventManager_ = nullptr;

  private:
    host::TaskScope timer_{"EventIconStatus"};
    bool timerRunning_ = false;
};

class EmptyPage : public ui::PageHandler {
  public:
    static constexpr const char* kName = "EmptyPage";
    static constexpr double kPauseSeconds = 0.1;

    // The parameter is the name of the page to enter.
    void OnDidEnter(const ui::HandlerParam& param) override;

  private:
    host::Task<> ChangeOn(std::string pageName);
};

// The level map's scroll view: a pinch is no scroll, so while two or more fingers touch the
// screen its drags are dropped; one finger (or the mouse) scrolls it as any scroll view.
class LevelScrollRect : public host::controls::ScrollView {
  public:
    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  private:
    static bool IsMultiTouch();
};

// The row of stars of a level entry on the map; the stars start hidden whatever the level.
class LevelStarHolder : public host::Component {
  public:
    std::vector<host::Handle<host::Node>> stars;

    void InitLevelStarHolder(int levelIndex);
};

// Keeps a background where the node it follows is, frame by frame (a page's backdrop that
// should move with a scrolling root, say).
class BackgroundLoader : public host::Component {
  public:
    host::Handle<host::Node> rootTr;

  protected:
    void Update() override;
};

}  // namespace game
