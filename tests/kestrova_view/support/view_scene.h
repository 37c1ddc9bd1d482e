#pragma once
// A board drawn by the play view in a running app: plain test prefabs for the tile, mission and
// entity views in the pool, the view's own node with its camera offset, and a playable board of
// the engine's turn tests whose level loads into the view. Each frame steps the controller and
// then the app (tweens, pool, components).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "host/core/scheduler.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"

namespace view_test {

using namespace kestrova;
using namespace kestrova::view;

// An entity view that animates its hit and its destruction over a few frames, as the game's do.
class AnimatedEntityView : public EntityView {
  public:
    static inline int hits = 0;
    host::Task<> OnHit(PlayGameView&, Tile&, Entity&, HitType) override {
        ++hits;
        return TweenWaitFor(host::Tween::PunchScale(GetNode(), glm::vec3(0.2f), 0.2));
    }
    host::Task<> OnDestroyEntity(GameView&, bool ignoreEffect) override {
        if (ignoreEffect) return host::Task<>::Done();
        return Shrink({});
    }

  private:
    static host::Task<> TweenWaitFor(host::Tween tween);
};

// The entity of a goal whose flight to the panel fails on the way.
class FailingGoal : public test::PlainEntity<FailingGoal> {
  public:
    FailingGoal() : PlainEntity(EntityIndex::NORMAL_PIECE) { layer_ = Layer::PIECE; }
};
// Its next `failures` flights fail a frame after they start; the others fly as the base does.
class FailingFlightView : public EntityView {
  public:
    static inline int failures = 0;
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goal, Tile* tile, Entity* removed) override;

  private:
    static host::Task<> FailSoon();
};

// Glides its view to the centre of its tile in a few frames; the game's strategies accelerate
// and bounce, which the board's views do not depend on.
class GlideStrategy : public IEntityMoveStrategy {
  public:
    static constexpr double kSeconds = 0.15;
    void OnCreate(IEntityView& parent, Tile*) override { parent_ = dynamic_cast<EntityView*>(&parent); }
    void OnDestroy() override;
    void AfterGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    void BeforeGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    host::Task<> Move(IPlayGameView&, Tile&, Tile&, MovingReason reason, DrawMode) override;
    host::Task<> MoveWithDirection(Vector2, MovingReason) override { return host::Task<>::Done(); }
    host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) override {
        return Move(view, start, end, MovingReason::CONVEYOR, DrawMode::GAME);
    }
    MovingState GetMovingState() const override {
        return IsMoving() ? MovingState::MOVING : MovingState::READY;
    }
    MovingReason GetMovingReason() const override { return reason_; }
    float Speed() const override { return 0; }
    void SetSpeed(float) override {}
    Vector2 OutDirection() const override { return {}; }
    IEntityView* ParentEntityView() const override { return parent_; }
    bool IsMoving() const override { return tween_.IsActive(); }

  private:
    EntityView* parent_ = nullptr;  // the view owns its strategy
    host::Tween tween_;
    MovingReason reason_ = MovingReason::NONE;
};

// A creator stays on its tile when the pieces under it drop, as the game's creators do.
class StillCreator : public rules_test::CyclingCreator {
  public:
    using CyclingCreator::CyclingCreator;
    bool CanMove() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

class GlidingInitializer : public test::TestInitializer {
  public:
    std::unique_ptr<IEntityMoveStrategy> CreateEntityMoveStrategy() override {
        return std::make_unique<GlideStrategy>();
    }
};

class ViewScene : public test::UiScene {
  protected:
    ViewScene();
    ~ViewScene() override;

    // Loads `rows` (as the engine's turn tests read them) with `missions` into a new board drawn
    // by the view.
    void Load(std::vector<std::string> rows, rules_test::PlayOptions options = {},
              std::vector<host::Ref<Mission>> missions = {});
    // Leaves the level as the level page does: the board first, then the view's views.
    void Leave();
    // Binds the view to the loading board; a game's view that wants more than the controller
    // says so here.
    virtual void InitializeView(PlayGameController& controller) { view->Initialize(controller); }
    void Frame();
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Frames until the turn is over; false after `limit`.
    bool Settle(int limit = 900);
    // Views of the board's kinds that are out of the pool.
    std::size_t ViewsInUse() const;
    // Every entity on the board has exactly one view, listed by the tile views of its tiles.
    void ExpectViewsMatchBoard() const;

    TileView& TileAt(int x, int y) const { return *view->GetTileView(board->At(x, y)); }
    // Hands `task` to a scope of the test, as the engine does with what it starts.
    template <class T>
    void Run(host::Task<T> task) {
        scope.Start(std::move(task));
    }

    test::LogCapture log;
    host::Ref<host::Node> viewNode;
    PlayGameView* view = nullptr;
    std::unique_ptr<rules_test::PlayBoard> board;
    // The board keeps a clock of its own; while it lives the app's is made current over it, so
    // that the board, the views and the test wait on the one clock that frames advance, as in
    // the game.
    std::optional<host::Scheduler::Use> appClock;
    host::TaskScope scope{"test"};
};

// The pool items the fixture registers.
const std::vector<std::string>& ViewItemNames();

}  // namespace view_test
