// What every kind of the game's catalogue can and cannot do for its whole life.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/entities/rect/colour_collectors.h"

namespace {

using namespace kestrova;

// The fixed answers of an entity that differ from a plain entity's, by name in the header's order.
std::string FixedAnswers(const Entity& e) {
    // The result is compared as a whole string, so the order of the note calls below is part of
    // the expected texts: moving a call means reordering the words in the table too.
    std::string out;
    // Adds a name only when the answer differs. The space goes before every name but the first,
    // which leaves no stray space at either end to upset the comparison.
    const auto note = [&](bool differs, const char* name) {
        if (!differs) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    note(e.PreventMove(), "PreventMove");
    note(e.PreventMoveOnConveyor(), "PreventMoveOnConveyor");
    note(e.PreventMatch(), "PreventMatch");
    // A leading exclamation mark belongs to an answer that is true for a plain entity, so it is
    // noted when false. An entity whose CanPlacePiece is false adds \"!CanPlacePiece\"; one that
    // answers true adds nothing.
    note(!e.PreventSendSplashHit(), "!PreventSendSplashHit");
    note(e.PreventSingleTouch(), "PreventSingleTouch");
    note(!e.CanPlacePiece(), "!CanPlacePiece");
    note(e.CanPassThrough(), "CanPassThrough");
    note(e.PreventShuffle(), "PreventShuffle");
    note(e.CanShuffle(), "CanShuffle");
    note(e.CanGrow(), "CanGrow");
    note(e.PreventPropagate(), "PreventPropagate");
    note(e.CanPropagate(), "CanPropagate");
    // The plain answer here depends on the layer: true above 9999, false up to it. An entity on
    // layer 10000 that answers false is noted, while one on layer 9999 that answers false is not,
    // since that is what its layer gives anyway.
    note(e.CanBeHidden() != (ToInt(e.GetLayer()) > 9999), "NeverHidden");
    note(e.PreventSpread(), "PreventSpread");
    note(!e.CanDestroy(), "!CanDestroy");
    note(e.PreventMerge(), "PreventMerge");
    note(e.PreventClimberChange(), "PreventClimberChange");
    note(e.IgnoresSplash(), "IgnoresSplash");
    // Stays empty for an entity that answers like a plain one throughout.
    return out;
}

// Every kind of the catalogue, with the answers that its constructor sets (or its family's).
TEST(EntityCatalogue, EveryKindSetsItsFixedAnswersOnce) {
    // A new kind in the catalogue needs a row here, with the words in the order of the note calls.
    // Where a text spans two literals they are joined as they stand, so the first must end in a
    // space: \"PreventPropagate \" followed by \"PreventSpread\" gives two words, without the
    // space one.
    const std::map<EntityIndex, std::string> expected{
        {EntityIndex::NORMAL_PIECE,
         "!PreventSendSplashHit !CanPlacePiece CanShuffle CanGrow CanPropagate IgnoresSplash"},
        {EntityIndex::LINE_PIECE, "!PreventSendSplashHit !CanPlacePiece CanPropagate IgnoresSplash"},
        {EntityIndex::BOMB_PIECE, "!PreventSendSplashHit !CanPlacePiece CanPropagate IgnoresSplash"},
        {EntityIndex::RAINBOW_PIECE, "!PreventSendSplashHit !CanPlacePiece CanPropagate IgnoresSplash"},
        {EntityIndex::CROSS_PIECE, "!PreventSendSplashHit !CanPlacePiece CanGrow CanPropagate IgnoresSplash"},
        {EntityIndex::MOVABLE_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FIXED_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FIXED_COLOR_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::TREASURE_PIECE, "PreventMatch !CanPlacePiece NeverHidden"},
        {EntityIndex::CLIMBER_PIECE, "!PreventSendSplashHit !CanPlacePiece"},
        {EntityIndex::MYSTERY_PIECE, "!PreventSendSplashHit !CanPlacePiece"},
        {EntityIndex::TIME_BOMB_PIECE, "!PreventSendSplashHit !CanPlacePiece"},
        {EntityIndex::GROW_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::SHORT_CROSS_PIECE,
         "!PreventSendSplashHit !CanPlacePiece CanGrow CanPropagate IgnoresSplash"},
        {EntityIndex::FIXED_SPECIAL_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::NORMAL_CONVEYOR, "!PreventSendSplashHit PreventSpread !CanDestroy"},
        {EntityIndex::TURN_ON_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::MAKE_GROW_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE,
         "PreventMatch !CanPlacePiece NeverHidden PreventSpread"},
        {EntityIndex::MOVABLE_SPECIAL_BLOCKER_PIECE,
         "PreventMatch !CanPlacePiece PreventShuffle PreventSpread"},
        {EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::REGENERATE_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE,
         "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::TREASURE_GOAL, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::NORMAL_SHADE, "!PreventSendSplashHit CanGrow PreventSpread"},
        {EntityIndex::FIXED_MATCH_LOCK,
         "PreventMove PreventSingleTouch PreventShuffle PreventPropagate PreventSpread PreventClimberChange"},
        {EntityIndex::MOVABLE_MATCH_LOCK,
         "PreventSingleTouch PreventShuffle PreventPropagate PreventSpread PreventClimberChange"},
        {EntityIndex::CLIMBER_CHANGER, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::PUZZLE, "!PreventSendSplashHit"},
        {EntityIndex::ADD_MOVE_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::GENERATE_GROW_PIECE, "PreventMatch !CanPlacePiece PreventSpread !CanDestroy"},
        {EntityIndex::CAPTURE_PIECE, "PreventMatch !CanPlacePiece"},
        {EntityIndex::MIXED_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::EAT_COLOR_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::HIT_ALL_PIECE, "PreventMatch !CanPlacePiece NeverHidden PreventSpread"},
        {EntityIndex::FLY_AWAY_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::LINE_RESISTANCE_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::CHAMELEON_PIECE, "!PreventSendSplashHit !CanPlacePiece"},
        {EntityIndex::PERMANENT_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread !CanDestroy"},
        {EntityIndex::COLLECT_COLOR_PIECE, "PreventMove !CanPlacePiece NeverHidden PreventSpread"},
        {EntityIndex::PASS_THROUGH_BLOCKER, "PreventMatch !CanPlacePiece CanPassThrough PreventSpread"},
        {EntityIndex::ABSORB_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::GROUP_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FLY_AWAY_PIECE,
         "!PreventSendSplashHit !CanPlacePiece CanGrow CanPropagate IgnoresSplash"},
        {EntityIndex::ROLL_UP, "PreventMatch !CanPlacePiece CanPassThrough PreventSpread"},
        {EntityIndex::CHAIN_OBSTACLE_PIECE, "!CanPlacePiece PreventSpread"},
        {EntityIndex::SQUARE_EXPLOSION_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::SPIN_HIT_PIECE, "PreventMatch !CanPlacePiece NeverHidden PreventSpread"},
        {EntityIndex::CROSS_EXPLOSION_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE, "PreventMatch !CanPlacePiece NeverHidden PreventSpread"},
        {EntityIndex::HIT_MISSION_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::DEFAULT_CREATOR, "PreventMove !CanPlacePiece PreventSpread"},
        {EntityIndex::CREATOR_PIECE, "PreventMove !CanPlacePiece PreventSpread"},
        {EntityIndex::CAPTURE_LOCK,
         "PreventMove PreventMatch PreventSingleTouch !CanPlacePiece PreventShuffle PreventPropagate "
         "PreventSpread PreventClimberChange"},
        {EntityIndex::BLOCKER_LOCK,
         "PreventMove PreventMatch PreventSingleTouch PreventShuffle PreventPropagate PreventSpread "
         "PreventClimberChange"},
        {EntityIndex::MOVABLE_CAPTURE_LOCK,
         "PreventMatch PreventSingleTouch !CanPlacePiece PreventShuffle PreventPropagate PreventSpread "
         "PreventClimberChange"},
        {EntityIndex::FIXED_CHANGEABLE_LOCK,
         "PreventMove PreventSingleTouch PreventShuffle PreventPropagate PreventSpread PreventClimberChange"},
        {EntityIndex::UNMOVABLE_MATCH_LOCK,
         "PreventMove PreventSingleTouch PreventPropagate PreventClimberChange"},
        {EntityIndex::SPREAD, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::ENTRANCE_PORTAL, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::EXIT_PORTAL, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::SWITCH_PANEL, "!PreventSendSplashHit PreventSpread"},
        {EntityIndex::CHANGE_COLOR_PANEL, "!PreventSendSplashHit PreventSpread"},
        {EntityIndex::PERMANENT_ROAD, "!PreventSendSplashHit PreventSpread !CanDestroy"},
        {EntityIndex::FOLLOWER_GOAL, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FOLLOWER_BLOCKER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FOLLOWER_RECEIVER_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::FOLLOWER_SENDER_PIECE, "!PreventSendSplashHit !CanPlacePiece"},
        {EntityIndex::REMOVABLE_ROAD, "!PreventSendSplashHit !CanDestroy"},
        {EntityIndex::TOP_WALL, "!PreventSendSplashHit"},
        {EntityIndex::RIGHT_WALL, "!PreventSendSplashHit"},
        {EntityIndex::CLOCKWISE_CONVEYOR, "!PreventSendSplashHit PreventSpread !CanDestroy"},
        {EntityIndex::COUNTER_CLOCKWISE_CONVEYOR, "!PreventSendSplashHit PreventSpread !CanDestroy"},
        {EntityIndex::PERMANENT_PIECE_SPREADER,
         "PreventMatch !CanPlacePiece NeverHidden PreventSpread !CanDestroy"},
        {EntityIndex::PASS_THROUGH_MATCH_LOCK,
         "PreventSingleTouch PreventPropagate PreventSpread PreventClimberChange"},
        {EntityIndex::CREATE_SPECIAL_PIECE_PANEL, "PreventMove !CanPlacePiece PreventSpread"},
        {EntityIndex::MAKE_DURABLE_COVER_PANEL, "!PreventSendSplashHit PreventSpread"},
        {EntityIndex::FILL_COLOR_PIECE, "PreventMatch !CanPlacePiece PreventSpread"},
        {EntityIndex::DURABLE_COVER, "CanShuffle PreventPropagate PreventMerge PreventClimberChange"},
        {EntityIndex::MISSION_ENTITY_SPREADER, "PreventMatch !CanPlacePiece PreventSpread !CanDestroy"},
        {EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER, "!CanPlacePiece"},
        {EntityIndex::TILE_MODIFIER, ""},
        {EntityIndex::DROP_DIRECTION_MODIFIER, ""},
        {EntityIndex::DUMMY, "!CanPlacePiece PreventSpread"},
    };
    custom::CustomGameInitializer initializer;
    // Equal sizes together with the lookup of each template below make the two sets of kinds the
    // same. Without this line a row whose template was removed would go unnoticed.
    ASSERT_EQ(initializer.EntityTemplates().size(), expected.size());
    for (const auto& [index, prototype] : initializer.EntityTemplates()) {
        SCOPED_TRACE(ToInt(index));
        // Stops before at() could throw for a kind without a row, and the trace above then names
        // the index.
        ASSERT_TRUE(expected.contains(index));
        EXPECT_EQ(FixedAnswers(*prototype), expected.at(index));
        // A clone answers as its prototype.
        EXPECT_TRUE(prototype->Clone()->Rules() == prototype->Rules());
    }
}

// The engine's kinds that the game's catalogue leaves out.
TEST(EntityCatalogue, KindsOfOtherGamesSetTheirFixedAnswersToo) {
    // These are made directly, since there is no template to take them from. The constructor
    // arguments only bring the entity into being; the expected words are those of its kind.
    const std::pair<host::Ref<Entity>, std::string> cases[] = {
        {host::MakeRef<BossPiece>(ColorIndex::RANDOM, 2, 2),
         "PreventMoveOnConveyor PreventMatch !CanPlacePiece NeverHidden PreventSpread"},
        {host::MakeRef<MovingMolePiece>(), "PreventMatch !CanPlacePiece PreventShuffle"},
        {host::MakeRef<CollectColorLock>(1, ColorIndex::RANDOM),
         "PreventMove PreventMatch PreventSingleTouch !CanPlacePiece PreventShuffle "
         "PreventPropagate NeverHidden PreventSpread PreventClimberChange"},
        {host::MakeRef<BlankModifier>(), ""},
        {host::MakeRef<ReverseGravityPanel>(), "!PreventSendSplashHit"},
    };
    // A plain expectation lets the remaining cases run after a failure, and the printed index
    // tells which one failed.
    for (const auto& [entity, expected] : cases)
        EXPECT_EQ(FixedAnswers(*entity), expected) << ToInt(entity->Index());
}

// A copy in a colour (a creator's new piece) stands as a clone recoloured: of the same class, with
// the same colour, record, answers and count of colour changes.
TEST(EntityCatalogue, EveryKindCopiedInAColourStandsAsItsCloneRecoloured) {
    // Two ways to the same piece are compared for every kind: CloneInColour in one call, and Clone
    // followed by SetColor. Whatever SetColor does beyond storing the colour has to be matched by
    // CloneInColour.
    custom::CustomGameInitializer initializer;
    // Plain pointers suffice, because the initializer and enginePiece own the prototypes and both
    // outlive the loop. Nothing below changes a prototype.
    std::vector<const Entity*> kinds;
    for (const auto& [index, prototype] : initializer.EntityTemplates())
        kinds.push_back(prototype.Get());
    // Adds the engine's own NormalPiece to the kinds of the catalogue. Its colour 3 means that the
    // copy in colour 2 is a real change.
    const auto enginePiece = host::MakeRef<NormalPiece>(ColorIndex(3));
    kinds.push_back(enginePiece.Get());
    for (const Entity* prototype : kinds) {
        SCOPED_TRACE(ToInt(prototype->Index()));
        // The target must differ from the present colour, or the test would not show a
        // recolouring. A prototype in colour 2 is copied in 4, one in colour 3 in 2. Kinds without
        // a colour also get 2, as a mere argument.
        const ColorIndex colour = prototype->AsColor() && prototype->AsColor()->GetColor() == ColorIndex(2)
                                      ? ColorIndex(4)
                                      : ColorIndex(2);
        const host::Ref<Entity> copied = prototype->CloneInColour(colour);
        const host::Ref<Entity> recoloured = prototype->Clone();
        // A kind without a colour is left as cloned, so for it CloneInColour has to give the same
        // as a plain clone.
        if (IColor* coloured = recoloured->AsColor()) coloured->SetColor(colour);
        // Both handles are dereferenced next, so an empty copy must end the test here.
        ASSERT_TRUE(copied);
        // typeid needs the object itself to see its real class; applied to the handle it would
        // give only the handle's type.
        const Entity& copy = *copied;
        const Entity& clone = *recoloured;
        EXPECT_EQ(typeid(copy), typeid(clone));
        EXPECT_EQ(copied->CompareTo(recoloured.Get()), 0);
        EXPECT_EQ(copied->ToString(), recoloured->ToString());
        EXPECT_TRUE(copied->Rules() == recoloured->Rules());
        // The recoloured clone has been through SetColor, so its count includes whatever that call
        // added. The direct copy must arrive at the same number although it took another way.
        EXPECT_EQ(copied->GroupingVersion(), recoloured->GroupingVersion());
        EXPECT_EQ(copied->ListAnswers(), recoloured->ListAnswers());
        // The comparisons above would also hold if both ways ignored the colour. This one ties the
        // copy to the colour that was asked for.
        if (const IColor* coloured = copied->AsColor()) EXPECT_EQ(coloured->GetColor(), colour);
    }
}

// A piece keeps its part of its tile's grouping colour while its count of colour changes stays, so
// every kind that can be recoloured counts each way it can be: a new colour, a new record, a start
// and an end of motion.
TEST(EntityCatalogue, EveryKindCountsTheChangesOfItsColour) {
    custom::CustomGameInitializer initializer;
    // The list starts with two kinds that have no template, then takes in the whole catalogue. It
    // holds owning handles, unlike the test above, because these entities are made just for it.
    std::vector<host::Ref<Entity>> kinds{host::MakeRef<BossPiece>(ColorIndex::RANDOM, 2, 2),
                                         host::MakeRef<CollectColorLock>(1, ColorIndex::RANDOM)};
    // Clones are used because the loop recolours and moves its entities, which must not touch the
    // initializer's prototypes.
    for (const auto& [index, prototype] : initializer.EntityTemplates())
        kinds.push_back(prototype->Clone());
    for (const auto& entity : kinds) {
        SCOPED_TRACE(ToInt(entity->Index()));
        // The baseline for the first step. Only a difference from it counts, so a kind may start
        // at whatever number its construction left.
        std::uint32_t seen = entity->GroupingVersion();
        // What a tile reads of its piece's grouping colour is kept with the piece until the count
        // moves: after each change it answers as the piece does now.
        const auto counted = [&] {
            // Any difference will do, not just a step of one: going from 5 to 7 in a single call
            // is still one change seen.
            const bool moved = entity->GroupingVersion() != seen;
            // Has to follow the comparison. Moving the baseline up makes the next call judge only
            // what happened since this one.
            seen = entity->GroupingVersion();
            // Works out the expected colour afresh from the live state. A matchable piece of
            // colour 1 gives 1 at rest and NONE while it moves.
            const ColorIndex colour =
                entity->IsMoving() || !entity->CanMatch() ? ColorIndex::NONE : entity->GetColor();
            // NO_COLOR is folded into NONE for grouping. If the kept answer were not renewed after
            // a change, it would differ from the fresh one here even when the count had moved.
            EXPECT_EQ(entity->PieceGroupingColor(),
                      colour == ColorIndex::NO_COLOR ? ColorIndex::NONE : colour);
            return moved;
        };
        (void)counted();
        // Kinds without a colour skip this step and go on to the others.
        if (IColor* colour = entity->AsColor()) {
            // Picks a colour other than the present one: 1 becomes 2, and anything else, RANDOM
            // included, becomes 1. Setting the same colour again would be no fair test of the
            // count.
            colour->SetColor(colour->GetColor() == ColorIndex(1) ? ColorIndex(2) : ColorIndex(1));
            EXPECT_TRUE(counted()) << "a new colour";
        }
        // Not every entity has a record; those without one are not asked to count it.
        if (const Parameter* record = entity->GetParameter()) {
            const auto copy = record->Clone();
            // The new record is a clone of the entity's own, and setting it must count all the
            // same. The local copy keeps ownership and is freed at the end of this block, while
            // the entity lives on.
            entity->SetParameter(copy.get());
            EXPECT_TRUE(counted()) << "a new record";
        }
        // From here the grouping colour must read NONE, whatever was set above, until the motion
        // ends.
        entity->SetMoving(true);
        EXPECT_TRUE(counted()) << "a start of motion";
        // Repeating the same value must leave the count alone, for nothing a tile reads has
        // changed. This is the one step of the loop that expects no movement.
        entity->SetMoving(true);
        EXPECT_FALSE(counted()) << "no change";
        // Brings back the colour from before the motion, if the piece can match, so the kept NONE
        // has to be dropped and the count must move again.
        entity->SetMoving(false);
        EXPECT_TRUE(counted()) << "an end of motion";
    }
}

}  // namespace
