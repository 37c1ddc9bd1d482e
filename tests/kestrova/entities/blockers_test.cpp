// Blockers and goals whose answers change over a level: regeneration, invincibility, recharges,
// groups, lamps, pictures under shades, treasures and colour sets.

#include <gtest/gtest.h>

#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/spreaders.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/entities/rect/collect_colour_pieces.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// gtest makes a new fixture object for each test, so every test starts on its own 3x3 board
// without pieces. Members are initialised in declaration order: controller and tile refer into
// board and must stay declared after it.
class Blockers : public ::testing::Test {
  protected:
    Board board = Board::Build({". . .", ". . .", ". . ."});
    IPlayGameController& controller = *board.controller;
    Tile& tile = board.At(1, 1);

    // Calls the entity's own Hit with tile (1, 1) and no ability. The entity need not stand on
    // that tile, and many tests here hit one that was never placed. This checks the entity's
    // answer, not its removal from a board, for which the tests go through play_tile::HitAsync or
    // DestroyEntity. Limits per frame are not reset here; those need controller.Update().
    HitResult HitOnce(Entity& entity, HitType type = HitType::ABILITY) {
        entity.SetMatchState(MatchState::READY);  // each hit in its own move
        return entity.Hit(controller, tile, type, nullptr);
    }
};

TEST_F(Blockers, ARegeneratingBlockerHealsOnlyAfterAMoveWithoutHits) {
    // The hit takes 3 to 2. The first turn change only closes the move that had the hit, the
    // second heals one point back to 3, and the third finds nothing to heal. OnChangeTurn returns
    // true just for the one that healed.
    auto blocker = host::MakeRef<RegenerateBlockerPiece>(RegenerateType::RegenerateByOne, 3);
    HitOnce(*blocker);
    EXPECT_EQ(blocker->Durability(), 2);
    EXPECT_FALSE(blocker->OnChangeTurn(controller));  // hit in this move
    EXPECT_TRUE(blocker->OnChangeTurn(controller));
    EXPECT_EQ(blocker->Durability(), 3);
    EXPECT_FALSE(blocker->OnChangeTurn(controller));  // already whole

    // Two hits leave 1 of 3 points. The first turn change again only closes the move with the
    // hits, so a second one is needed. It restores both missing points at once, where
    // RegenerateByOne would stop at 2.
    auto whole = host::MakeRef<RegenerateBlockerPiece>(RegenerateType::RegenerateAll, 3);
    HitOnce(*whole);
    HitOnce(*whole);
    whole->OnChangeTurn(controller);
    whole->OnChangeTurn(controller);
    EXPECT_EQ(whole->Durability(), 3);
}

TEST_F(Blockers, TurnAndHitMobilityFlipAsTheyShould) {
    // Starts out invincible, so the first hit is answered with PREVENT. The turn change flips that
    // state, and the same hit then takes one of the 2 points. The middle flag stays false because
    // a point is left.
    auto invincible = host::MakeRef<MovableTurnInvincibleBlockerPiece>(true, 2);
    EXPECT_EQ(HitOnce(*invincible), HitResult::PREVENT);
    EXPECT_TRUE(invincible->OnChangeTurn(controller));
    EXPECT_EQ(HitOnce(*invincible), (HitResult{true, false, true}));

    // Every hit flips the mobility: false, then true, then false again. With 3 points the piece
    // outlives both hits, so the second flip can still be seen.
    auto mobile = host::MakeRef<HitReactionMobilityChangeableBlockerPiece>(false, 3);
    EXPECT_FALSE(mobile->CanMove());
    HitOnce(*mobile);
    EXPECT_TRUE(mobile->CanMove());
    HitOnce(*mobile);
    EXPECT_FALSE(mobile->CanMove());
}

TEST_F(Blockers, ARechargeableBlockerRefillsItsRechargesThenGoesInert) {
    // The second hit uses up the first charge: durability goes back to 2 and the over count rises
    // to 1. The next two hits take 2 to 1 and 1 to 0. At an over count of 2 no recharge is left,
    // so durability stays at 0.
    auto blocker = host::MakeRef<PermanentRechargeableBlockerPiece>(1, 1, 2, 1);
    const std::vector<std::pair<int, int>> afterEachHit{
        {1, 0}, {2, 1}, {1, 1}, {0, 2}};  // durability, over count
    for (auto [durability, overCount] : afterEachHit) {
        // Even the hit that brings durability to 0 leaves the middle flag false: the piece runs
        // out but is not destroyed. Only after that does a hit give NONE.
        EXPECT_EQ(HitOnce(*blocker), (HitResult{true, false, true}));
        EXPECT_EQ(blocker->Durability(), durability);
        EXPECT_EQ(blocker->DurabilityOverCount(), overCount);
    }
    EXPECT_TRUE(blocker->IsExpired());
    EXPECT_EQ(HitOnce(*blocker), HitResult::NONE);
}

TEST_F(Blockers, ACaptureLockCountsOneHitPerFrameExceptInfiniteHits) {
    // HitOnce resets the match state before each hit, so it is the lock's own frame limit that
    // swallows the second one: 3 to 2, then still 2. The INFINITE hit passes that limit within the
    // same frame and takes 2 to 1.
    auto lock = host::MakeRef<CaptureLock>(3);
    HitOnce(*lock);
    HitOnce(*lock);
    EXPECT_EQ(lock->Durability(), 2);
    HitOnce(*lock, HitType::INFINITE);
    EXPECT_EQ(lock->Durability(), 1);
    // Starts a new frame. Without it the last hit would be ignored like the second one, and
    // durability would stay at 1.
    board.controller->Update();
    HitOnce(*lock);
    EXPECT_EQ(lock->Durability(), 0);
}

TEST_F(Blockers, AShadeLosesOneLayerPerFrame) {
    auto shade = host::MakeRef<NormalShade>(2, 0);
    // Takes the frame's one layer, 2 to 1. The next hit gets NONE although the state is READY
    // again, and the last layer can go only after Update().
    HitOnce(*shade);
    EXPECT_EQ(HitOnce(*shade), HitResult::NONE);
    EXPECT_EQ(shade->Durability(), 1);
    board.controller->Update();
    // The hit that removes the last layer sets the middle flag but leaves the third one false,
    // unlike the last hit on a boss or a line-resistance piece, which sets all three.
    EXPECT_EQ(HitOnce(*shade), (HitResult{true, true, false}));
}

TEST_F(Blockers, DestroyingOneGroupBlockerDestroysItsGroupOnly) {
    // Group 1 fills row 0 and group 2 takes two tiles of row 2. Indices 0 to 2 are thus group 1,
    // which the check i < 3 below relies on; keep the order when adding entries.
    const std::vector<std::pair<int, int>> groups{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}};  // x, group
    std::vector<host::Ref<GroupBlockerPiece>> blockers;
    for (auto [x, group] : groups) {
        auto blocker = host::MakeRef<GroupBlockerPiece>(2);
        blocker->SetGroup(group);
        board.At(x, group == 1 ? 0 : 2).SetEntity(blocker);
        blockers.push_back(blocker);
    }
    // Only the middle blocker is destroyed directly. The other two of group 1 must follow by
    // themselves, while both of group 2 stay.
    ASSERT_TRUE(board.At(1, 0).DestroyEntity(blockers[1].Get()));
    // The references in the vector let the match state be read after the blockers have left their
    // tiles.
    for (std::size_t i = 0; i < blockers.size(); ++i)
        EXPECT_EQ(blockers[i]->GetMatchState() == MatchState::DESTROYED, i < 3) << i;
}

TEST_F(Blockers, LampsOfAGroupGoTogetherOnceEveryOneIsLit) {
    // Neither lamp is given a group, so both share the one they are created with.
    auto first = host::MakeRef<TurnOnPiece>(1);
    auto second = host::MakeRef<TurnOnPiece>(1);
    board.At(0, 0).SetEntity(first);
    board.At(2, 2).SetEntity(second);
    // A lamp of durability 1 reaches 0 with this hit and stays on its tile, because the other is
    // still unlit. The checks follow at once, with no scheduler tick, so the hit must have taken
    // effect by the time HitAsync returns.
    auto lit = play_tile::HitAsync(board.At(0, 0), controller, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(first->Durability(), 0);
    EXPECT_TRUE(board.At(0, 0).HasEntity(first.Get()));
    EXPECT_EQ(HitOnce(*first), HitResult::PREVENT);  // a lit lamp shields its tile
    // Lights the last lamp of the group, which removes both, including the one at (0, 0) that this
    // hit does not touch.
    auto last = play_tile::HitAsync(board.At(2, 2), controller, HitType::ABILITY, nullptr, false);
    EXPECT_FALSE(board.At(0, 0).HasEntity(first.Get()));
    EXPECT_FALSE(board.At(2, 2).HasEntity(second.Get()));
}

TEST_F(Blockers, APuzzleIsCompletedWhenTheLastShadeOverItGoes) {
    // The puzzle covers (0, 0) to (1, 1). Two shades lie over it, at (1, 1) and (0, 0), and the
    // third at (2, 2) lies beside it and must not count.
    auto puzzle = host::MakeRef<Puzzle>(2, 2);
    board.At(0, 0).SetEntity(puzzle);
    auto inside = host::MakeRef<NormalShade>(1, 0);
    auto corner = host::MakeRef<NormalShade>(1, 0);
    auto outside = host::MakeRef<NormalShade>(1, 0);
    board.At(1, 1).SetEntity(inside);
    board.At(0, 0).SetEntity(corner);
    board.At(2, 2).SetEntity(outside);
    ASSERT_TRUE(board.At(2, 2).DestroyEntity(outside.Get()));
    ASSERT_TRUE(board.At(1, 1).DestroyEntity(inside.Get()));
    // Tile (0, 1) belongs to the puzzle but never had a shade. The puzzle still being there shows
    // that it waits for the shade at (0, 0) and does not come off tile by tile.
    EXPECT_TRUE(board.At(0, 1).HasEntity(puzzle.Get()));
    ASSERT_TRUE(board.At(0, 0).DestroyEntity(corner.Get()));
    EXPECT_EQ(puzzle->GetMatchState(), MatchState::DESTROYED);
    EXPECT_FALSE(board.At(1, 1).HasEntity(puzzle.Get()));
}

TEST_F(Blockers, ATreasureOnAGoalIsCollectedByTheNextValidation) {
    auto treasure = host::MakeRef<TreasurePiece>();
    // The goal and the treasure share tile (1, 1), while the treasure at (1, 2) has no goal under
    // it, so validating that tile must leave it in place.
    board.At(1, 1).SetEntity(host::MakeRef<TreasureGoal>(Direction::DOWN));
    board.At(1, 1).SetEntity(treasure);
    board.At(1, 2).SetEntity(host::MakeRef<TreasurePiece>());
    play_tile::ValidateEntities(board.At(1, 2), controller);
    EXPECT_TRUE(board.At(1, 2).Piece());
    // A locked tile keeps its treasure through a validation. After Unlock() the next validation
    // takes the treasure, and the goal stays on the tile.
    board.At(1, 1).Lock();
    play_tile::ValidateEntities(board.At(1, 1), controller);
    EXPECT_TRUE(board.At(1, 1).HasEntity(treasure.Get()));
    board.At(1, 1).Unlock();
    play_tile::ValidateEntities(board.At(1, 1), controller);
    EXPECT_FALSE(board.At(1, 1).HasEntity(treasure.Get()));
    EXPECT_TRUE(board.At(1, 1).HasEntity(EntityIndex::TREASURE_GOAL));
}

TEST_F(Blockers, ACollectColourPieceIsDestroyedWhenItsLastColourIsTaken) {
    auto piece = host::MakeRef<CollectColorPiece>(board.initializer->colorNames, 1, 1);
    // The piece is to take colours 0 and 2 on a single tile. Colour 1 is left out so that a splash
    // of it can be shown to do nothing.
    ColorListAndRectParameter colours;
    colours.width = colours.height = 1;
    colours.colorIndices = std::vector<std::int32_t>{0, 2};
    piece->SetParameter(&colours);
    // In the row "R G B" the x of a piece equals its colour index, so splash(2) comes from the
    // blue piece. The board lives only until the lambda returns. The match state is not reset
    // between splashes, so the NONE for a repeated colour comes from the colour: splash(0) still
    // works later.
    auto splash = [&](int colour) {
        Board from = Board::Build({"R G B"});
        Tile& caller = from.At(colour, 0);
        return piece->SplashHit(controller, caller, HitType::MATCH, caller.Piece(), tile, nullptr);
    };
    EXPECT_EQ(splash(1), HitResult::NONE);
    EXPECT_EQ(splash(2), (HitResult{true, false, true}));
    EXPECT_EQ(splash(2), HitResult::NONE);  // a colour is taken once
    // A direct hit brings no colour and takes nothing, so colour 0 is still open for the splash
    // that completes the piece.
    EXPECT_EQ(piece->Hit(controller, tile, HitType::ABILITY, nullptr), HitResult::NONE);
    EXPECT_EQ(splash(0), (HitResult{true, true, true}));
}

TEST_F(Blockers, ACoverOverAnythingButANormalPieceGoesAtTheStartOfPlay) {
    auto cover = host::MakeRef<DurableCover>(1);
    board.At(0, 0).SetEntity(host::MakeRef<test::TestBlocker>(1));
    board.At(0, 0).SetEntity(cover);
    // Called by hand because the board is already built when the cover is added. The cover removes
    // itself since a blocker lies under it, and the blocker stays.
    cover->InitializeAfterCreateEntityInGame(controller, board.At(0, 0));
    EXPECT_FALSE(board.At(0, 0).HasEntity(cover.Get()));
    EXPECT_TRUE(board.At(0, 0).Piece());
}

TEST_F(Blockers, AMultiEntityPlacesWhatItListsAndMayNotStandOnABoard) {
    auto shade = host::MakeRef<NormalShade>(1, 0);
    auto cover = host::MakeRef<DurableCover>(1);
    auto piece = host::MakeRef<test::TestPiece>(ColorIndex(1));
    auto multi = host::MakeRef<MultiEntity>(EntityList{cover, piece, shade});
    // Placing the multi-entity puts a copy of each listed entity on its own layer; the
    // multi-entity itself does not end up on the tile.
    board.At(2, 0).SetEntity(multi);
    Tile& placed = board.At(2, 0);
    EXPECT_FALSE(placed.HasEntity(EntityIndex::MULTI_ENTITY));
    EXPECT_TRUE(placed.HasLayer(Layer::SHADE) && placed.HasLayer(Layer::PIECE) &&
                placed.HasLayer(Layer::COVER));
    EXPECT_NE(placed.GetEntity(Layer::COVER), cover.Get());  // copies, not the listed prototypes
    // Play must not start with a multi-entity on a tile, so this step throws for it.
    EXPECT_THROW(multi->InitializeAfterCreateEntityInGame(controller, placed), std::logic_error);
}

}  // namespace

namespace {

TEST_F(Blockers, ABossStartsWithTheSettingsHealthAndRestoresWhatItHidOnItsLastPoint) {
    auto boss = host::MakeRef<BossPiece>(ColorIndex(1), 2, 2);
    // Reads the health from the controller's global settings, or takes the default when there is
    // none. It can run again: the second call below, after the setting was added, replaces the
    // durability with 2.
    boss->OnCreateAfterLoad(controller, board.At(0, 0));
    EXPECT_EQ(boss->Durability(), BossGlobalSettingParameter::Defaults().health);  // no setting: its default

    auto setting = host::MakeRef<BossGlobalSetting>(*board.initializer);
    setting->parameter = BossGlobalSettingParameter::Defaults();
    setting->parameter->health = 2;
    board.controller->GlobalSettings().push_back(setting);
    boss->OnCreateAfterLoad(controller, board.At(0, 0));
    EXPECT_EQ(boss->Durability(), 2);
    EXPECT_EQ(HitOnce(*boss), (HitResult{true, false, true}));
    // A boss already in the HIT state ignores further hits. Durability therefore goes 2 to 1,
    // stays at 1 through this hit, and reaches 0 only with the next one, which sets the middle
    // flag.
    boss->SetMatchState(MatchState::HIT);
    EXPECT_EQ(boss->Hit(controller, tile, HitType::ABILITY, nullptr), HitResult::NONE);
    EXPECT_EQ(HitOnce(*boss), (HitResult{true, true, true}));

    auto other = host::MakeRef<BossPiece>(ColorIndex(4), 2, 2);
    // The bosses differ only in colour, and the result is the difference of the indices, 1 - 4 =
    // -3, not just a sign.
    EXPECT_EQ(boss->CompareTo(other.Get()), -3);
}

}  // namespace

namespace {

TEST(LineResistance, ALineThatBreaksTheBlockerDoesNotReachTheTilesBehindIt) {
    Board board = Board::Build({"R R . R R"});
    board.At(2, 0).SetEntity(host::MakeRef<LineResistancePiece>(1));
    auto line = released::RemoveLine(LineDirection::HORIZONTAL, false);
    // Set before Run so that the line knows the tile it starts from. It then clears (1, 0), breaks
    // the blocker at (2, 0) and stops there, leaving the pieces at (3, 0) and (4, 0).
    line->tileOnActivated = &board.At(0, 0);
    auto run = line->Run(*board.controller, TileList{host::RefOf(&board.At(0, 0))});
    EXPECT_EQ(board.At(1, 0).Piece(), nullptr);
    EXPECT_EQ(board.At(2, 0).Piece(), nullptr);
    EXPECT_TRUE(board.At(3, 0).Piece());
    EXPECT_TRUE(board.At(4, 0).Piece());

    // A bomb breaks it without leaving any resistance.
    Board bombed = Board::Build({"R . R"});
    auto blocker = host::MakeRef<LineResistancePiece>(1);
    bombed.At(1, 0).SetEntity(blocker);
    // The hit carries no ability, so the blocker breaks in the same way but has none to hold back,
    // and its ability member stays empty.
    EXPECT_EQ(blocker->Hit(*bombed.controller, bombed.At(1, 0), HitType::ABILITY, nullptr),
              (HitResult{true, true, true}));
    EXPECT_FALSE(blocker->ability);
}

}  // namespace

namespace {

TEST(BossHiding, ABossHidesWhatItStandsOnAndItsLastPointBringsItBack) {
    Board board = Board::Build({"R G .", "B Y ."});
    auto boss = host::MakeRef<BossPiece>(ColorIndex(1), 2, 2);
    // With one point left, the single hit below is the last one.
    boss->SetDurability(1);
    board.At(0, 0).SetEntity(boss);
    // All four covered tiles report no piece while the boss stands, although each had one. The
    // boss occupies its own layer on every one of them.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(board.At(x, y).Piece(), nullptr) << x << y;
            EXPECT_EQ(board.At(x, y).GetEntity(Layer::BOSS), boss.Get());
        }
    // Hits the corner farthest from (0, 0), where the boss was placed, so any covered tile must
    // lead to the same boss.
    auto hit = play_tile::HitAsync(board.At(1, 1), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(boss->GetMatchState(), MatchState::DESTROYED);
    // The rendered rows equal those given to Build, so the four hidden pieces are back and the
    // boss is gone.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G .", "B Y ."}));
}

}  // namespace
