/*
 * Runs the eating in two stages. Validate picks a feeder tile, notes the eat in the entity's own
 * state at once and starts an Eat task without waiting for it. The task locks the eater's tile,
 * lets Swallow move the food in, and, when the eater is finished, destroys it together with its
 * ability. The state must change before the task starts, because validation can come round again
 * while the task is still waiting.
 */
#include "kestrova/entities/pieces/eaters.h"

#include <algorithm>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Holds a tile locked for the length of an eat, whatever way the task ends.
struct TileLock {
    // The reference must outlive the lock; in both Eat tasks the tile parameter, a host::Ref, is
    // destroyed after this local.
    explicit TileLock(Tile& held) : tile(held) { tile.Lock(); }
    ~TileLock() { tile.Unlock(); }
    // A copy would unlock the same tile a second time.
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;
    Tile& tile;
};

}  // namespace

// Rejects uncoloured entities first, then those that cannot move or have another colour; the kind
// list is searched last.
bool BaseEatColorEntity::CanEatEntity(const Entity& entity) const {
    const auto* coloured = dynamic_cast<const IColor*>(&entity);
    if (!coloured || !entity.CanMove() || coloured->GetColor() != GetColor()) return false;
    const auto& types = CanEatTypes();
    return types.empty() || std::find(types.begin(), types.end(), entity.Index()) != types.end();
}

bool BaseEatColorEntity::CanEat(const Tile& dropFromTile) const {
    if (!dropFromTile.Piece() || dropFromTile.HasLayer(Layer::LOCK) || dropFromTile.HasLayer(Layer::COVER))
        return false;
    // One fitting entity on the tile is enough, whichever layer it is on.
    return std::any_of(dropFromTile.Entities().begin(), dropFromTile.Entities().end(),
                       [&](const host::Ref<Entity>& entity) { return CanEatEntity(*entity); });
}

host::Task<> BaseEatColorEntity::Swallow(IPlayGameController& controller, host::Ref<Tile> from,
                                         host::Ref<Tile> tile, bool showHit) {
    // Takes every entity that can move, not only the one that fitted. They are detached before the
    // first wait, so nothing finds them on the old tile while the move is shown.
    EntityList eaten = from->DetachCanMoveEntities();
    co_await controller.OnMoveEntitiesAsync(*from, *tile, eaten);
    // They leave the board without a destroy report: no score and no mission.
    if (auto* view = controller.View()) {
        // The vanishing of the food is started but not awaited; only the eater's own hit display
        // below holds the task up.
        for (const auto& entity : eaten)
            StartOnBoard(controller, view->OnDestroyEntity(*tile, *entity, false));
        if (showHit) co_await view->OnHitEntity(*tile, *this, HitType::ABILITY);
    }
}

const std::vector<EntityIndex>& EatColorPanel::CanEatTypes() const {
    // Built on the first call and then shared, so returning a reference is valid.
    static const std::vector<EntityIndex> kTypes{EntityIndex::NORMAL_PIECE, EntityIndex::CHAMELEON_PIECE,
                                                 EntityIndex::ABSORBED_COLOR_PIECE};
    return kTypes;
}

void EatColorPanel::Validate(Tile& tile, IPlayGameController& controller) {
    // Feeders are the tiles gravity brings pieces from, tried in order; the first fitting one is
    // eaten and ends the search.
    for (Tile* feeder : TileLinks(tile.GravityRiseDirectionTiles())) {
        if (!feeder || !CanEat(*feeder)) continue;
        // CanEat refuses from here on, so a second fitting feeder or a later pass cannot start
        // another eat.
        didEat = true;
        StartOnBoard(controller, Eat(controller, host::RefOf(feeder), host::RefOf(&tile)));
        return;
    }
}

host::Task<> EatColorPanel::Eat(IPlayGameController& controller, host::Ref<Tile> riseDirectionTile,
                                host::Ref<Tile> tile) {
    const TileLock lock(*tile);
    co_await Swallow(controller, riseDirectionTile, tile, false);
    // Drawn before the line piece is created, so each eat uses up one random number even when
    // creation yields null.
    const int draw = controller.Random().Next(0, 2);
    if (host::Ref<Entity> made = controller.CreateEntity(EntityIndex::LINE_PIECE)) {
        if (auto* coloured = dynamic_cast<IColor*>(made.Get())) coloured->SetColor(GetColor());
        if (auto* line = dynamic_cast<LinePiece*>(made.Get()))
            line->SetLineDirection(draw == 0 ? LineDirection::HORIZONTAL : LineDirection::VERTICAL);
        // Set before the destruction below, which is what releases it in the panel's place.
        ability = released::CreateEntity(made);
    }
    co_await play_tile::DestroyEntityWithAbilityAsync(*tile, controller, *this, HitType::NONE, false);
}

const std::vector<EntityIndex>& FillColorPiece::CanEatTypes() const {
    static const std::vector<EntityIndex> kTypes{
        EntityIndex::NORMAL_PIECE,        EntityIndex::TIME_BOMB_PIECE,       EntityIndex::MYSTERY_PIECE,
        EntityIndex::CLIMBER_PIECE,       EntityIndex::FOLLOWER_SENDER_PIECE, EntityIndex::CHAMELEON_PIECE,
        EntityIndex::ABSORBED_COLOR_PIECE};
    return kTypes;
}

void FillColorPiece::OnBeforeDestroy(IPlayGameController&) {
    // Takes the colour at destruction, so the burst hits the colour the piece has then.
    ability = released::HitSameColor(GetColor());
}

void FillColorPiece::Validate(Tile& tile, IPlayGameController& controller) {
    // Looks only at the neighbour above, whatever the direction of gravity, and copes with a
    // missing one at the board's edge.
    if (durability_ < 1 || !tile.Neighbour(Direction::UP) || !CanEat(*tile.Neighbour(Direction::UP))) return;
    // Counted before the eat starts, so the next pass cannot eat more than is left.
    --durability_;
    // Starting from 3, the eats leave 2, 1 and 0, so the third passes true and its task ends in
    // the destruction.
    StartOnBoard(controller, Eat(controller, host::RefOf(tile.Neighbour(Direction::UP)), host::RefOf(&tile),
                                 durability_ < 1));
}

host::Task<> FillColorPiece::Eat(IPlayGameController& controller, host::Ref<Tile> riseDirectionTile,
                                 host::Ref<Tile> tile, bool destroyed) {
    const TileLock lock(*tile);
    co_await Swallow(controller, riseDirectionTile, tile, true);
    if (destroyed)
        co_await play_tile::DestroyEntityWithAbilityAsync(*tile, controller, *this, HitType::NONE, false);
}

}  // namespace kestrova
