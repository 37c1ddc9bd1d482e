/*
 * Checks how the game's pieces answer hits, splashes, matching and movement on very small boards.
 * HitOn and SplashOn stand in for the hit pipeline: the first hits the piece on a tile and records
 * the HIT state, the second splashes it from another tile. Many of the rules turn on that match
 * state, so the order of calls within a test is part of what it checks. Pieces that cover several
 * tiles are one shared entity added to each tile, and are hit directly. Work that is put off by a
 * frame runs on a scheduler ticked by the test.
 */
#include "custom/rules/entities/pieces.h"

#include <gtest/gtest.h>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/colours_in_play.h"
#include "custom/rules/entities/rect_pieces.h"
#include "host/core/scheduler.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using namespace custom;

// A hit as the hit pipeline sends it: the state is HIT once the entity changed.
HitResult HitOn(test::Board& board, int x, int y, HitType type = HitType::MATCH, Ability* ability = nullptr) {
    Tile& tile = board.At(x, y);
    // The tile must hold a piece, as the result is used without a check.
    Entity* entity = tile.Piece();
    const HitResult result = entity->Hit(*board.controller, tile, type, ability);
    // Tests that hit a piece twice rely on this. Without it the second hit would find the piece
    // ready again and the refusals would not show.
    if (result.changed) entity->SetMatchState(MatchState::HIT);
    return result;
}

// Unlike HitOn it leaves the match state alone, so one piece can be splashed several times in a
// row. The calling tile's piece is passed along, and its colour is what some pieces react to.
HitResult SplashOn(test::Board& board, int x, int y, int fromX, int fromY, HitType type = HitType::MATCH) {
    Tile& tile = board.At(x, y);
    Tile& caller = board.At(fromX, fromY);
    return tile.Piece()->SplashHit(*board.controller, caller, type, caller.Piece(), tile, nullptr);
}

TEST(GamePieces, SpecialPiecesIgnoreTheChainMergesOwnHits) {
    struct Case {
        const char* name;
        host::Ref<Entity> piece;
    };
    const Case cases[] = {
        {"line", host::MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::HORIZONTAL)},
        {"bomb", host::MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR)},
        {"rainbow", host::MakeRef<CustomRainbowPiece>(ColorIndex(2))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto board = test::Board::Build({"R ."});
        Put(board, 1, 0, each.piece);
        // A refused hit must leave no trace: the piece stays ready and on its tile.
        EXPECT_EQ(HitOn(board, 1, 0, HitType::CHAIN_MERGE), HitResult::NONE);
        EXPECT_EQ(each.piece->GetMatchState(), MatchState::READY);
        EXPECT_EQ(board.At(1, 0).Piece(), each.piece.Get());
        // The same piece then breaks under an ability hit, so it was the hit type that held it
        // back before.
        EXPECT_EQ(HitOn(board, 1, 0, HitType::ABILITY), (HitResult{true, true, false}));
    }
}

TEST(GamePieces, ARainbowIsDestroyedByItsFirstHitOnlyAndGetsARealColourInPlay) {
    auto board = test::Board::Build({"R G"});
    // The colours in play are set before OnCreateInGame, which draws a real one in place of
    // RANDOM.
    rules_support::SetColoursInPlay(*board.controller, {100, 100, 100});
    auto& rainbow = Put(board, 1, 0, host::MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM));
    rainbow.OnCreateInGame(*board.controller);
    EXPECT_TRUE(rainbow.GetColor().IsReal());
    EXPECT_TRUE(rainbow.CanMatch());
    EXPECT_TRUE(rainbow.HasSingleTouchActivation());

    // The first hit leaves the piece in the HIT state through HitOn, which is why the second is
    // refused. USE_ABILITY is then set by hand to try the later state.
    EXPECT_TRUE(HitOn(board, 1, 0).destroyed);
    EXPECT_EQ(HitOn(board, 1, 0), HitResult::NONE);
    rainbow.SetMatchState(MatchState::USE_ABILITY);
    EXPECT_EQ(HitOn(board, 1, 0), HitResult::NONE) << "its effect is running";
}

TEST(GamePieces, SpecialPiecesPrepareTheGamesOwnEffects) {
    auto board = test::Board::Build({"R"});
    auto bomb = host::MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR);
    // A piece gets its effect in OnBeforeDestroy, so the ability is read only after that call.
    bomb->OnBeforeDestroy(*board.controller);
    const auto* square = dynamic_cast<CustomRemoveSquareBombAbility*>(bomb->ability.Get());
    ASSERT_NE(square, nullptr) << "not the game's square bomb";
    EXPECT_EQ(square->ExplosionRange(), 1);

    auto line = host::MakeRef<CustomLinePiece>(ColorIndex(1), LineDirection::VERTICAL);
    line->OnBeforeDestroy(*board.controller);
    EXPECT_NE(dynamic_cast<CustomRemoveLineAbility*>(line->ability.Get()), nullptr);

    auto rainbow = host::MakeRef<CustomRainbowPiece>(ColorIndex(3));
    rainbow->OnBeforeDestroy(*board.controller);
    const auto* target = dynamic_cast<CustomRainbowTargetColorAbility*>(rainbow->ability.Get());
    ASSERT_NE(target, nullptr);
    // The rainbow passes its own colour on to the effect as the target.
    EXPECT_EQ(target->GetColorIndex(), ColorIndex(3));

    for (const auto& special : {host::Ref<Entity>(bomb), host::Ref<Entity>(line), host::Ref<Entity>(rainbow)})
        EXPECT_FALSE(special->CanGrow());
}

TEST(GamePieces, TheHintsAreaOfALineAndABombIsWhatTheirEffectsWouldHit) {
    auto board = test::Board::Build({
        "R G B Y P",
        "R G B Y P",
        "R G B Y P",
    });
    auto& line =
        Put(board, 2, 1, host::MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::HORIZONTAL));
    const TileList row = line.GetAffectedTiles(*board.controller, board.At(2, 1));
    // The row has five tiles and the line's own is left out, which gives four.
    EXPECT_EQ(row.size(), 4u);
    for (const auto& tile : row)
        EXPECT_EQ(tile->Y(), 1);

    auto& bomb = Put(board, 0, 0, host::MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR));
    // The square around (0, 0) would cover nine tiles, but only x 0 to 1 and y 0 to 1 lie on the
    // board. Those four include the bomb's own tile, unlike the line's row.
    EXPECT_EQ(bomb.GetAffectedTiles(*board.controller, board.At(0, 0)).size(), 4u)
        << "a corner of the 3x3 square";
}

TEST(GamePieces, NormalPiecesCompareByKindAndLookNotByColour) {
    // Red and line share a colour but differ in kind, while red and blue share a kind but differ
    // in colour. A result of 0 means equal, and a null piece equals nothing.
    const CustomNormalPiece red(ColorIndex(0));
    const CustomNormalPiece blue(ColorIndex(3));
    const CustomLinePiece line(ColorIndex(0), LineDirection::HORIZONTAL);
    EXPECT_EQ(red.CompareTo(&blue), 0);
    EXPECT_NE(red.CompareTo(&line), 0);
    EXPECT_NE(red.CompareTo(nullptr), 0);
    CustomNormalPiece otherLook(ColorIndex(0));
    otherLook.displayType = 1;
    EXPECT_NE(red.CompareTo(&otherLook), 0);
}

// The walk a frame after a hit serves the view's group hints; a board without a view leaves the
// groups to its next regroup and starts no routine.
TEST(GamePieces, AHitPieceRecomputesItsGroupOneFrameLaterForAView) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "with a view" : "without a view");
        host::Scheduler scheduler;
        host::Scheduler::Use use(scheduler);
        // The view is declared before the board that holds a pointer to it, so it is still there
        // when the board goes.
        test::RecordingView view;
        auto board = test::Board::Build({"R R G"}, shown ? &view : nullptr);
        auto& piece = Put(board, 0, 0, host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
        Put(board, 1, 0, host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
        // The walk gives both red tiles the same group object. That is why the group read from (0,
        // 0) can be compared by pointer with the one cached at (1, 0).
        board.At(0, 0).FindColorConnectedTiles();
        const auto before = board.At(0, 0).CachedColorConnectedTiles();
        ASSERT_EQ(before->Count(), 2u);

        piece.Hit(*board.controller, board.At(0, 0), HitType::MATCH, nullptr);
        EXPECT_EQ(board.At(1, 0).CachedColorConnectedTiles(), before) << "not before the next frame";
        // With a view one routine is left waiting for the next frame. Without a view no task is
        // started.
        EXPECT_EQ(board.controller->Tasks().IsEmpty(), !shown);
        // Two ticks carry the board past the wait of one frame.
        scheduler.Tick(1.0 / 60);
        scheduler.Tick(1.0 / 60);
        ASSERT_NE(board.At(1, 0).CachedColorConnectedTiles(), nullptr);
        // A recomputed group is a new object, so a different pointer shows that the walk ran
        // again. Without a view the old object stays.
        EXPECT_EQ(board.At(1, 0).CachedColorConnectedTiles() != before, shown);
    }
}

// The redraw waits on the board's scope; on a board that has ended that scope stays closed, so a
// wait left there would hold the board for good.
TEST(GamePieces, APieceHitOnABoardThatHasEndedLeavesNothingWaiting) {
    host::Scheduler scheduler;
    host::Scheduler::Use use(scheduler);
    test::RecordingView view;
    auto board = test::Board::Build({"R R G"}, &view);
    // The test holds its own reference, so the piece can still be hit after the board has shut
    // down.
    const auto piece = host::MakeRef<CustomNormalPiece>(ColorIndex(0));
    Put(board, 0, 0, piece);
    Put(board, 1, 0, host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
    board.At(0, 0).FindColorConnectedTiles();

    board.controller->DestroySelf();
    // The same hit on a living board with a view leaves a task behind, as the test before this one
    // shows. Here it must start none.
    piece->Hit(*board.controller, board.At(0, 0), HitType::MATCH, nullptr);
    EXPECT_TRUE(board.controller->Tasks().IsEmpty());
}

TEST(GamePieces, ALineResistancePieceFallsOnlyWithItsLastLayer) {
    EXPECT_FALSE(CustomLineResistancePiece(2).CanMove());
    EXPECT_TRUE(CustomLineResistancePiece(1).CanMove());

    // Its tile keeps the piece all along, so the tile must ask it again once a hit wears it down.
    auto board = test::Board::Build({"R", "."});
    Put(board, 0, 1, host::MakeRef<CustomLineResistancePiece>(2));
    EXPECT_FALSE(board.At(0, 1).CanMove());
    // The hit takes the piece from two layers to one without destroying it.
    ASSERT_EQ(HitOn(board, 0, 1), (HitResult{true, false, true}));
    EXPECT_TRUE(board.At(0, 1).CanMove()) << "worn down to one layer, it falls";
}

TEST(GamePieces, AColourlessAbsorbPieceTakesTheFirstSplashingColourAndBreaksOnlyUnderIt) {
    auto board = test::Board::Build({"R . G"});
    // Needed for the direct hit further down, which draws a colour from those in play.
    rules_support::SetColoursInPlay(*board.controller, {100, 100, 100});
    auto& crystal = Put(board, 1, 0, host::MakeRef<CustomAbsorbPiece>(2, ColorIndex::NO_COLOR));

    // The version is noted before each change of colour. A new value tells whoever counted groups
    // that the old count no longer holds.
    std::uint32_t counted = crystal.GroupingVersion();
    EXPECT_EQ(SplashOn(board, 1, 0, 0, 0), (HitResult{true, false, true}));
    EXPECT_EQ(crystal.GetColor(), ColorIndex(0));
    EXPECT_NE(crystal.GroupingVersion(), counted) << "the colour it takes counts as a change of colour";
    // The crystal is red by now. A green match is refused, and so is a line splash from the red
    // side, so both the colour and the hit type must fit.
    EXPECT_EQ(SplashOn(board, 1, 0, 2, 0), HitResult::NONE) << "green does not break a red crystal";
    EXPECT_EQ(SplashOn(board, 1, 0, 0, 0, HitType::LINE), HitResult::NONE);
    // Two splashes have changed the piece and used up its two layers, so this one destroys it.
    EXPECT_EQ(SplashOn(board, 1, 0, 0, 0), (HitResult{true, true, true}));

    // This one has a single layer and still survives the first direct hit, because that hit gives
    // it a colour instead of breaking it.
    auto& direct = Put(board, 1, 0, host::MakeRef<CustomAbsorbPiece>(1, ColorIndex::NO_COLOR));
    counted = direct.GroupingVersion();
    EXPECT_EQ(HitOn(board, 1, 0, HitType::LINE), (HitResult{true, false, true}));
    EXPECT_TRUE(direct.GetColor().IsReal()) << "a direct hit draws its colour";
    EXPECT_NE(direct.GroupingVersion(), counted);
    // HitOn left the piece in the HIT state. The answer is PREVENT here, not the NONE of a splash
    // that does not fit.
    EXPECT_EQ(HitOn(board, 1, 0, HitType::LINE), HitResult::PREVENT) << "still busy with the first hit";
}

TEST(GamePieces, AChameleonNeverMatchesAndBreaksWhenItsColourIsMatchedBesideIt) {
    auto board = test::Board::Build({"R . G"});
    auto& chameleon = Put(board, 1, 0, host::MakeRef<CustomChameleonPiece>(ColorIndex(0)));
    EXPECT_FALSE(chameleon.CanMatch());
    // Green does not fit the red chameleon. The red side fits, but only with a match: the ability
    // splash from there is refused as well.
    EXPECT_EQ(SplashOn(board, 1, 0, 2, 0), HitResult::NONE);
    EXPECT_EQ(SplashOn(board, 1, 0, 0, 0, HitType::ABILITY), HitResult::NONE);
    EXPECT_EQ(SplashOn(board, 1, 0, 0, 0), (HitResult{true, true, false}));
}

TEST(GamePieces, AMysteryAndAGrowPieceTakeOnlyMatchAndRainbowSplashes) {
    const CustomMysteryPiece mystery(ColorIndex(0), 1);
    const CustomGrowPiece grow(1, 3);
    for (const HitType type : {HitType::MATCH, HitType::RAINBOW}) {
        EXPECT_TRUE(mystery.CanSplashHitByHitType(type));
        EXPECT_TRUE(grow.CanSplashHitByHitType(type));
    }
    for (const HitType type : {HitType::ABILITY, HitType::LINE}) {
        EXPECT_FALSE(mystery.CanSplashHitByHitType(type));
        EXPECT_FALSE(grow.CanSplashHitByHitType(type));
    }
}

TEST(GamePieces, ACollectColourPieceLosesOneHeldColourPerDirectHit) {
    auto board = test::Board::Build({
        ". .",
        ". .",
    });
    auto piece = host::MakeRef<CustomCollectColorPiece>(
        CustomCollectColorPiece::DISPLAY_COLOR4,
        std::vector<std::string>{"Red", "Yellow", "", "Blue", "Purple", ""});
    // The origin is set before the piece is added to its four tiles. All four hold the same
    // entity, so there is one shared count of layers.
    piece->SetX(0);
    piece->SetY(0);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            board.At(x, y).AddEntity(piece);
    EXPECT_EQ(piece->Durability(), 4);
    // Stands at -1 until a hit takes a colour, and then holds the index of the one taken last.
    EXPECT_EQ(piece->removeColorValue, -1);

    std::vector<int> taken;
    for (int hit = 1; hit <= 4; ++hit) {
        // Hit is called directly and the match state is not touched between calls, so each of the
        // four hits counts and the fourth destroys the piece.
        const HitResult result = piece->Hit(*board.controller, board.At(0, 0), HitType::ABILITY, nullptr);
        EXPECT_EQ(result, (HitResult{true, hit == 4, true})) << "hit " << hit;
        taken.push_back(piece->removeColorValue);
    }
    // The order in which colours are taken is left open. Sorting leaves only the demand that 0, 1,
    // 3 and 4 are each taken once.
    std::ranges::sort(taken);
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(piece->Hit(*board.controller, board.At(0, 0), HitType::ABILITY, nullptr), HitResult::NONE);
}

TEST(GamePieces, TheHitAllPieceCountsEveryCoveredTileAnAbilityHits) {
    auto board = test::Board::Build({". ."});
    auto piece = host::MakeRef<CustomHitAllPiece>(3, 3, 2, 1);
    EXPECT_EQ(piece->ability, nullptr) << "releases nothing when destroyed";
    board.At(0, 0).AddEntity(piece);
    board.At(1, 0).AddEntity(piece);
    test::TestAbility sweep;
    // The sweep reaches the piece once for each of its two tiles, and both count: 3 - 2 = 1 layer
    // left.
    EXPECT_EQ(piece->CheckHit(*board.controller, &sweep), (HitResult{true, false, true}));
    EXPECT_EQ(piece->CheckHit(*board.controller, &sweep), (HitResult{true, false, true}));
    EXPECT_EQ(piece->Durability(), 1);
    // The tile under the piece does not hold the ability back, although a layer is still left.
    EXPECT_FALSE(board.At(0, 0).HasResistanceFromAbility(&sweep));
}

TEST(GamePieces, APancakeIsHitOncePerMoveAsAFixedBlockerAndNeverDestroyed) {
    auto board = test::Board::Build({". ."});
    auto pancake = host::MakeRef<Pancake>(2, 1);
    board.At(0, 0).AddEntity(pancake);
    board.At(1, 0).AddEntity(pancake);
    EXPECT_FALSE(pancake->CanDestroy());
    // The pancake sets its HIT state by itself here, as the test does not go through HitOn.
    EXPECT_EQ(pancake->Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr),
              (HitResult{true, false, true}));
    EXPECT_EQ(pancake->GetMatchState(), MatchState::HIT);
    // The second tile holds the same entity, which is already in the HIT state. One sweep over
    // both tiles therefore counts once, unlike with the hit-all piece.
    EXPECT_FALSE(pancake->Hit(*board.controller, board.At(1, 0), HitType::LINE, nullptr).changed);
    EXPECT_EQ(pancake->SplashHit(*board.controller, board.At(1, 0), HitType::ABILITY, nullptr, board.At(0, 0),
                                 nullptr),
              HitResult::NONE);
}

TEST(GamePieces, ATreasureArrivesOnADropEndTileOnlyOnceItHasStopped) {
    auto board = test::Board::Build({
        ". .",
        ". .",
    });
    auto& treasure = Put(board, 0, 0, host::MakeRef<CustomTreasurePiece>(CustomTreasurePiece::TYPE::Small));
    // The list of drop ends is worked out on request, so it is brought up to date before it is
    // read.
    board.controller->UpdateDropEndTiles();
    const auto& ends = board.controller->DropEndTiles();
    // Confirms that the tile is a drop end. Otherwise a treasure that stays put while moving would
    // prove nothing.
    ASSERT_NE(std::ranges::find(ends, board.At(0, 0).Index()), ends.end());

    treasure.SetMoving(true);
    // Validate does the collecting. The only difference between the two calls is the moving flag,
    // so a treasure still on its way is left alone.
    treasure.Validate(board.At(0, 0), *board.controller);
    EXPECT_EQ(board.At(0, 0).Piece(), &treasure);

    treasure.SetMoving(false);
    treasure.Validate(board.At(0, 0), *board.controller);
    EXPECT_EQ(board.At(0, 0).Piece(), nullptr) << "collected at the bottom of the board";
    // The tile must not stay locked after the treasure has gone, or nothing could drop into it.
    EXPECT_FALSE(board.At(0, 0).IsLockedDrop());
}

}  // namespace
