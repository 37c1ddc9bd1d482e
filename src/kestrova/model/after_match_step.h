#pragma once
// AfterMatchStep: one board rule that runs after a move has settled (camera, boosters, bosses,
// colour changes, ...). The after-play state activates its steps in order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

enum class StepResult : std::int32_t { FINISHED = 0, NEED_REFRESH = 1, WAIT_UPDATE = 2, GAME_OVER = 3 };

class AfterMatchStep : public host::Counted {
  public:
    ~AfterMatchStep() override;

    virtual host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) = 0;
    virtual bool IsValidForStep(const Tile& tile) const { return true; }
    virtual bool IsValidForStep(IPlayGameController& controller) const { return false; }
    // False once the step has found that the board it is filed on holds nothing it acts on (no
    // grow piece, no spawner left open), for the rest of that board: a state that keeps a list of
    // its board's acting steps leaves it out of the turns to come. Filed again, it acts anew.
    virtual bool ActsOnBoard() const { return true; }
    // The tile keys (TileTraitIndex::Keys) of which some tile must hold one for an unpaused turn of
    // the step to do anything on a board that plays all its tiles; 0 for a step that may act on any
    // board. A kind's keys are fixed for life: a state that keeps a record of its acting steps reads
    // them once and passes over the step's turn while no tile holds any.
    virtual std::uint16_t OnlyWithKeys() const { return 0; }
    // True where an activation now would end at once as FINISHED and change nothing (a booster
    // step with nothing queued): a pass may then leave the step out of its turn, with no task made
    // and nothing asked after it. Debug builds activate it anyway and check that it so ended. A step
    // that cannot tell cheaply answers false, the default, and is activated.
    virtual bool PassesTurn(IPlayGameController& controller, bool timePaused) { return false; }
    // True while the step holds nothing to do until it is given some (a booster step with an empty
    // queue): every turn until then passes (PassesTurn), so a pass leaves it out without asking.
    // Only a kind that keeps it up to date as it is given work and spends it sets it.
    bool Waits() const { return waits_; }
    // Files the step under the board events it hears (a kind that hears derives from
    // BoardSubscriber, board_events.h), or takes it out; a kind that hears none files nothing.
    virtual void SubscribeTo(BoardEvents& events) {}
    virtual void UnsubscribeFrom(BoardEvents& events) {}
    // A copy for a controller clone, so that simulated play keeps its own step state.
    virtual host::Ref<AfterMatchStep> Clone() const = 0;

  protected:
    AfterMatchStep() = default;
    AfterMatchStep(const AfterMatchStep&) = default;

    template <class Kind>
    static host::Ref<AfterMatchStep> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }
    void SetWaits(bool waits) { waits_ = waits; }

  private:
    bool waits_ = false;
};

// A state files its steps on the board's events in the list's order, and takes them out again.
void SubscribeSteps(BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps);
void UnsubscribeSteps(BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps);

// The steps of a state's list that still act on the board that filed the state last, each with its
// place in the list, in the list's order. One initializer's states serve board after board, so the
// record is made anew as a board files them; a step that has found nothing left to act on there
// (`ActsOnBoard`) is dropped after its turn, and the turns to come pass over it. Another board gets
// no record and walks the whole list; so does a copy of the state, until its board files it.
class ActingSteps {
  public:
    struct Entry {
        std::size_t place;
        host::Ref<AfterMatchStep> step;
        std::uint16_t onlyWithKeys = 0;  // the step's OnlyWithKeys
    };

    ActingSteps() = default;
    ActingSteps(const ActingSteps&) {}
    ActingSteps& operator=(const ActingSteps&) {
        board_ = nullptr;
        entries_.clear();
        return *this;
    }

    void FileOn(const BoardEvents& events, const std::vector<host::Ref<AfterMatchStep>>& steps);
    void Forget(const BoardEvents& events);
    // The record of the board whose events these are, or null.
    const std::vector<Entry>* For(const BoardEvents& events) const {
        return board_ == &events ? &entries_ : nullptr;
    }
    // The step at `place` has left the list: the places after it move up.
    void Removed(std::size_t place);
    // Drops the steps that no longer act on the board.
    void DropIdle();

  private:
    const BoardEvents* board_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace kestrova
