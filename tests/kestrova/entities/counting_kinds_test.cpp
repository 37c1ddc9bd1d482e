// Kinds that count instead of wearing down: colour collectors and their queues, and the kinds an
// infinite hit cannot wear down.

#include <gtest/gtest.h>

#include "host/core/completion.h"
#include "host/core/scheduler.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/pieces/spreaders.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/mission.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// The index behind the letter B in the rows given to Board::Build, where R is 0 and G is 1.
constexpr ColorIndex kBlue{2};

// Places a collector lock whose order decides its turn among the locks of the same colour, lower
// first. Color and order are set before the lock goes onto the board. The returned reference lets
// a test read the durability after the lock has left its tile.
host::Ref<CollectColorLock> PlaceLock(Board& board, int x, int y, ColorIndex color, int durability,
                                      int order) {
    auto lock = host::MakeRef<CollectColorLock>(durability, color);
    lock->SetOrder(order);
    board.At(x, y).SetEntity(lock);
    return lock;
}

// Destroys the piece on the tile as a match would, which every entity of the board hears of.
void DestroyPiece(Board& board, int x, int y) {
    // The tile must hold a piece. ASSERT_TRUE returns from this helper only, so after a failure
    // the calling test still runs on.
    Tile& tile = board.At(x, y);
    ASSERT_TRUE(tile.DestroyEntity(tile.Piece(), HitType::MATCH));
}

// Finished collectors leave their tiles in a later scheduler tick, so these tests need a scheduler
// in use and advance it themselves. The member use refers to scheduler and must stay declared
// after it, so that it is destroyed first.
class ColourCollectors : public ::testing::Test {
  protected:
    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
};

TEST_F(ColourCollectors, OnlyTheHeadOfAColoursQueueCountsAndTheNextTakesOverWhenItIsDone) {
    // The first string is the top row and y counts upwards, so the blue pieces lie at y = 1 and
    // the locks go into row 0.
    Board board = Board::Build({"B B B B", "R . G ."});
    // Placed first, but with order 5 it stands behind the lock of order 1, so the place in the
    // queue does not follow from when a lock was placed.
    auto later = PlaceLock(board, 1, 0, kBlue, 3, 5);
    auto first = PlaceLock(board, 3, 0, kBlue, 1, 1);
    DestroyPiece(board, 0, 0);  // red: counts for neither
    // This blue piece takes the head of the queue from 1 to 0 and leaves the later lock at 3.
    DestroyPiece(board, 0, 1);
    EXPECT_EQ(first->Durability(), 0);
    EXPECT_EQ(later->Durability(), 3);
    // No tick has run yet, so the finished lock still stands on its tile. The next lock must take
    // over all the same, going from 3 to 2.
    DestroyPiece(board, 1, 1);
    EXPECT_EQ(later->Durability(), 2);
    // A finished collector leaves its tiles once its flights have landed.
    scheduler.Tick(1.0 / 60);
    EXPECT_FALSE(board.At(3, 0).HasEntity(first.Get()));
    EXPECT_TRUE(board.At(1, 0).HasEntity(later.Get()));
}

TEST_F(ColourCollectors, ACollectorLoadedWithARandomColourCountsUnderTheColourItIsGiven) {
    Board board = Board::Build({"B G", ". ."});
    auto lock = PlaceLock(board, 0, 0, ColorIndex::RANDOM, 3, 0);
    // The lock was placed under RANDOM. The colour change must move it to the blue collectors, or
    // the blue piece destroyed next would not take it from 3 to 2.
    lock->SetColor(kBlue);  // as the colour calculation at the start of play does
    DestroyPiece(board, 0, 1);
    EXPECT_EQ(lock->Durability(), 2);
}

TEST_F(ColourCollectors, AClonedBoardCountsForItsOwnCollectorsAndLeavesTheSourceAlone) {
    Board board = Board::Build({"B B", ". ."});
    auto lock = PlaceLock(board, 0, 0, kBlue, 3, 0);
    host::Ref<IPlayGameController> clone = board.controller->Clone();
    // Destroys the blue piece of the clone only. The clone's lock must go to 2 while the source's
    // stays at 3, which fails if the two boards share their collectors.
    Tile& cloneTile = *clone->GetTile(1, 1);
    ASSERT_TRUE(cloneTile.DestroyEntity(cloneTile.Piece(), HitType::MATCH));
    // The clone's lock has to be fetched from its own tile, because lock still refers to the one
    // on the source board.
    auto* cloneLock = dynamic_cast<CollectColorLock*>(clone->GetTile(0, 0)->GetEntity(Layer::LOCK));
    ASSERT_NE(cloneLock, nullptr);
    ASSERT_NE(cloneLock, lock.Get());
    EXPECT_EQ(cloneLock->Durability(), 2);
    EXPECT_EQ(lock->Durability(), 3);
    // And the source still counts for itself.
    DestroyPiece(board, 0, 1);
    EXPECT_EQ(lock->Durability(), 2);
    EXPECT_EQ(cloneLock->Durability(), 2);
}

// Counts the hits reported for its entity kind.
class HitCountingMission : public Mission {
  public:
    explicit HitCountingMission(host::Ref<Entity> entity, int goal)
        : Mission(MissionIndex::HIT_ENTITY), goal_(goal) {
        missionEntity = std::move(entity);
    }
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    // Compares only the entity index. The mission's entity is thus a mere sample of its kind, and
    // its colour, durability and tile play no part.
    bool IsValid(const Tile*, const Entity& entity) const override {
        return entity.Index() == missionEntity->Index();
    }
    // Asks for hit reports only. Destructions are not counted, and OnDestroyEntity answers NONE.
    void SubscribeTo(MissionEvents& events) override { events.Subscribe(*this, MissionEvents::Report::Hit); }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    MissionResult OnHitEntity(Tile& tile, Entity& entity) override {
        if (!IsValid(&tile, entity)) return MissionResult::NONE;
        ++hits;
        return MissionResult::CHANGED;
    }
    // Not held at 0: once there are more hits than the goal, the result is negative.
    int GetRemainCount(IGameController&) override { return goal_ - hits; }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }

    int hits = 0;

  private:
    int goal_;
};

TEST(UnwearableKinds, AnInfiniteHitCountsOnceOnAKindItCannotWearDown) {
    // Each case builds its entity anew for its own board. The function counted reads the number
    // where that kind keeps it: the follower in its own hitCount, the other two in the board's
    // mission.
    struct Case {
        const char* name;
        std::function<host::Ref<Entity>()> make;
        std::function<int(Entity&, HitCountingMission*)> counted;
        bool sweepsCount;  // a follower lets direction-clear sweeps pass
    };
    const std::vector<Case> cases{
        {"follower blocker", [] { return host::MakeRef<FollowerBlockerPiece>(); },
         [](Entity& entity, HitCountingMission*) {
             return dynamic_cast<FollowerBlockerPiece&>(entity).hitCount;
         },
         false},
        {"hit-mission blocker", [] { return host::MakeRef<HitMissionBlockerPiece>(); },
         [](Entity&, HitCountingMission* mission) { return mission->hits; }, true},
        {"collect-mission piece",
         [] {
             // The pattern's entity is a hit-mission blocker, the kind that the mission on the
             // board counts. Hits on the collect-mission piece therefore show up in that mission,
             // although the piece itself is another type. The pattern's own hits are not read.
             auto pattern = host::MakeRef<HitCountingMission>(host::MakeRef<HitMissionBlockerPiece>(), 0);
             return host::MakeRef<CollectMissionPiece>(pattern, 1, 1);
         },
         [](Entity&, HitCountingMission* mission) { return mission->hits; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = Board::Build({". .", ". ."});
        // The goal of 5 lies above the most hits a case can collect, 3 * 1 + 1 = 4. A goal that
        // was reached on the way would clear the blockers and spoil the later counts.
        auto mission = host::MakeRef<HitCountingMission>(host::MakeRef<HitMissionBlockerPiece>(), 5);
        board.controller->Missions().push_back(mission);
        host::Ref<Entity> entity = c.make();
        board.At(1, 1).SetEntity(entity);
        // A sweep strikes with its ability, an infinite hit of the board's steps with none.
        host::Ref<Ability> sweep = released::DirectionClear(Direction::UP);
        const int perSweep = c.sweepsCount ? 1 : 0;
        play_tile::HitInfinite(board.At(1, 1), *board.controller, HitType::ABILITY, sweep.Get(), false);
        EXPECT_EQ(c.counted(*entity, mission.Get()), perSweep);
        // Without an ability there is no sweep to let pass, so this hit counts for the follower as
        // well. The counts are now 1 for the follower and 2 for the others.
        play_tile::HitInfinite(board.At(1, 1), *board.controller, HitType::INFINITE, nullptr, false);
        EXPECT_EQ(c.counted(*entity, mission.Get()), perSweep + 1);
        // In a later turn the same ability is a new hit; a different one is too.
        board.controller->Update();
        board.At(1, 1).ClearAbilityResistance();
        play_tile::HitInfinite(board.At(1, 1), *board.controller, HitType::ABILITY, sweep.Get(), false);
        host::Ref<Ability> next = released::DirectionClear(Direction::UP);
        play_tile::HitInfinite(board.At(1, 1), *board.controller, HitType::ABILITY, next.Get(), false);
        // Of the four hits, three were sweeps and one had no ability: 3 * 1 + 1 = 4 for the
        // mission kinds and 3 * 0 + 1 = 1 for the follower.
        EXPECT_EQ(c.counted(*entity, mission.Get()), 3 * perSweep + 1);
    }
}

TEST(UnwearableKinds, TheHitThatCompletesTheMissionClearsEveryHitMissionBlocker) {
    Board board = Board::Build({". . .", ". . ."});
    // With a goal of 2 the first hit leaves all the blockers standing, and the second one
    // completes the mission.
    auto mission = host::MakeRef<HitCountingMission>(host::MakeRef<HitMissionBlockerPiece>(), 2);
    board.controller->Missions().push_back(mission);
    for (int x = 0; x < 3; ++x)
        board.At(x, 0).SetEntity(host::MakeRef<HitMissionBlockerPiece>());
    auto hit = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(mission->hits, 1);
    EXPECT_TRUE(board.At(0, 0).Piece());
    // Hits a different blocker than before: the count belongs to the mission, not to one piece.
    // The blocker at (1, 0) is never hit and still has to go with the others.
    auto last = play_tile::HitAsync(board.At(2, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(mission->hits, 2);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(board.At(x, 0).Piece(), nullptr) << x;
}

TEST(UnwearableKinds, WithoutItsMissionAHitMissionBlockerOnlyShieldsItsTile) {
    // No mission is added to this controller, so the blocker has nothing to count towards. It
    // answers PREVENT and is not destroyed.
    Board board = Board::Build({"."});
    auto blocker = host::MakeRef<HitMissionBlockerPiece>();
    EXPECT_EQ(blocker->Hit(*board.controller, board.At(0, 0), HitType::ABILITY, nullptr), HitResult::PREVENT);
}

}  // namespace

namespace {

TEST_F(ColourCollectors, AFinishedDirectionClearBlockerSweepsTheLineItFaces) {
    // The blocker at the left counts blue; the row to its right holds red pieces and a blue one.
    Board board = Board::Build({". R R R", "B . . ."});
    // Needs a single blue piece, so the one at (0, 0) finishes it. It faces right along row 1,
    // towards the three red pieces.
    auto blocker = host::MakeRef<DirectionClearBlockerPiece>(1, kBlue, Direction::RIGHT, 1, 1);
    board.At(0, 1).SetEntity(blocker);
    DestroyPiece(board, 0, 0);
    EXPECT_EQ(blocker->Durability(), 0);
    // The durability is 0 right after the count, but the blocker leaves and its sweep is checked
    // only after this tick.
    scheduler.Tick(1.0 / 60);
    EXPECT_FALSE(board.At(0, 1).HasEntity(blocker.Get()));
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(board.At(x, 1).Piece(), nullptr) << x;
}

TEST(BankedSteps, FollowerReceiversBankOneStepPerDestroyedSenderAnywhere) {
    Board board = Board::Build({". . .", ". . ."});
    auto first = host::MakeRef<FollowerReceiverPiece>();
    auto second = host::MakeRef<FollowerReceiverPiece>();
    board.At(0, 0).SetEntity(first);
    board.At(2, 1).SetEntity(second);
    for (int x = 0; x < 3; ++x) {
        auto sender = host::MakeRef<FollowerSenderPiece>(ColorIndex(1));
        // The first receiver stands at (0, 0), so the sender for x = 0 goes to (0, 1) and the
        // others to row 0. Each sender is destroyed before the next is placed, and both receivers
        // bank every one of them whatever the distance: 3 steps each, not 3 shared between them.
        board.At(x, x == 0 ? 1 : 0).SetEntity(sender);
        ASSERT_TRUE(board.At(x, x == 0 ? 1 : 0).DestroyEntity(sender.Get(), HitType::MATCH));
    }
    EXPECT_EQ(first->hitCount, 3);
    EXPECT_EQ(second->hitCount, 3);
}

TEST(BankedSteps, ACapturePieceGoesWithItsLockAndAMoleCountsOnlyWhenHitDirectly) {
    Board board = Board::Build({"R . ."});
    auto piece = host::MakeRef<CapturePiece>();
    board.At(1, 0).SetEntity(piece);
    // The lock has one point, so a single hit removes it, and the capture piece under it is
    // destroyed in the same hit.
    board.At(1, 0).SetEntity(host::MakeRef<CaptureLock>(1));
    auto hit = play_tile::HitAsync(board.At(1, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_FALSE(board.At(1, 0).HasLayer(Layer::LOCK));
    EXPECT_EQ(piece->GetMatchState(), MatchState::DESTROYED);

    auto splashed = host::MakeRef<MovingMolePiece>();
    auto struck = host::MakeRef<MovingMolePiece>();
    // Both moles are destroyed, one by the splash of a neighbouring match and one by a direct hit.
    // The checks below can thus differ only in how each was hit.
    EXPECT_TRUE(splashed
                    ->SplashHit(*board.controller, board.At(0, 0), HitType::MATCH, board.At(0, 0).Piece(),
                                board.At(1, 0), nullptr)
                    .destroyed);
    EXPECT_TRUE(struck->Hit(*board.controller, board.At(2, 0), HitType::ABILITY, nullptr).destroyed);
    // The answer depends on how the mole being asked was hit, not on the one passed in: false for
    // the splashed mole, true for the struck one. IsAchievableMission is still true for the
    // splashed mole.
    EXPECT_FALSE(splashed->IsValidMission(nullptr, *struck));
    EXPECT_TRUE(struck->IsValidMission(nullptr, *splashed));
    EXPECT_TRUE(splashed->IsAchievableMission(nullptr, *struck));
}

}  // namespace

namespace {

// Shows each collection as a flight that lands when the test says so.
class FlightView : public test::RecordingView {
  public:
    // Records what it is told and returns a task that stays pending until Land(). The collector
    // thus has a flight to wait for.
    host::Task<> OnCollectEntity(Tile&, Entity& entity, Tile&, Entity&, int displayDurability,
                                 int order) override {
        // Keeps a reference, so the entity can still be examined after it has left the board.
        collected.push_back(host::RefOf(&entity));
        orders.push_back(order);
        durabilities.push_back(displayDurability);
        return Fly();
    }
    // Moves the flights out before completing them. Code resumed by TrySetResult may start a new
    // flight, which then goes into the emptied flights_ and not into the vector being looped over.
    void Land() {
        auto landing = std::move(flights_);
        for (auto& flight : landing)
            flight.TrySetResult();
    }
    std::vector<int> orders;
    std::vector<int> durabilities;
    EntityList collected;

  private:
    host::Task<> Fly() {
        flights_.emplace_back();
        return flights_.back().GetTask();
    }
    std::vector<host::CompletionSource<>> flights_;
};

TEST_F(ColourCollectors, FlightsOfOneFrameAreNumberedAndAFinishedCollectorWaitsForThemToLand) {
    // Declared before the board, which is given its address, so that the view outlives it.
    FlightView view;
    Board board = Board::Build({"B B B B", ". . . ."}, &view);
    auto lock = PlaceLock(board, 0, 0, kBlue, 3, 0);
    auto next = PlaceLock(board, 3, 0, kBlue, 5, 1);
    // The four blue pieces go one by one. The first three take the head lock from 3 to 2, 1 and 0
    // and are numbered 0, 1, 2. The fourth takes the next lock from 5 to 4, and its number starts
    // again at 0, since each collector numbers its own flights.
    for (int x = 0; x < 4; ++x)
        DestroyPiece(board, x, 1);
    EXPECT_EQ(view.orders, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(view.durabilities, (std::vector<int>{2, 1, 0, 4}));
    EXPECT_EQ(next->Durability(), 4);  // the fourth piece went to the next lock

    scheduler.Tick(1.0 / 60);
    EXPECT_TRUE(board.At(0, 0).HasEntity(lock.Get()));  // its flights are still in the air
    // What flies has left the board already; the flights still show it.
    for (const auto& entity : view.collected) {
        EXPECT_EQ(entity->GetMatchState(), MatchState::DESTROYED);
        EXPECT_EQ(entity->GetTile(*board.controller), nullptr);
        EXPECT_EQ(entity->GetColor(), kBlue);
    }
    // Completes all the flights. The lock does not leave in this call but in the ticks after it.
    view.Land();
    scheduler.Tick(1.0 / 60);
    scheduler.Tick(1.0 / 60);
    EXPECT_FALSE(board.At(0, 0).HasEntity(lock.Get()));
}

}  // namespace

namespace {

TEST(Spreaders, APermanentSpreaderThrowsEveryThirdHitOnlyWhatItsMissionStillNeeds) {
    Board board = Board::Build({". R .", ". . ."});
    auto spreader = host::MakeRef<PermanentNormalPieceSpreader>(ColorIndex(0));
    board.At(1, 0).SetEntity(spreader);
    // Called by hand, since the spreader was put on a board that is already built.
    spreader->OnCreateAfterLoad(*board.controller, board.At(1, 0));
    EXPECT_EQ(spreader->GetTotalRemainThrowCount(*board.controller), 0);  // no mission for red
    // The mission needs 3 and has no hits yet, and one red piece stands at (1, 1), which leaves 3
    // - 1 = 2 to throw.
    auto mission = host::MakeRef<HitCountingMission>(host::MakeRef<NormalPiece>(ColorIndex(0)), 3);
    board.controller->Missions().push_back(mission);
    EXPECT_EQ(spreader->GetTotalRemainThrowCount(*board.controller), 2);  // one red piece already stands
    EXPECT_TRUE(spreader->IsActive(*board.controller));

    Tile& tile = board.At(1, 0);
    // The durability runs 3, 2, 1 and back to 3: the third hit starts the count again where
    // another piece would be used up. All three hits give the same result, with the middle flag
    // false.
    for (int expected : {2, 1, 3}) {
        // The hit before left the spreader busy, as the NONE for the splash below shows. Without
        // this reset the next hit would be ignored too.
        spreader->SetMatchState(MatchState::READY);
        EXPECT_EQ(spreader->Hit(*board.controller, tile, HitType::ABILITY, nullptr),
                  (HitResult{true, false, true}));
        // A second splash in the same pass finds it busy.
        EXPECT_EQ(spreader->SplashHit(*board.controller, board.At(1, 1), HitType::MATCH,
                                      board.At(1, 1).Piece(), tile, nullptr),
                  HitResult::NONE);
        EXPECT_EQ(spreader->Durability(), expected);
    }
    EXPECT_FALSE(spreader->CanDestroy());
}

}  // namespace
