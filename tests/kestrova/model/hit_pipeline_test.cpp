#include "kestrova/model/hit_pipeline.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "host/core/completion.h"
#include "host/core/handle.h"
#include "host/core/scheduler.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/match_interaction.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

int Durability(const Tile& tile) {
    return dynamic_cast<IDurability*>(tile.Piece())->Durability();
}

TEST(HitValidator, AnEntityThatPreventsTheHitShieldsTheLayersBelow) {
    auto board = Board::Build({"LR"});
    Tile& tile = board.At(0, 0);
    auto validator = host::MakeRef<DefaultHitValidator>();
    validator->Validate(tile, *board.controller, HitType::MATCH, nullptr);
    ASSERT_EQ(validator->hitResults.size(), 1u);
    EXPECT_EQ(validator->hitResults[0].entity->GetLayer(), Layer::LOCK);
    EXPECT_FALSE(validator->traverseAllEntities);
    EXPECT_EQ(tile.Piece()->GetMatchState(), MatchState::READY);
}

TEST(HitPipeline, ASpreadIsLaidOnlyWhereTheHitReachedEveryLayer) {
    struct Case {
        const char* cell;
        bool spreads;
    };
    for (Case c : {Case{"R", true}, Case{"LR", false}, Case{"X2", false}}) {
        auto board = Board::Build({c.cell});
        Tile& tile = board.At(0, 0);
        auto task = play_tile::HitAsync(tile, *board.controller, HitType::ABILITY, nullptr, true);
        ASSERT_TRUE(task.IsDone());
        task.Result();
        EXPECT_EQ(tile.HasSpread(), c.spreads) << c.cell;
        // A second spreading hit never lays a second spread.
        if (c.spreads) play_tile::Hit(tile, *board.controller, HitType::ABILITY, nullptr, true);
        EXPECT_EQ(tile.Entities().Count(), c.spreads ? 1u : tile.Entities().Count());
    }
}

TEST(HitPipeline, SplashesLandOnNeighboursOnlyForHitsWithACause) {
    struct Case {
        HitType type;
        int durabilityLeft;
    };
    for (Case c : {Case{HitType::MATCH, 1}, Case{HitType::NONE, 2}}) {
        auto board = Board::Build({"X2 R X2"});
        play_tile::Hit(board.At(1, 0), *board.controller, c.type, nullptr, false);
        EXPECT_EQ(Durability(board.At(0, 0)), c.durabilityLeft);
        EXPECT_EQ(Durability(board.At(2, 0)), c.durabilityLeft);
    }
}

// A hit's splash that leaves a blocker standing holds its tile to the next tick, counted as a
// splash hold, since nothing awaits it; a splash that a caller awaits locks the tile uncounted.
TEST(HitPipeline, AHitsSplashHoldsTheBlockerToTheNextTickAsACountedHold) {
    host::Scheduler clock;
    host::Scheduler::Use useClock(clock);
    auto board = Board::Build({"R X3"});
    Tile& blocker = board.At(1, 0);
    play_tile::Hit(board.At(0, 0), *board.controller, HitType::MATCH, nullptr, false);
    EXPECT_EQ(Durability(blocker), 2);
    EXPECT_EQ(blocker.Piece()->GetMatchState(), MatchState::HIT);
    EXPECT_TRUE(blocker.LockedOnlyBySplashHolds());
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 1));
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 1, false));
    clock.Tick(1.0 / 60);
    EXPECT_FALSE(blocker.IsLocked());
    EXPECT_FALSE(blocker.LockedOnlyBySplashHolds());
    EXPECT_EQ(blocker.Piece()->GetMatchState(), MatchState::READY);

    host::Task<> awaited = play_tile::SplashHitAsync(blocker, *board.controller, board.At(0, 0),
                                                     HitType::MATCH, nullptr, nullptr);
    EXPECT_EQ(Durability(blocker), 1);
    EXPECT_TRUE(blocker.IsLocked());
    EXPECT_FALSE(blocker.LockedOnlyBySplashHolds());
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 1, false));
    clock.Tick(1.0 / 60);
    EXPECT_TRUE(awaited.IsDone());
    EXPECT_FALSE(blocker.IsLocked());
}

// A plain piece beside a hit ignores the splash: it stays as it was, ready, and its tile is left
// checked as every splashed tile is, while a kind beside the hit that reacts takes the splash.
TEST(HitPipeline, APlainPieceBesideAHitIgnoresTheSplashAndItsTileIsLeftChecked) {
    auto board = Board::Build({"R R X2"});
    Tile& plain = board.At(0, 0);
    plain.RemoveEntity(Layer::PIECE);
    const auto piece = host::MakeRef<NormalPiece>(ColorIndex(1));
    plain.AddEntity(piece);
    plain.SetChecked(false);
    play_tile::Hit(board.At(1, 0), *board.controller, HitType::MATCH, nullptr, false);
    EXPECT_EQ(plain.Piece(), piece.Get());
    EXPECT_EQ(piece->GetMatchState(), MatchState::READY);
    EXPECT_TRUE(plain.IsChecked());
    EXPECT_EQ(Durability(board.At(2, 0)), 1);
}

// A plain piece between two tiles of one match takes both splashes: the second finds its tile
// checked and the piece ready, and leaves them so.
TEST(MatchHit, APlainPieceBetweenTwoHitTilesStaysAsTheFirstSplashLeftIt) {
    auto board = Board::Build({"R . R"});
    Tile& plain = board.At(1, 0);
    const auto piece = host::MakeRef<NormalPiece>(ColorIndex(1));
    plain.AddEntity(piece);
    plain.SetChecked(false);
    auto ability = host::MakeRef<test::TestAbility>();
    play_tile::MatchHits hits(*board.controller, *ability);
    for (const int x : {0, 2}) {
        SCOPED_TRACE(x);
        host::Task<> hit = hits.Hit(board.At(x, 0), HitType::MATCH);
        ASSERT_TRUE(hit.IsDone());
        hit.Result();
        EXPECT_EQ(board.At(x, 0).Piece(), nullptr);
        EXPECT_EQ(plain.Piece(), piece.Get());
        EXPECT_EQ(piece->GetMatchState(), MatchState::READY);
        EXPECT_TRUE(plain.IsChecked());
    }
}

// An empty tile beside a hit takes the splash as any splashed tile does, and is left checked; a
// locked one is passed over.
TEST(HitPipeline, AnEmptyTileBesideAHitIsLeftCheckedUnlessLocked) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        auto board = Board::Build({". R"});
        Tile& empty = board.At(0, 0);
        empty.SetChecked(false);
        if (locked) empty.Lock();
        auto ability = host::MakeRef<test::TestAbility>();
        play_tile::MatchHits hits(*board.controller, *ability);
        host::Task<> hit = hits.Hit(board.At(1, 0), HitType::MATCH);
        ASSERT_TRUE(hit.IsDone());
        hit.Result();
        EXPECT_EQ(empty.IsChecked(), !locked);
        if (locked) empty.Unlock();
    }
}

TEST(HitPipeline, OnlyAnInfiniteHitReachesALockedTile) {
    for (HitType type : {HitType::MATCH, HitType::ABILITY, HitType::INFINITE}) {
        auto board = Board::Build({"X3"});
        Tile& tile = board.At(0, 0);
        tile.Lock();
        play_tile::Hit(tile, *board.controller, type, nullptr, false);
        EXPECT_EQ(Durability(tile), type == HitType::INFINITE ? 2 : 3);
    }
}

TEST(HitPipeline, AnInfiniteHitWearsAnEntityDownInOneWalk) {
    auto board = Board::Build({"X3"});
    Tile& tile = board.At(0, 0);
    host::Ref<Entity> blocker(tile.Piece());
    auto validator = host::MakeRef<InfiniteHitValidator>();
    auto task = play_tile::HitAsyncWithValidator(tile, *board.controller, HitType::INFINITE, nullptr, false,
                                                 validator);
    task.Result();
    EXPECT_EQ(validator->hitResults.size(), 3u);
    EXPECT_EQ(blocker->GetMatchState(), MatchState::DESTROYED);
    EXPECT_EQ(tile.Piece(), nullptr);
}

// A kind that answers "changed, not destroyed" for ever.
class Unbreakable : public test::PlainEntity<Unbreakable> {
  public:
    Unbreakable() : PlainEntity(EntityIndex::HIT_MISSION_BLOCKER_PIECE) { layer_ = Layer::PIECE; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return {true, false, true}; }
};

TEST(HitPipeline, AnInfiniteHitOnAKindThatNeverBreaksEnds) {
    auto board = Board::Build({"."});
    board.At(0, 0).AddEntity(host::MakeRef<Unbreakable>());
    test::LogCapture log;
    auto validator = host::MakeRef<InfiniteHitValidator>();
    validator->Validate(board.At(0, 0), *board.controller, HitType::INFINITE, nullptr);
    EXPECT_EQ(validator->hitResults.size(),
              static_cast<std::size_t>(InfiniteHitValidator::kMaxHitsPerEntity));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(HitPipeline, WithSuppressedMultiHitsAnAbilityChangesATileOncePerTurn) {
    auto board = Board::Build({"X3"});
    board.initializer->suppressMultiHit = true;
    Tile& tile = board.At(0, 0);
    host::Handle<Ability> watched;
    {
        auto ability = host::MakeRef<test::TestAbility>();
        watched = ability.Get();
        play_tile::Hit(tile, *board.controller, HitType::ABILITY, ability.Get(), false);
        play_tile::Hit(tile, *board.controller, HitType::ABILITY, ability.Get(), false);
        EXPECT_EQ(Durability(tile), 2);
        play_tile::Hit(tile, *board.controller, HitType::ABILITY, host::MakeRef<test::TestAbility>().Get(),
                       false);
        EXPECT_EQ(Durability(tile), 1);
    }
    // The tile holds the ability that hit it, so its address cannot pass to a new one this turn.
    EXPECT_TRUE(watched);
    tile.ClearAbilityResistance();
    EXPECT_FALSE(watched);
}

TEST(HitPipeline, ADestroyRunsTheEntitysAbilityFirst) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    auto ability = host::MakeRef<test::TestAbility>();
    tile.Piece()->ability = ability;
    play_tile::Hit(tile, *board.controller, HitType::MATCH, nullptr, false);
    EXPECT_EQ(ability->runs, 1);
    EXPECT_EQ(tile.Piece(), nullptr);

    auto spread = host::MakeRef<test::TestSpread>();
    tile.AddEntity(spread);
    auto refused = play_tile::DestroyEntityWithAbilityAsync(tile, *board.controller, *spread, HitType::MATCH);
    EXPECT_FALSE(refused.Result());
    EXPECT_TRUE(tile.HasSpread());
}

// An ability that ends when the test lets it.
class LateAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController&, TileList) override { return finish.GetTask(); }
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    host::Ref<Ability> Clone() const override { return host::MakeRef<LateAbility>(); }
    host::CompletionSource<> finish;
};

TEST(HitPipeline, AnEntityStaysOnItsTileUntilItsAbilityHasEnded) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    auto ability = host::MakeRef<LateAbility>();
    host::Handle<Entity> piece(tile.Piece());
    tile.Piece()->ability = ability;
    auto destroy =
        play_tile::DestroyEntityWithAbilityAsync(tile, *board.controller, *tile.Piece(), HitType::MATCH);
    EXPECT_FALSE(destroy.IsDone());
    EXPECT_EQ(tile.Piece(), piece.Get());
    EXPECT_EQ(piece->GetMatchState(), MatchState::USE_ABILITY);
    ability->finish.TrySetResult();
    ASSERT_TRUE(destroy.IsDone());
    EXPECT_TRUE(destroy.Result());
    EXPECT_EQ(tile.Piece(), nullptr);
}

TEST(HitPipeline, AHitThatEndsAtOnceLeavesItsTileCheckedAndFree) {
    // Broken, worn down, and unchanged (a blocker worn out already): each is marked as the
    // release of the hit's hold marks it.
    for (const char* row : {"R", "X2", "X0"}) {
        SCOPED_TRACE(row);
        auto board = Board::Build({row});
        Tile& tile = board.At(0, 0);
        tile.SetChecked(false);
        auto hit = play_tile::HitAsync(tile, *board.controller, HitType::ABILITY, nullptr, false);
        ASSERT_TRUE(hit.IsDone());
        hit.Result();
        EXPECT_TRUE(tile.IsChecked());
        EXPECT_FALSE(tile.IsLocked() || tile.IsLockedDrop());
    }
}

TEST(HitPipeline, ALateViewKeepsTheTileDropLockedUntilItAnswers) {
    test::RecordingView view;
    auto board = Board::Build({"R X2"}, &view);
    Tile& tile = board.At(0, 0);
    view.holdPresentations = true;
    auto task = play_tile::HitAsync(tile, *board.controller, HitType::MATCH, nullptr, false);
    EXPECT_FALSE(task.IsDone());
    EXPECT_TRUE(tile.IsLockedDrop());
    EXPECT_TRUE(board.At(1, 0).IsLocked());  // the splashed neighbour holds its general lock
    for (int round = 0; round < 3 && !task.IsDone(); ++round)
        view.Release();
    ASSERT_TRUE(task.IsDone());
    task.Result();
    EXPECT_FALSE(tile.IsLockedDrop() || tile.IsLocked());
    EXPECT_FALSE(board.At(1, 0).IsLocked() || board.At(1, 0).IsLockedDrop());
    EXPECT_EQ(tile.Piece(), nullptr);
}

TEST(HitPipeline, ASplashedEntityBrokenBehindALateViewStaysAliveUntilItsDestroyEnds) {
    // The splashed blocker's destruction runs after the view answers, once the splash walk is long
    // over: it must still end, free its tile and release the blocker.
    test::RecordingView view;
    auto board = Board::Build({"R X1"}, &view);
    view.holdPresentations = true;
    host::Handle<Entity> blocker(board.At(1, 0).Piece());
    auto task = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::MATCH, nullptr, false);
    for (int round = 0; round < 6 && (!task.IsDone() || board.At(1, 0).IsLocked()); ++round)
        view.Release();
    ASSERT_TRUE(task.IsDone());
    task.Result();
    EXPECT_EQ(board.At(1, 0).Piece(), nullptr);
    EXPECT_FALSE(board.At(1, 0).IsLocked() || board.At(1, 0).IsLockedDrop());
    EXPECT_FALSE(blocker);  // gone once nothing holds it any more
}

// Takes a hit on any layer and comes through it: the hit goes on to the layers below.
class Dents : public test::PlainEntity<Dents> {
  public:
    explicit Dents(Layer layer) : PlainEntity(EntityIndex::HIT_MISSION_BLOCKER_PIECE) { layer_ = layer; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return {true, false, false}; }
};

TEST(HitPipeline, EveryChangedEntityIsResolvedBeforeTheTileLetsGo) {
    for (const std::vector<Layer>& layers :
         {std::vector<Layer>{Layer::PIECE}, std::vector<Layer>{Layer::COVER, Layer::PIECE},
          std::vector<Layer>{Layer::LOCK, Layer::COVER, Layer::PIECE}}) {
        test::RecordingView view;
        auto board = Board::Build({"."}, &view);
        Tile& tile = board.At(0, 0);
        EntityList dented;
        for (Layer layer : layers) {
            dented.push_back(host::MakeRef<Dents>(layer));
            tile.AddEntity(dented.back());
        }
        view.holdPresentations = true;
        auto task = play_tile::HitAsync(tile, *board.controller, HitType::MATCH, nullptr, false);
        EXPECT_FALSE(task.IsDone()) << layers.size();
        EXPECT_TRUE(tile.IsLockedDrop());
        for (const auto& entity : dented)
            EXPECT_EQ(entity->GetMatchState(), MatchState::HIT);
        // Let go from the last resolution back: the hit holds the tile until the first one ends.
        for (std::size_t left = layers.size(); left > 1; --left) {
            ASSERT_TRUE(view.ReleaseNewest());
            EXPECT_FALSE(task.IsDone()) << left;
            EXPECT_TRUE(tile.IsLockedDrop()) << left;
        }
        ASSERT_TRUE(view.ReleaseNewest());
        ASSERT_TRUE(task.IsDone()) << layers.size();
        task.Result();
        EXPECT_FALSE(tile.IsLockedDrop());
        for (const auto& entity : dented)
            EXPECT_EQ(entity->GetMatchState(), MatchState::READY) << layers.size();
    }
}

TEST(HitPipeline, AFailedResolutionReleasesTheLocksAndReportsTheFailure) {
    test::RecordingView view;
    auto board = Board::Build({"R X2"}, &view);
    view.failHits = true;
    test::LogCapture log;
    auto task = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::MATCH, nullptr, false);
    ASSERT_TRUE(task.IsDone());
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_FALSE(board.At(0, 0).IsLockedDrop());
    EXPECT_FALSE(board.At(1, 0).IsLocked());  // the splash failed the same way, on the board's scope
    EXPECT_FALSE(log.Errors().empty());
}

// Matches the tiles the player touched: the first is the selected one.
class TouchedTilesMatch : public MatchCondition {
  public:
    TouchedTilesMatch() : MatchCondition(true) {}
    bool CanMatch(MatchInteraction&) override { return true; }
    TileList GetMatchedTiles(const MatchInteraction& data) const override {
        return {data.InputTiles().begin() + 1, data.InputTiles().end()};
    }
    host::Ref<Entity> MakeEntity(IPlayGameController&, const MatchInteraction&) override { return {}; }
    int GetHintPriority() const override { return 0; }
};

TEST(MatchHit, EveryTileIsLeftUnlockedAndCheckedWhetherItsHitEndsAtOnceOrBehindALateView) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "a late view" : "hits that end at once");
        test::RecordingView view;
        auto board = Board::Build({"R R R"}, &view);
        view.holdPresentations = late;
        auto match = MatchInteraction::CreateDefault(
            true, {host::RefOf(board.At(1, 0)), host::RefOf(board.At(0, 0)), host::RefOf(board.At(2, 0))});
        match->matchCondition = host::MakeRef<TouchedTilesMatch>();
        match->PreExecute(*board.controller);
        match->Execute(*board.controller, 1);
        match->PostExecute(*board.controller);
        auto anyBusy = [&] {
            for (int x = 0; x < 3; ++x)
                if (board.At(x, 0).IsLocked() || board.At(x, 0).IsLockedDrop()) return true;
            return false;
        };
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(board.At(x, 0).IsLocked(), late) << x;  // the late view's hits still hold them
        for (int round = 0; round < 6 && anyBusy(); ++round)
            view.Release();
        for (int x = 0; x < 3; ++x) {
            const Tile& tile = board.At(x, 0);
            EXPECT_FALSE(tile.IsLocked() || tile.IsLockedDrop()) << x;
            EXPECT_TRUE(tile.IsChecked()) << x;
            EXPECT_EQ(tile.Piece(), nullptr) << x;
        }
        EXPECT_TRUE(board.controller->Tasks().IsEmpty());
    }
}

// Hears every hit the board reports, in order, by the tile it was on.
class HitJournal : public foundation::SubjectListener<IPlayGameHitEvent> {
  public:
    void OnHit(IPlayGameController&, Tile& tile, Entity& entity, HitType, Ability*) override {
        heard.push_back(fmt::format("{},{}:{}", tile.X(), tile.Y(), ToInt(entity.GetLayer())));
    }
    std::vector<std::string> heard;
};

// What a hit leaves to be seen of a board: its pieces, the tiles' marks and locks, the score and
// the hits heard.
std::string Outcome(const Board& board, const HitJournal& journal) {
    std::string out;
    for (const std::string& row : board.Render())
        out += row + "\n";
    for (const auto& each : board.controller->Tiles()) {
        const Tile& tile = *each;
        out += fmt::format("{},{}: checked {} locked {} drop-locked {} spread {} resisting {}", tile.X(),
                           tile.Y(), tile.IsChecked(), tile.IsLocked(), tile.IsLockedDrop(), tile.HasSpread(),
                           tile.HasResistance());
        for (const Entity* entity : tile.Entities().Sorted())
            out +=
                fmt::format(" [{} {}]", ToInt(entity->GetLayer()), static_cast<int>(entity->GetMatchState()));
        out += "\n";
    }
    out += fmt::format("score {}, heard", board.controller->score);
    for (const std::string& hit : journal.heard)
        out += " " + hit;
    return out;
}

// A match's hits share what they read of the board, and hit a tile of one entity in one call
// without a view: the board is left as HitAsync leaves it, on that path and on the one it hands
// the other tiles to, with a spread laid or not, a second hit of the ability suppressed or not,
// and before and after the splashes' holds let go. The hit tile is the middle one; on the boards
// of three rows its four neighbours are splashed, the one above locked as a match's tile is.
TEST(MatchHit, TheMatchsSharedHitsLeaveTheBoardAsEachTilesOwnHit) {
    const std::vector<std::vector<std::string>> boards = {
        {"G R G"},
        {"X2 R X1"},
        {"R X2 R"},
        {". R ."},
        {"# R #"},
        {"G L1R G"},
        {"R X1 X1"},
        {"X1 X2 X1"},
        {"X1 R X2", "R R .", "# X1 R"},
        {". G X1", "X2 R G", "R # X1"},
    };
    const auto build = [](const std::vector<std::string>& rows) {
        return rows.size() == 1 ? Board::Build({rows[0]}) : Board::Build({rows[0], rows[1], rows[2]});
    };
    for (const auto& rows : boards) {
        for (const bool spread : {false, true}) {
            for (const bool suppress : {false, true}) {
                SCOPED_TRACE(
                    fmt::format("{} spread {} suppress {}", fmt::join(rows, " / "), spread, suppress));
                std::string outcomes[2][2];
                for (const bool shared : {false, true}) {
                    host::Scheduler clock;
                    host::Scheduler::Use useClock(clock);
                    auto board = build(rows);
                    board.initializer->suppressMultiHit = suppress;
                    HitJournal journal;
                    board.controller->SubjectManager().SubscribeSubjects(journal);
                    for (const auto& each : board.controller->Tiles())
                        each->SetChecked(false);
                    const int middle = static_cast<int>(rows.size()) / 2;
                    if (rows.size() == 3) board.At(1, middle + 1).Lock();
                    auto ability = host::MakeRef<test::TestAbility>();
                    ability->hasSpread = spread;
                    Tile& tile = board.At(1, middle);
                    host::Task<> hit;
                    if (shared) {
                        play_tile::MatchHits hits(*board.controller, *ability);
                        hit = hits.Hit(tile, HitType::MATCH);
                    } else {
                        hit = play_tile::HitAsync(tile, *board.controller, HitType::MATCH, ability.Get(),
                                                  spread);
                    }
                    ASSERT_TRUE(hit.IsDone());
                    hit.Result();
                    outcomes[shared][0] = Outcome(board, journal);
                    clock.Tick(1.0 / 60);
                    outcomes[shared][1] = Outcome(board, journal);
                    board.controller->SubjectManager().UnsubscribeSubjects(journal);
                }
                EXPECT_EQ(outcomes[1][0], outcomes[0][0]);
                EXPECT_EQ(outcomes[1][1], outcomes[0][1]);
            }
        }
    }
}

// A tile whose entity's destroy goes on (its ability under way) stays drop-locked until it ends,
// as HitAsync holds it.
TEST(MatchHit, ATileWhoseDestroyGoesOnStaysDropLockedUntilItEnds) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    auto late = host::MakeRef<LateAbility>();
    tile.Piece()->ability = late;
    auto matching = host::MakeRef<test::TestAbility>();
    play_tile::MatchHits hits(*board.controller, *matching);
    host::Task<> hit = hits.Hit(tile, HitType::MATCH);
    EXPECT_FALSE(hit.IsDone());
    EXPECT_TRUE(tile.IsLockedDrop());
    EXPECT_NE(tile.Piece(), nullptr);
    late->finish.TrySetResult();
    ASSERT_TRUE(hit.IsDone());
    hit.Result();
    EXPECT_FALSE(tile.IsLockedDrop());
    EXPECT_TRUE(tile.IsChecked());
    EXPECT_EQ(tile.Piece(), nullptr);
}

// A kind that a hit breaks but that cannot be destroyed: it stays on its tile, hit.
class Indestructible : public test::PlainEntity<Indestructible> {
  public:
    Indestructible() : PlainEntity(EntityIndex::HIT_MISSION_BLOCKER_PIECE) {
        layer_ = Layer::PIECE;
        rules_.canDestroy = false;
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return {true, true, false}; }
};

// A match's tiles stand on the board's record as their hits left them: listed busy, and listed
// for the play state's reset where a hit entity stays on its tile (its destroy refused), so that
// the reset readies it.
TEST(MatchHit, AMatchsTilesStandOnTheBoardsRecordAsTheirHitsLeftThem) {
    auto board = Board::Build({"R . R"});
    board.At(1, 0).AddEntity(host::MakeRef<Indestructible>());
    auto match = MatchInteraction::CreateDefault(
        true, {host::RefOf(board.At(1, 0)), host::RefOf(board.At(0, 0)), host::RefOf(board.At(2, 0))});
    match->matchCondition = host::MakeRef<TouchedTilesMatch>();
    match->PreExecute(*board.controller);
    match->Execute(*board.controller, 1);
    match->PostExecute(*board.controller);
    const TileChanges& record = *board.controller->Changes();
    EXPECT_TRUE(BusyTilesListed(board.controller->Tiles(), record));
    const Entity* kept = board.At(1, 0).Piece();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetMatchState(), MatchState::HIT);
    EXPECT_TRUE(record.IsUnready(1));
    EXPECT_EQ(board.At(0, 0).Piece(), nullptr);
    EXPECT_EQ(board.At(2, 0).Piece(), nullptr);
}

// A carpet broken in the middle rolls from its end back to the gap, and the tile past the gap takes
// resistance to the ability that rolled it: a match tile there, hit after the splash that rolled
// the carpet, resists the match and keeps its piece, though the match holds it locked.
TEST(MatchHit, AMatchTileThatABrokenCarpetsRollLeftResistingKeepsItsPiece) {
    auto board = Board::Build({"R . . R"});
    const auto lay = [&](int x, PathType type) {
        board.At(x, 0).SetEntity(host::MakeRef<RollUp>(type, Direction::LEFT, Direction::RIGHT));
    };
    lay(1, PathType::MIDDLE);  // leads left to the first piece, where the carpet's begin is gone
    lay(2, PathType::END);
    auto match =
        MatchInteraction::CreateDefault(true, {host::RefOf(board.At(0, 0)), host::RefOf(board.At(3, 0))});
    match->matchCondition = host::MakeRef<TouchedTilesMatch>();
    match->PreExecute(*board.controller);
    match->Execute(*board.controller, 1);
    match->PostExecute(*board.controller);
    EXPECT_EQ(board.At(3, 0).Piece(), nullptr);
    EXPECT_FALSE(board.At(2, 0).HasEntity(EntityIndex::ROLL_UP));  // the splash rolled the end
    EXPECT_TRUE(board.At(0, 0).HasResistance());
    EXPECT_NE(board.At(0, 0).Piece(), nullptr);
}

TEST(HitPipeline, DestroyingTheControllerMidTurnIsClean) {
    test::RecordingView view;
    auto board = Board::Build({"R X2"}, &view);
    view.holdPresentations = true;
    play_tile::Hit(board.At(0, 0), *board.controller, HitType::MATCH, nullptr, false);
    EXPECT_TRUE(board.At(0, 0).IsLockedDrop());
    board.controller->DestroySelf();
    EXPECT_FALSE(board.At(0, 0).IsLockedDrop());
    board.controller.Reset();
}

TEST(PlayTile, MovableEntitiesReplaceWhatTheCallersListHeld) {
    auto board = Board::Build({"R X"});
    EntityList moving;
    play_tile::GetOrCreateCanMoveEntities(board.At(0, 0), *board.controller, nullptr, false, moving);
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_EQ(moving[0].Get(), board.At(0, 0).Piece());
    play_tile::GetOrCreateCanMoveEntities(board.At(0, 0), *board.controller, nullptr, false, moving);
    EXPECT_EQ(moving.size(), 1u);  // refilled, not added to
    play_tile::GetOrCreateCanMoveEntities(board.At(1, 0), *board.controller, nullptr, false, moving);
    EXPECT_TRUE(moving.empty());
    EXPECT_EQ(play_tile::GetColor(&board.At(0, 0)), ColorIndex(0));
    EXPECT_EQ(play_tile::GetColor(&board.At(1, 0)), std::nullopt);
}

}  // namespace
