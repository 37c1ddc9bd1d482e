// The entity tables of the game initializer: one prototype per kind a level may hold, and the
// ready-made entities that creators drop, spreaders spread, special-piece panels make and mystery
// pieces turn into. Every entry is an object of its own, even where two entries agree.

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/entities/floor/paths.h"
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

using host::MakeRef;
using Blocker = CustomMovableBlockerPiece::TYPE;
using Treasure = CustomTreasurePiece::TYPE;

// A caller that leaves out spriteName, as the spreader and special-piece tables do, gets an entry
// with an empty sprite name.
CreatorDetail Detail(std::string name, host::Ref<Entity> entity, int priority, std::string spriteName = {}) {
    return CreatorDetail{std::move(name), std::move(entity), priority, std::move(spriteName)};
}

// The first argument is fixed at 1, so the two uses differ only in colour: the creator table
// passes ALL, the ABSORB_PIECE prototype NO_COLOR.
host::Ref<Entity> CrystalOf(ColorIndex color) {
    return MakeRef<CustomAbsorbPiece>(1, color);
}

}  // namespace

// Must run before BuildGlobalSettings, which loops over creatorEntities_, and before
// BuildEntityTemplates, which hands that table to both creator prototypes. With the table still
// empty, the loop would add no spawn settings. A second call would replace the tables with new
// entity objects, while the settings were already given the old ones.
void CustomGameInitializer::BuildCreatorTables() {
    // These entries are plain pairs of a name and an entity, without the priority and sprite of
    // the tables below. Their arguments match the prototypes of the same kinds: line and bomb have
    // NO_COLOR, while the rainbow has RANDOM.
    mysteryEntities_ = {
        {"Line Piece", MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::RANDOM)},
        {"Bomb Piece", MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR)},
        {"Rainbow Piece", MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM)},
    };

    // An entry added here also reaches both creator prototypes and BuildGlobalSettings, which
    // makes a spawn setting for it unless it is treasure: the 16 entries give 15 such settings.
    // The class alone does not identify an entry, since the two line pieces differ only in
    // direction and the three CustomMovableBlockerPiece entries in their count and TYPE.
    creatorEntities_ = {
        Detail("싱커", MakeRef<CustomTreasurePiece>(Treasure::ALL), 1, "smallSinker01"),
        Detail("레인보우", MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM), 2, "book_rainbow"),
        Detail("로켓 세로", MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::VERTICAL), 2,
               "linebreaker_col"),
        Detail("로켓 가로", MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::HORIZONTAL), 2,
               "linebreaker_row"),
        Detail("폭탄", MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR), 2, "bomb"),
        Detail("블럭커: 매직볼", MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL), 2, "MagicBall"),
        Detail("블럭커: 모래시계", MakeRef<CustomMovableBlockerPiece>(2, Blocker::SANDGLASS), 2,
               "sandglass_1"),
        Detail("블럭커: 조각상", MakeRef<CustomMovableBlockerPiece>(3, Blocker::WOODEN_STATUE), 2,
               "Statue_3"),
        Detail("블럭커: 매직볼 컬러", MakeRef<MovableColorBlockerPiece>(ColorIndex::RANDOM), 2,
               "MagicBall_Rainbow"),
        Detail("네온사인", MakeRef<CustomChameleonPiece>(ColorIndex::RANDOM), 2, "blocker_around_lemonade_m"),
        Detail("스페셜 블럭커", MakeRef<MovableSpecialBlockerPiece>(1), 2, "Birdcage"),
        Detail("오븐", MakeRef<CustomRegenerateBlockerPiece>(RegenerateType::RegenerateAll, 2), 2,
               "LIFE2_AROUND_DUALATTACK_2"),
        Detail("크리스탈", CrystalOf(ColorIndex::ALL), 2, "Crystal"),
        Detail("블록 하우스", MakeRef<CustomMysteryPiece>(ColorIndex::NO_COLOR, 3), 2, "lamp_3"),
        Detail("증식", MakeRef<CustomGrowPiece>(1, 1), 2, "obstacle_snowman1"),
        Detail("비누", MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1), 2, "AROUND_SPAWNMULTILAYER"),
    };

    // Coloured pieces are RANDOM here, including the line, bomb and mystery pieces that the
    // creator table makes with NO_COLOR. The priority is 1 throughout. Go by the constructor and
    // not by the label when changing an entry: the two entries for doughnut and egg are
    // CustomMovableBlockerPiece objects, while honeybread is a MakeGrowPiece.
    spreaderEntities_ = {
        Detail("Normal Piece", MakeRef<CustomNormalPiece>(ColorIndex::RANDOM), 1),
        Detail("Bomb Piece", MakeRef<CustomBombPiece>(ColorIndex::RANDOM), 1),
        Detail("Line Piece: Random", MakeRef<CustomLinePiece>(ColorIndex::RANDOM, LineDirection::RANDOM), 1),
        Detail("Line Piece: Vertical", MakeRef<CustomLinePiece>(ColorIndex::RANDOM, LineDirection::VERTICAL),
               1),
        Detail("Line Piece: Horizontal",
               MakeRef<CustomLinePiece>(ColorIndex::RANDOM, LineDirection::HORIZONTAL), 1),
        Detail("XPiece", MakeRef<CustomCrossPiece>(ColorIndex::RANDOM), 1),
        Detail("Rainbow Piece", MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM), 1),
        Detail("Deririvid", MakeRef<CustomChameleonPiece>(ColorIndex::RANDOM), 1),
        Detail("Movable Blocker: doughnut", MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL), 1),
        Detail("Movable Blocker: egg", MakeRef<CustomMovableBlockerPiece>(2, Blocker::SANDGLASS), 1),
        Detail("Movable Blocker: honeybread", MakeRef<MakeGrowPiece>(1), 1),
        Detail("Mystery", MakeRef<CustomMysteryPiece>(ColorIndex::RANDOM, 3), 1),
        Detail("TimeBomb", MakeRef<CustomTimeBombPiece>(ColorIndex::RANDOM, 10), 1),
        Detail("Climber", MakeRef<CustomClimberPiece>(ColorIndex::RANDOM), 1),
        Detail("FlyAwayPiece", MakeRef<CustomFlyAwayPiece>(ColorIndex::RANDOM), 1),
        Detail("LineResistancePiece", MakeRef<CustomLineResistancePiece>(1), 1),
    };

    // The line piece has one entry per direction and none with LineDirection::RANDOM, so whoever
    // picks an entry from this table also picks the direction. The colour stays RANDOM in all
    // four.
    specialPieceEntities_ = {
        Detail("Bomb Piece: Random", MakeRef<CustomBombPiece>(ColorIndex::RANDOM), 1),
        Detail("Line Piece - Color: Random, Line: Vertical",
               MakeRef<CustomLinePiece>(ColorIndex::RANDOM, LineDirection::VERTICAL), 1),
        Detail("Line Piece - Color: Random, Line: Horizontal",
               MakeRef<CustomLinePiece>(ColorIndex::RANDOM, LineDirection::HORIZONTAL), 1),
        Detail("Cross Piece - Color: Random", MakeRef<CustomCrossPiece>(ColorIndex::RANDOM), 1),
    };
}

// Needs the creator tables and color4Names_ filled, because some prototypes are built from them.
// The lookup table at the end is derived from the finished map, so new prototypes belong above it.
void CustomGameInitializer::BuildEntityTemplates() {
    // Assigns by index, so adding the same index twice keeps only the later entity, without any
    // error. Each kind therefore needs its own add, even when two kinds use the same class.
    auto add = [this](EntityIndex index, host::Ref<Entity> entity) {
        entityTemplates_[index] = std::move(entity);
    };

    add(EntityIndex::NORMAL_PIECE, MakeRef<CustomNormalPiece>(ColorIndex::RANDOM));
    // Line, bomb and mystery prototypes carry NO_COLOR, while normal, cross and rainbow ones carry
    // RANDOM. The two values are not interchangeable defaults, so a new colour piece needs a
    // deliberate choice between them.
    add(EntityIndex::LINE_PIECE, MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::RANDOM));
    add(EntityIndex::CROSS_PIECE, MakeRef<CustomCrossPiece>(ColorIndex::RANDOM));
    add(EntityIndex::BOMB_PIECE, MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR));
    add(EntityIndex::RAINBOW_PIECE, MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM));
    // One prototype stands for the whole class, whatever the TYPE: the sandglass with 2 and the
    // wooden statue with 3 appear only as creator entries and have no index of their own in this
    // map.
    add(EntityIndex::MOVABLE_BLOCKER_PIECE, MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL));
    add(EntityIndex::FIXED_BLOCKER_PIECE, MakeRef<CustomFixedBlockerPiece>(1));
    add(EntityIndex::FIXED_COLOR_BLOCKER_PIECE, MakeRef<CustomFixedColorBlockerPiece>(ColorIndex::RANDOM));
    add(EntityIndex::TREASURE_PIECE, MakeRef<CustomTreasurePiece>(Treasure::ALL));
    add(EntityIndex::CLIMBER_PIECE, MakeRef<CustomClimberPiece>(ColorIndex::RANDOM));
    add(EntityIndex::MYSTERY_PIECE, MakeRef<CustomMysteryPiece>(ColorIndex::NO_COLOR, 3));
    // The second argument is 0 here, while the spreader table builds the same class with 10, so a
    // time bomb cloned from this prototype does not start with the spreader's value.
    add(EntityIndex::TIME_BOMB_PIECE, MakeRef<CustomTimeBombPiece>(ColorIndex::RANDOM, 0));
    // BuildStates makes another shade with the same arguments for its spreader check. The two are
    // separate objects, so a change to one does not reach the other.
    add(EntityIndex::NORMAL_SHADE, MakeRef<CustomNormalShade>(1, 0));
    // Given the same table as CREATOR_PIECE below, so an entry added to creatorEntities_ is
    // offered to both kinds of creator.
    add(EntityIndex::DEFAULT_CREATOR, MakeRef<DefaultCreator>(creatorEntities_));
    add(EntityIndex::TILE_MODIFIER, MakeRef<TileModifier>(false, false));
    // DOWN is an exception: the portals, goals, conveyors, roads and the roll-up that take a
    // Direction are built with NONE, so those prototypes name no direction of their own.
    add(EntityIndex::DROP_DIRECTION_MODIFIER, MakeRef<DropDirectionModifier>(Direction::DOWN));
    add(EntityIndex::FIXED_CHANGEABLE_LOCK, MakeRef<CustomFixedChangeableLock>(1));
    // Stored match locks of older levels load as changeable locks.
    add(EntityIndex::FIXED_MATCH_LOCK, MakeRef<CustomFixedChangeableLock>(1));
    add(EntityIndex::ENTRANCE_PORTAL,
        MakeRef<CustomEntrancePortal>(CustomEntrancePortal::DISPLAY_VISIBLE, Direction::NONE, 0));
    add(EntityIndex::EXIT_PORTAL,
        MakeRef<CustomExitPortal>(CustomExitPortal::DISPLAY_VISIBLE, Direction::NONE, 0));
    // Same arguments as the grow piece in the creator table. If the starting values should change
    // for both, both places have to be edited.
    add(EntityIndex::GROW_PIECE, MakeRef<CustomGrowPiece>(1, 1));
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
    add(EntityIndex::TURN_ON_PIECE, MakeRef<CustomTurnOnPiece>(1));
    add(EntityIndex::MAKE_GROW_PIECE, MakeRef<MakeGrowPiece>(1));
    add(EntityIndex::PUZZLE, MakeRef<CustomPuzzle>(1, 1));
    add(EntityIndex::ADD_MOVE_PIECE, MakeRef<AddMovePiece>(1, 1));
    add(EntityIndex::GENERATE_GROW_PIECE, MakeRef<GenerateGrowPiece>());
    // Depends on BuildCreatorTables having run, just as DEFAULT_CREATOR does.
    add(EntityIndex::CREATOR_PIECE, MakeRef<CreatorPiece>(creatorEntities_));
    add(EntityIndex::CAPTURE_LOCK, MakeRef<CustomCaptureLock>(1));
    add(EntityIndex::CAPTURE_PIECE, MakeRef<CustomCapturePiece>(CustomCapturePiece::DISPLAY_DUCK));
    add(EntityIndex::MOVABLE_CAPTURE_LOCK, MakeRef<CustomMovableCaptureLock>(1));
    add(EntityIndex::BLOCKER_LOCK, MakeRef<CustomBlockerLock>(1));
    add(EntityIndex::SPREAD, MakeRef<CustomSpread>());
    add(EntityIndex::PERMANENT_ROAD, MakeRef<PermanentRoad>(Direction::NONE, Direction::NONE));
    add(EntityIndex::REMOVABLE_ROAD, MakeRef<RemovableRoad>(Direction::NONE, Direction::NONE));
    add(EntityIndex::FOLLOWER_GOAL, MakeRef<FollowerGoal>(0));
    add(EntityIndex::FOLLOWER_BLOCKER_PIECE, MakeRef<CustomFollowerBlockerPiece>());
    add(EntityIndex::FOLLOWER_SENDER_PIECE, MakeRef<FollowerSenderPiece>(ColorIndex::RANDOM));
    add(EntityIndex::FOLLOWER_RECEIVER_PIECE, MakeRef<FollowerReceiverPiece>());
    add(EntityIndex::SWITCH_PANEL, MakeRef<SwitchPanel>(0));
    add(EntityIndex::CHANGE_COLOR_PANEL, MakeRef<ChangeColorPanel>(ColorIndex::ALL));
    add(EntityIndex::MIXED_BLOCKER_PIECE, MakeRef<CustomMixedBlockerPiece>(1));
    add(EntityIndex::TOP_WALL, MakeRef<TopWall>());
    add(EntityIndex::RIGHT_WALL, MakeRef<RightWall>());
    add(EntityIndex::SHORT_CROSS_PIECE, MakeRef<ShortCrossPiece>(ColorIndex::RANDOM));
    add(EntityIndex::FLY_AWAY_BLOCKER_PIECE, MakeRef<FlyAwayBlockerPiece>(1, 1));
    add(EntityIndex::PASS_THROUGH_BLOCKER, MakeRef<PassThroughBlocker>(1));
    // NO_COLOR, unlike the creator table's crystal, which is made with ALL. Both go through
    // CrystalOf, so a change of its fixed argument affects both.
    add(EntityIndex::ABSORB_PIECE, CrystalOf(ColorIndex::NO_COLOR));
    add(EntityIndex::EAT_COLOR_PIECE, MakeRef<EatColorPanel>(ColorIndex::RANDOM));
    add(EntityIndex::LINE_RESISTANCE_PIECE, MakeRef<CustomLineResistancePiece>(1));
    add(EntityIndex::CHAMELEON_PIECE, MakeRef<CustomChameleonPiece>(ColorIndex::RANDOM));
    add(EntityIndex::PERMANENT_BLOCKER_PIECE, MakeRef<PermanentBlockerPiece>());
    // DISPLAY_COLOR4 goes together with color4Names_, which the constructor fills before it calls
    // this method. Choosing another display means choosing the matching name list as well.
    add(EntityIndex::COLLECT_COLOR_PIECE,
        MakeRef<CustomCollectColorPiece>(CustomCollectColorPiece::DISPLAY_COLOR4, color4Names_));
    add(EntityIndex::HIT_ALL_PIECE, MakeRef<CustomHitAllPiece>(8, 8, 2, 2));
    add(EntityIndex::GROUP_BLOCKER_PIECE,
        MakeRef<CustomGroupBlockerPiece>(1, CustomGroupBlockerPiece::DISPLAY_BEIGE));
    add(EntityIndex::FLY_AWAY_PIECE, MakeRef<CustomFlyAwayPiece>(ColorIndex::RANDOM));
    add(EntityIndex::CHAIN_OBSTACLE_PIECE, MakeRef<CustomChainObstaclePiece>(1));
    add(EntityIndex::SQUARE_EXPLOSION_PIECE, MakeRef<SquareExplosionPiece>(1));
    add(EntityIndex::SPIN_HIT_PIECE, MakeRef<CustomSpinHitPiece>(8, 8, 2, 2));
    add(EntityIndex::CROSS_EXPLOSION_PIECE, MakeRef<CrossExplosionPiece>(1));
    add(EntityIndex::ROLL_UP, MakeRef<CustomRollUp>(PathType::NONE, Direction::NONE, Direction::NONE));
    add(EntityIndex::UNMOVABLE_MATCH_LOCK, MakeRef<UnmovableMatchLock>(1));
    add(EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE,
        MakeRef<DirectionClearBlockerPiece>(1, ColorIndex::RANDOM, Direction::UP, 1, 1));
    add(EntityIndex::PERMANENT_PIECE_SPREADER, MakeRef<PermanentPieceSpreader>(2, 2));
    add(EntityIndex::PASS_THROUGH_MATCH_LOCK, MakeRef<PassThroughMatchLock>(1));
    // The panel receives the initializer while that is still being constructed. The tables, global
    // settings and merge conditions are ready at this point, but the missions, booster steps and
    // states are not, so the panel's constructor must not depend on those.
    add(EntityIndex::CREATE_SPECIAL_PIECE_PANEL, MakeRef<CustomCreateSpecialPiecePanel>(*this));
    add(EntityIndex::FILL_COLOR_PIECE, MakeRef<CustomFillColorPiece>(ColorIndex::RANDOM));
    add(EntityIndex::MAKE_DURABLE_COVER_PANEL, MakeRef<MakeDurableCoverPanel>());
    add(EntityIndex::DURABLE_COVER, MakeRef<DurableCover>(1));
    // Built with the same type and count as the regenerating blocker in the creator table, as a
    // separate object.
    add(EntityIndex::REGENERATE_BLOCKER_PIECE,
        MakeRef<CustomRegenerateBlockerPiece>(RegenerateType::RegenerateAll, 2));
    add(EntityIndex::HIT_MISSION_BLOCKER_PIECE, MakeRef<HitMissionBlockerPiece>());
    add(EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE,
        MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1));
    add(EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE, MakeRef<MovableColorBlockerPiece>(ColorIndex::RANDOM));
    add(EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE,
        MakeRef<CustomFixedSpecialRectBlockerPiece>(3, 3, 2, 2));
    add(EntityIndex::HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE,
        MakeRef<CustomHitReactionMobilityChangeableBlockerPiece>(
            CustomHitReactionMobilityChangeableBlockerPiece::DISPLAY_SNOW, true, 2));
    add(EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE,
        MakeRef<CustomMovableTurnInvincibleBlockerPiece>(true, 1));
    // The second argument is the entity this spreader works with, here a magic ball with count 1.
    // BuildStates gives one of its spreader checks an equal magic ball, so a different entity here
    // calls for a look at that step too.
    add(EntityIndex::MISSION_ENTITY_SPREADER,
        MakeRef<CustomMissionEntitySpreader>(CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER,
                                             MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL)));
    // The inner entity is of TYPE CLOUD, not the magic ball of the spreader above, though both are
    // the same class with count 1.
    add(EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER,
        MakeRef<CustomMovableDestroyWithMissionEntitySpreader>(
            1, MakeRef<CustomMovableBlockerPiece>(1, Blocker::CLOUD)));
    // What a simulated board's creators drop.
    add(EntityIndex::DUMMY, MakeRef<DummyPiece>());

    // A lookup by number beside the map. It holds plain pointers and the map owns the entities, so
    // replacing a prototype after this point would leave its old pointer here. Clearing every slot
    // to null first means a number without a prototype reads as null.
    templateByNumber_.assign(kTemplateTable, nullptr);
    // Only numbers below kTemplateTable get a slot; a kind with a larger number is found through
    // the map alone. A negative number is left out by the same test, since the cast to size_t
    // wraps it: -1 becomes the largest size_t value.
    for (const auto& [index, entity] : entityTemplates_)
        if (const auto number = static_cast<std::size_t>(ToInt(index)); number < kTemplateTable)
            templateByNumber_[number] = entity.Get();
}

}  // namespace custom
