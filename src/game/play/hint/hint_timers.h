#pragma once
// Idle hints while the board waits for a move, each a timer that the play page drives:
// Initialize() when a level starts, UpdateTimer(...) every frame, Reset() when the player acts.
// - GravityHintTimer: on boards whose pieces do not all fall straight down, every 10 s of waiting
//   it draws arrows along the drop paths from the piece creators, tile after tile, each followed
//   by a small shock wave of the tile's pieces.
// - LayerHintTimer: in levels with a shade goal, every 5 s of waiting it marks the last few
//   shaded tiles (five at most) with an alarm for 3.5 s.
// Only frames in the READY state count, and a hint cycle stops the count while it runs.

#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova::view {
class PlayGameView;
}
namespace ui {
class EffectHandler;
}

namespace game {

// Made with host::MakeRef: a running hint cycle keeps its timer alive.
class IHintTimer : public host::Counted {
  public:
    virtual void Initialize() = 0;
    virtual void Reset() = 0;
    // One frame: counts the frame's scaled time.
    virtual void UpdateTimer(kestrova::IPlayGameController& controller,
                             kestrova::view::PlayGameView& view) = 0;
};

class HintTimerBase : public IHintTimer {
  public:
    ~HintTimerBase() override { tasks_.Close(); }
    void UpdateTimer(kestrova::IPlayGameController& controller, kestrova::view::PlayGameView& view) override;
    // Gives every effect back to its pool.
    void ClearEffects();
    // Ends a running cycle and gives its effects back. The owner calls it when its level goes: a
    // running cycle keeps its timer alive, and with it the board and view it was handed.
    void Stop() {
        tasks_.Close();
        ClearEffects();
        showHint = false;
    }

    std::vector<host::Handle<ui::EffectHandler>> effects;
    bool showHint = false;
    bool disabled = false;
    float elapsedTime = 0;

  protected:
    virtual float HintDelaySecond() const = 0;
    virtual host::Task<> ShowHint(host::Ref<kestrova::IPlayGameController> controller,
                                  host::Ref<kestrova::view::PlayGameView> view) = 0;
    host::TaskScope tasks_{"HintTimer"};
};

class GravityHintTimer : public HintTimerBase {
  public:
    static constexpr float HINT_DELAY_SECOND = 10;
    static constexpr float CREATE_EFFECT_DELAY = 0.05f;
    static constexpr float waitGravityArrowSecond = 0.3f;

    void Initialize() override;
    // Only the count starts again: a running cycle goes on and a switched-off board stays off.
    void Reset() override { elapsedTime = 0; }

    host::Task<> CreateEffect(float delay, host::Ref<kestrova::view::PlayGameView> view,
                              host::Ref<kestrova::Tile> tile, host::Ref<kestrova::Tile> fromTile);
    void CreateGravityArrow(kestrova::view::PlayGameView& view, kestrova::Tile& tile);

  protected:
    float HintDelaySecond() const override { return HINT_DELAY_SECOND; }
    host::Task<> ShowHint(host::Ref<kestrova::IPlayGameController> controller,
                          host::Ref<kestrova::view::PlayGameView> view) override;
};

class LayerHintTimer : public HintTimerBase {
  public:
    static constexpr float HINT_DELAY_SECOND = 5;
    static constexpr int kMaxTiles = 5;
    static constexpr double kAlarmSeconds = 3.5;

    void Initialize() override;
    void Reset() override;
    static bool HasShadeMission(kestrova::IPlayGameController& controller);

  protected:
    float HintDelaySecond() const override { return HINT_DELAY_SECOND; }
    host::Task<> ShowHint(host::Ref<kestrova::IPlayGameController> controller,
                          host::Ref<kestrova::view::PlayGameView> view) override;
};

}  // namespace game
