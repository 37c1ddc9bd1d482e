#pragma once
// The win streak's presents at the start of a level: a bag in the streak's look pops up over the
// board, its lid opens and the presents hop out (one move, and the streak's special pieces); the
// bag goes, the move jumps to the moves counter, which gains it, and each piece jumps onto the
// tile the rules chose for it, where the real piece shows with a flash.
//
// The bag (the pooled "WinStreakEffect") plays its own timeline and reports "opened" and "gone";
// the show waits for the second at most kMaxShowSeconds. However it ends (the bag taken back to
// its pool, the board torn down, the time limit), the clean-up runs, the real pieces are shown and
// the moves are added once, so the board never stays locked or short of its move.

#include <array>
#include <glm/vec3.hpp>
#include <vector>

#include "custom/rules/steps/booster_steps.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::render {
class SpriteRenderer;
}
namespace host::prefab {
class Registry;
}
namespace kestrova::view {
class EntityView;
}

namespace custom::view {

class CustomPlayGameView;

class WinStreakEffect : public host::Component {
  public:
    static constexpr const char* kPoolName = "WinStreakEffect";
    static constexpr float kBagScale = 0.7f;
    static constexpr double kAppearSeconds = 0.4;
    static constexpr double kOpenAfterSeconds = 0.55;
    static constexpr double kGoneAfterSeconds = 1.6;

    host::Handle<host::Node> bagRoot;
    host::Handle<host::render::SpriteRenderer> background;
    host::Handle<host::render::SpriteRenderer> foreground;
    host::Handle<host::render::SpriteRenderer> openedTop;
    host::Handle<host::render::SpriteRenderer> closedTop;
    host::Handle<host::Node> boosterParent;

    host::Signal<> onBagOpen;
    host::Signal<> onBagDisappear;

    // Scale 1 at the world's origin, in the look of `streak` (1..3).
    void Initialize(int streak);
    void SetSprite(int streak);
    // Pops the bag up, opens its lid, then lets it go; raises the two events on the way.
    void AnimateAppear();
    void OnOpen();
    void OnDisappear();
    host::Node* GetBoosterParent() const { return boosterParent.Get(); }

  protected:
    void OnDisable() override;

  private:
    host::Task<> Timeline();
};

class WinStreakAnimator : public host::Counted {
  public:
    static constexpr double kMaxShowSeconds = 6.0;
    static constexpr double kFlightSeconds = 0.75;
    static constexpr const char* kMoveItemPool = "WinStreakMoveItem";

    // Start positions of the presents in the bag (reference units), by streak: the move first.
    static const std::vector<glm::vec3>& EntityLocalPositions(int streak);
    // The hop of a piece onto its tile: `target` relative to the board, in reference units.
    static float JumpPower(float targetY);

    // Completes once the show is over and cleaned up.
    host::Task<> Animate(CustomPlayGameView& view, WinStreakBoosterInfo info);
    bool MovesAdded() const noexcept { return movesAdded_; }

  private:
    void OnBagOpen();
    host::Task<> OnBagGone(double deadline);
    void AddMoves();
    void ShowRealPieces();
    void CleanUp();

    host::Handle<CustomPlayGameView> view_;
    WinStreakBoosterInfo info_;
    host::Handle<WinStreakEffect> effect_;
    host::Handle<host::Node> moveItem_;
    std::vector<host::Handle<kestrova::view::EntityView>> entityViews_;
    // The line piece's renderer raised over the bomb's, lowered again before its view goes back
    // to the pool, where the next board would take it up still raised.
    host::Handle<host::render::SpriteRenderer> raised_;
    host::Subscription opened_, gone_;
    bool bagOpened_ = false;
    bool bagGone_ = false;
    bool isAnimateEnd_ = false;
    bool movesAdded_ = false;
    bool piecesShown_ = false;
};

void RegisterWinStreakShow(host::prefab::Registry& registry);
void RegisterWinStreakShowPools();

}  // namespace custom::view
