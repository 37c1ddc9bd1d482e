// The entity tables of the game initializer: one prototype per kind a level may hold, and the
// ready-made entities that creators drop, spreaders spread, special-piece panels make and mystery
// pieces turn into. Every entry is an object of its own, even where two entries agree.

#include "custom/rules/config/game_initializer.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/eaters.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/solver/simulation.h"

namespace custom {

using namespace kestrova;

namespace {

CreatorDetail Detail(std::string name, host::Ref<Entity> entity, int priority, std::string spriteName = {}) {
    return CreatorDetail{std::move(name), std::move(entity), priority, std::move(spriteName)};
}

}  // namespace

void CustomGameInitializer::BuildCreatorTables() {
    using host::MakeRef;
    creatorEntities_ = {
        Detail("블럭커: 매직볼 컬러", MakeRef<MovableColorBlockerPiece>(ColorIndex::RANDOM), 2,
               "MagicBall_Rainbow"),
        Detail("스페셜 블럭커", MakeRef<MovableSpecialBlockerPiece>(1), 2, "Birdcage"),
    };

    spreaderEntities_ = {
        Detail("Movable Blocker: honeybread", MakeRef<MakeGrowPiece>(1), 1),
    };
}

void CustomGameInitializer::BuildEntityTemplates() {
    using host::MakeRef;
    auto add = [this](EntityIndex index, host::Ref<Entity> entity) {
        entityTemplates_[index] = std::move(entity);
    };

    add(EntityIndex::DEFAULT_CREATOR, MakeRef<DefaultCreator>(creatorEntities_));
    add(EntityIndex::TILE_MODIFIER, MakeRef<TileModifier>(false, false));
    add(EntityIndex::DROP_DIRECTION_MODIFIER, MakeRef<DropDirectionModifier>(Direction::DOWN));
    add(EntityIndex::TREASURE_GOAL, MakeRef<TreasureGoal>(Direction::NONE));
    add(EntityIndex::CLIMBER_CHANGER, MakeRef<ClimberChanger>(Direction::NONE));
    add(EntityIndex::NORMAL_CONVEYOR,
        MakeRef<NormalConveyor>(PathType::NONE, Direction::NONE, Direction::NONE, 0));
    add(EntityIndex::CLOCKWISE_CONVEYOR,
        MakeRef<ClockwiseConveyor>(PathType::NONE, Direction::NONE, Direction::NONE));
    add(EntityIndex::COUNTER_CLOCKWISE_CONVEYOR,
        MakeRef<CounterClockwiseConveyor>(PathType::NONE, Direction::NONE, Direction::NONE));
    add(EntityIndex::MOVABLE_MATCH_LOCK, MakeRef<MovableMatchLock>(1));
    add(EntityIndex::MOVABLE_SPECIAL_BLOCKER_PIECE, MakeRef<MovableSpecialBlockerPiece>(1));
    add(EntityIndex::FIXED_SPECIAL_BLOCKER_PIECE, MakeRef<FixedSpecialBlockerPiece>(1));
    add(EntityIndex::MAKE_GROW_PIECE, MakeRef<MakeGrowPiece>(1));
    add(EntityIndex::ADD_MOVE_PIECE, MakeRef<AddMovePiece>(1, 1));
    add(EntityIndex::GENERATE_GROW_PIECE, MakeRef<GenerateGrowPiece>());
    add(EntityIndex::CREATOR_PIECE, MakeRef<CreatorPiece>(creatorEntities_));
    add(EntityIndex::PERMANENT_ROAD, MakeRef<PermanentRoad>(Direction::NONE, Direction::NONE));
    add(EntityIndex::REMOVABLE_ROAD, MakeRef<RemovableRoad>(Direction::NONE, Direction::NONE));
    add(EntityIndex::FOLLOWER_GOAL, MakeRef<FollowerGoal>(0));
    add(EntityIndex::FOLLOWER_SENDER_PIECE, MakeRef<FollowerSenderPiece>(ColorIndex::RANDOM));
    add(EntityIndex::FOLLOWER_RECEIVER_PIECE, MakeRef<FollowerReceiverPiece>());
    add(EntityIndex::SWITCH_PANEL, MakeRef<SwitchPanel>(0));
    add(EntityIndex::CHANGE_COLOR_PANEL, MakeRef<ChangeColorPanel>(ColorIndex::ALL));
    add(EntityIndex::TOP_WALL, MakeRef<TopWall>());
    add(EntityIndex::RIGHT_WALL, MakeRef<RightWall>());
    add(EntityIndex::SHORT_CROSS_PIECE, MakeRef<ShortCrossPiece>(ColorIndex::RANDOM));
    add(EntityIndex::FLY_AWAY_BLOCKER_PIECE, MakeRef<FlyAwayBlockerPiece>(1, 1));
    add(EntityIndex::PASS_THROUGH_BLOCKER, MakeRef<PassThroughBlocker>(1));
    add(EntityIndex::EAT_COLOR_PIECE, MakeRef<EatColorPanel>(ColorIndex::RANDOM));
    add(EntityIndex::PERMANENT_BLOCKER_PIECE, MakeRef<PermanentBlockerPiece>());
    add(EntityIndex::SQUARE_EXPLOSION_PIECE, MakeRef<SquareExplosionPiece>(1));
    add(EntityIndex::CROSS_EXPLOSION_PIECE, MakeRef<CrossExplosionPiece>(1));
    add(EntityIndex::UNMOVABLE_MATCH_LOCK, MakeRef<UnmovableMatchLock>(1));
    add(EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE,
        MakeRef<DirectionClearBlockerPiece>(1, ColorIndex::RANDOM, Direction::UP, 1, 1));
    add(EntityIndex::PERMANENT_PIECE_SPREADER, MakeRef<PermanentPieceSpreader>(2, 2));
    add(EntityIndex::PASS_THROUGH_MATCH_LOCK, MakeRef<PassThroughMatchLock>(1));
    add(EntityIndex::MAKE_DURABLE_COVER_PANEL, MakeRef<MakeDurableCoverPanel>());
    add(EntityIndex::DURABLE_COVER, MakeRef<DurableCover>(1));
    add(EntityIndex::HIT_MISSION_BLOCKER_PIECE, MakeRef<HitMissionBlockerPiece>());
    add(EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE, MakeRef<MovableColorBlockerPiece>(ColorIndex::RANDOM));
    // What a simulated board's creators drop.
    add(EntityIndex::DUMMY, MakeRef<DummyPiece>());
}

}  // namespace custom
