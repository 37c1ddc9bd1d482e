#pragma once
// The main page's tutorial chain: after each entry's popup walk, the tutorials of the page and of
// the features that have just opened, one after another in a fixed order, each only while the
// main page is current, no popup is up and the entry that started the chain is undisturbed. The
// first tutorial that cannot be shown ends the chain; what each has shown is stored by the
// tutorials themselves, so a later entry offers only what is still due.
//
// The chain belongs to the app, not to the page (the page changer destroys the main page when it
// is left): one chain runs at a time, and an entry's new chain ends the one before it. Each chain
// tests its own entry's cancellation, so an older chain left waiting on a tutorial never goes on
// beside a newer one. In order: the nest (the page's own tutorial, once dragons open), then the
// features' steps in the seam's order (game/seams/main_page.h): the episode button, the
// collect-block week, the win streak, the season pass and the daily spin.

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/task.h"

namespace game {

class MainPageTutorialChain : public host::Counted {
  public:
    static MainPageTutorialChain& Instance();

    // Runs this entry's chain in place of any earlier one; completes when the chain has ended or
    // `token` (the entry's tutorial cancellation) fires, whichever comes first.
    host::Task<> RunForEntry(host::CancellationToken token);
    // Ends the running chain at whatever it waits for, as the app ends.
    void Stop();
    // The gate before each feature tutorial: waits until no popup is up or changing, then answers
    // whether the main page is current and `token` has not fired.
    static host::Task<bool> CanTutorial(host::CancellationToken token);
    bool IsRunning() const noexcept { return running_ != 0; }
    // Chains started in this run of the app.
    int Runs() const noexcept { return runs_; }

  private:
    host::Task<> Run(host::CancellationToken token, int run);
    host::Task<> Chain(host::CancellationToken token);

    host::TaskScope tasks_{"MainPageTutorialChain"};
    int runs_ = 0;
    int finished_ = 0;  // the last run that has ended
    int running_ = 0;   // the run going now, 0 when none
};

}  // namespace game
