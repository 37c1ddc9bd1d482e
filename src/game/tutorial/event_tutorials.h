#pragma once
// The tutorials of the two competitive events, rush and race. Each points at its event's button
// on the home tab; that tap opens the event's popup as always, and the tutorial then points at
// the popup's how-to-play button, whose tap opens the how-to-play popup and ends it. The rush's
// tutorial waits, hidden, until the player is back from the event's popups before it closes; the
// race's closes at once and lifts every later popup by 100 orders.
//
// The main page's chain opens them by name when their event says the tutorial is due and its
// button is on the page. The race's tutorial finds its buttons by their places when nothing set
// them (the side bar's "Race", the enter popup's "HowToPlay"); the rush's come with its screens.
//
// Whichever way a run ends (its last tap, a missing button at either step, a popup that closes it
// from outside), IsRunning() is false again and the tutorial is off the stack, closed by its own
// name, so it never stays up over the page for a chain to wait on.

#include <string>

#include "game/play/tutorial/feature_tutorial.h"

namespace host::controls {
class Button;
}

namespace game {

class EventTutorialPopup : public BaseTutorialPopup {
  public:
    // The popup's own sorting order applies; the back key never closes it.
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;

  protected:
    // What tells the two events apart.
    virtual host::controls::Button* EventButton() const = 0;
    virtual host::controls::Button* HowToPlayButton() const = 0;
    virtual const char* Step1Assertion() const = 0;
    virtual double Step2Seconds() const = 0;
    virtual void SetRunning(bool running) = 0;
    // The tap on the how-to-play button: the tutorial's end.
    virtual void OnClickStep2() = 0;

    void Step1();
    void OnClickStep1();
    host::Task<> Step2();
    void End();
    void OnDisable() override;
};

class RushTutorialPopup : public EventTutorialPopup {
  public:
    static constexpr const char* kName = "RushTutorialPopup";
    // The rush's button on the home tab and the how-to-play button of the rush popup that is
    // open; when unset, the tutorial finds them by their places.
    static inline host::Handle<host::controls::Button> rushButton;
    static inline host::Handle<host::controls::Button> howToPlayButton;
    // From the moment the tutorial is about to show until it ends; the rush's popups refuse the
    // back key meanwhile.
    static bool IsRunning();

    std::string ClassName() const override { return kName; }

  protected:
    host::controls::Button* EventButton() const override;
    host::controls::Button* HowToPlayButton() const override;
    const char* Step1Assertion() const override { return "RushTutorialPopup :: Step1 : rushButton is null"; }
    double Step2Seconds() const override { return 0.8; }
    void SetRunning(bool running) override;
    void OnClickStep2() override;

  private:
    host::Task<> CloseWhenBackOnTop();
};

class RaceTutorialPopup : public EventTutorialPopup {
  public:
    static constexpr const char* kName = "RaceTutorialPopup";
    static constexpr int kSortingRaise = 100;
    static inline host::Handle<host::controls::Button> raceButton;
    static inline host::Handle<host::controls::Button> howToPlayButton;
    static bool IsRunning();

    std::string ClassName() const override { return kName; }

  protected:
    // The buttons set here, else the race's own by their places: its side-bar button on the home
    // tab, its enter popup's how-to-play button.
    host::controls::Button* EventButton() const override;
    host::controls::Button* HowToPlayButton() const override;
    const char* Step1Assertion() const override { return "RaceTutorialPopup :: Step1 : raceButton is null"; }
    double Step2Seconds() const override { return 0.5; }
    void SetRunning(bool running) override;
    void OnClickStep2() override;
};

void RegisterEventTutorials(host::prefab::Registry& registry);

}  // namespace game
