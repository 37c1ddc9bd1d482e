#pragma once
// AfterMatchStep: one board rule that runs after a move has settled (camera, boosters, bosses,
// colour changes, ...). The after-play state activates its steps in order.

#include <bit>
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
    // The board's destroys and hits, which most kinds do not hear: these versions note that the
    // kind does not, and the states that tell their steps pass it by from then on. An override
    // does not call them.
    virtual void OnDestroyEntity(Tile& tile, Entity& entity) { hearsDestroys_ = false; }
    virtual void OnHitEntity(Entity& entity) { hearsHits_ = false; }
    bool HearsDestroys() const { return hearsDestroys_; }
    bool HearsHits() const { return hearsHits_; }
    // A copy for a controller clone, so that simulated play keeps its own step state.
    virtual host::Ref<AfterMatchStep> Clone() const = 0;

  protected:
    AfterMatchStep() = default;
    AfterMatchStep(const AfterMatchStep&) = default;

    template <class Kind>
    static host::Ref<AfterMatchStep> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }

  private:
    bool hearsDestroys_ = true;
    bool hearsHits_ = true;
};

// The places of a state's step list that still hear destroys and hits. A step found deaf (its
// default ran) loses its bit, so the walks after pass it by without reading it; places past the
// mask's are asked each time. Its owner forgets what it found whenever the list changes.
class StepHearing {
  public:
    using Steps = std::vector<host::Ref<AfterMatchStep>>;

    template <class Tell>
    void TellDestroys(const Steps& steps, Tell tell) {
        Walk(steps, destroys_, &AfterMatchStep::HearsDestroys, tell);
    }
    template <class Tell>
    void TellHits(const Steps& steps, Tell tell) {
        Walk(steps, hits_, &AfterMatchStep::HearsHits, tell);
    }
    void Forget() noexcept { destroys_ = hits_ = ~std::uint64_t{0}; }

  private:
    static constexpr std::size_t kPlaces = 64;

    // Each step told is held while it hears.
    template <class Tell>
    static void Walk(const Steps& steps, std::uint64_t& hearing, bool (AfterMatchStep::*hears)() const,
                     Tell tell) {
        for (std::uint64_t left = hearing; left != 0; left &= left - 1) {
            const auto place = static_cast<std::size_t>(std::countr_zero(left));
            if (place >= steps.size()) break;
            if (AfterMatchStep* step = steps[place].Get(); step && (step->*hears)()) {
                const host::Ref<AfterMatchStep> held = host::RefOf(step);
                tell(*held);
                if ((step->*hears)()) continue;
            }
            hearing &= ~(std::uint64_t{1} << place);
        }
        for (std::size_t place = kPlaces; place < steps.size(); ++place)
            if (AfterMatchStep* step = steps[place].Get(); step && (step->*hears)()) tell(*host::RefOf(step));
    }

    std::uint64_t destroys_ = ~std::uint64_t{0};
    std::uint64_t hits_ = ~std::uint64_t{0};
};

}  // namespace kestrova
