#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "host/core/app.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(BoardFixture, BuildsAndRendersTheRowsTopFirst) {
    const std::vector<std::string> rows = {"R G B", ". X LY", "# Q .", "C . ."};
    auto board = Board::Build({"R G B", ". X LY", "# Q .", "C . ."});
    EXPECT_EQ(board.Render(), rows);
    EXPECT_EQ(board.At(0, 3).Piece()->GetColor(), ColorIndex(0));
    EXPECT_TRUE(board.At(2, 2).HasLayer(Layer::LOCK));
    // The 2x2 blocker is one object on four tiles, anchored bottom-left.
    Entity* rect = board.At(1, 1).Piece();
    EXPECT_EQ(board.At(2, 0).Piece(), rect);
    EXPECT_EQ(dynamic_cast<IRect*>(rect)->Y(), 0);
}

TEST(TileLocks, UnlockingAFreeCounterFailsAndChangesNothing) {
    auto board = Board::Build({". . .", ". . .", ". . .", ". . ."});
    Tile& tile = board.At(2, 3);
    struct Case {
        void (Tile::*unlock)();
        const char* message;
    };
    for (Case c : {Case{&Tile::Unlock, "Locked must bigger than zero. "},
                   Case{&Tile::UnlockDrop, "LockedDrop must bigger than zero. "},
                   Case{&Tile::UnlockFlyAway, "lockedFlyAway must bigger than zero. "},
                   Case{&Tile::UnlockRainbow, "lockedRainbow must bigger than zero. "}}) {
        try {
            (tile.*c.unlock)();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ConstraintError& error) {
            EXPECT_EQ(error.what(), c.message + tile.ToString());
        }
    }
    EXPECT_FALSE(tile.IsLocked() || tile.IsLockedDrop() || tile.IsLockedFlyAway() || tile.IsLockedRainbow());
}

TEST(TileLocks, OnlyTheGeneralAndDropUnlocksMarkTheTile) {
    auto board = Board::Build({". ."});
    Tile& tile = board.At(0, 0);
    struct Case {
        void (Tile::*lock)();
        void (Tile::*unlock)();
        bool marks;
    };
    for (Case c : {Case{&Tile::Lock, &Tile::Unlock, true}, Case{&Tile::LockDrop, &Tile::UnlockDrop, true},
                   Case{&Tile::LockFlyAway, &Tile::UnlockFlyAway, false},
                   Case{&Tile::LockRainbow, &Tile::UnlockRainbow, true}}) {
        tile.SetChecked(false);
        (tile.*c.lock)();
        (tile.*c.unlock)();
        EXPECT_EQ(tile.IsChecked(), c.marks);
    }
    tile.LockRainbow();
    EXPECT_TRUE(tile.IsLocked() && tile.IsLockedRainbow());
    tile.UnlockRainbow();
    EXPECT_FALSE(tile.IsLocked() || tile.IsLockedRainbow());
}

TEST(Tile, TextFormNamesPositionIndexFlagsAndCounters) {
    auto board =
        Board::Build({". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . ."});
    auto fresh = host::MakeRef<Tile>(board.controller.Get(), 2, 3);
    EXPECT_EQ(
        fresh->ToString(),
        "[TILE(2,3), 29, V:True, CanPassPiece:True, Locked: 0, Locked Drop: 0, Entities: 0, Checked: False]");
}

TEST(Tile, SetEntityReplacesTheOccupantThroughADestroy) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    host::Ref<Entity> first(tile.Piece());
    auto second = host::MakeRef<test::TestPiece>(ColorIndex(1));
    tile.SetEntity(second);
    EXPECT_EQ(first->GetMatchState(), MatchState::DESTROYED);
    EXPECT_EQ(tile.Piece(), second.Get());
    EXPECT_TRUE(tile.IsChecked());

    // Without events the occupant is simply replaced.
    auto third = host::MakeRef<test::TestPiece>(ColorIndex(2));
    tile.AddOrUpdateEntity(third);
    EXPECT_EQ(second->GetMatchState(), MatchState::READY);
    EXPECT_EQ(tile.Piece(), third.Get());
}

TEST(Tile, DestroyRefusesWhatCannotBeDestroyedOrIsAlreadyGone) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    host::Ref<Entity> piece(tile.Piece());
    piece->SetMatchState(MatchState::DESTROYED);
    EXPECT_FALSE(tile.DestroyEntity(piece.Get()));
    EXPECT_EQ(tile.Piece(), nullptr);  // it stays removed
    EXPECT_FALSE(tile.DestroyEntity(piece.Get()));
}

// Goes whenever something it stands with is destroyed.
class DestroyedAlong : public test::PlainEntity<DestroyedAlong>, public IDestroyListener {
  public:
    explicit DestroyedAlong(Layer layer) : PlainEntity(EntityIndex::NONE) {
        layer_ = layer;
        AddTrait(EntityTrait::HearsDestruction);
    }
    bool OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity&) override { return true; }
};

// Counts the destructions it hears of, and where it heard them.
class DestroyCounter : public test::PlainEntity<DestroyCounter>, public IDestroyListener {
  public:
    explicit DestroyCounter(bool withTrait) : PlainEntity(EntityIndex::NONE) {
        layer_ = Layer::COVER;
        if (withTrait) AddTrait(EntityTrait::HearsDestruction);
    }
    bool OnDestroyEntity(IPlayGameController&, Tile& parentTile, Tile&, Entity&) override {
        heardOn.push_back(&parentTile);
        return false;
    }
    std::vector<Tile*> heardOn;
};

// Counts the destroys of its kindred it hears of; `everyOne` has it carry both listeners' traits.
class KindredCounter : public test::PlainEntity<KindredCounter>, public IDestroyListener {
  public:
    explicit KindredCounter(Layer layer, bool everyOne = false) : PlainEntity(EntityIndex::NONE) {
        layer_ = layer;
        AddTrait(EntityTrait::HearsKindredDestruction);
        if (everyOne) AddTrait(EntityTrait::HearsDestruction);
    }
    bool OnDestroyEntity(IPlayGameController&, Tile& parentTile, Tile&, Entity&) override {
        heardOn.push_back(&parentTile);
        return false;
    }
    std::vector<Tile*> heardOn;
};

TEST(Tile, AListenerOfItsKindredIsToldOfTheirDestroysAlone) {
    auto board = Board::Build({"R G B"});
    auto alone = host::MakeRef<KindredCounter>(Layer::COVER);
    board.At(1, 0).AddOrUpdateEntity(alone);
    // Beside a listener of every destroy, on a tile told of each.
    auto beside = host::MakeRef<KindredCounter>(Layer::SHADE);
    auto every = host::MakeRef<DestroyCounter>(true);
    board.At(2, 0).AddOrUpdateEntity(beside);
    board.At(2, 0).AddOrUpdateEntity(every);
    EXPECT_TRUE(board.At(0, 0).DestroyEntity(board.At(0, 0).Piece()));
    EXPECT_TRUE(alone->heardOn.empty());
    EXPECT_TRUE(beside->heardOn.empty());
    EXPECT_EQ(every->heardOn, (std::vector<Tile*>{&board.At(2, 0)}));
    // A kindred's destroy reaches them all.
    auto kin = host::MakeRef<KindredCounter>(Layer::COVER);
    board.At(0, 0).AddOrUpdateEntity(kin);
    EXPECT_TRUE(board.At(0, 0).DestroyEntity(kin.Get()));
    EXPECT_EQ(alone->heardOn, (std::vector<Tile*>{&board.At(1, 0)}));
    EXPECT_EQ(beside->heardOn, (std::vector<Tile*>{&board.At(2, 0)}));
    EXPECT_EQ(every->heardOn.size(), 2u);
}

TEST(Tile, ADestructionIsHeardByTheListenersOfTheWholeBoardOnly) {
    auto board = Board::Build({"R . G", ". . .", "B B ."});
    auto far = host::MakeRef<DestroyCounter>(true);
    board.At(2, 0).AddOrUpdateEntity(far);
    // A multi-tile listener hears once on each tile it covers.
    auto wide = host::MakeRef<DestroyCounter>(true);
    board.At(0, 0).AddOrUpdateEntity(wide);
    board.At(1, 0).AddOrUpdateEntity(wide);
    EXPECT_TRUE(board.At(0, 2).DestroyEntity(board.At(0, 2).Piece()));
    EXPECT_EQ(far->heardOn, (std::vector<Tile*>{&board.At(2, 0)}));
    EXPECT_EQ(wide->heardOn, (std::vector<Tile*>{&board.At(0, 0), &board.At(1, 0)}));
    // Once gone, it hears no more.
    board.At(2, 0).RemoveEntity(far.Get());
    EXPECT_TRUE(board.At(2, 2).DestroyEntity(board.At(2, 2).Piece()));
    EXPECT_EQ(far->heardOn.size(), 1u);
    EXPECT_EQ(wide->heardOn.size(), 4u);
}

TEST(Tile, ADestroyBeforeEveryListenerPassesItsOwnTileAndStillReachesThemAll) {
    // The destroyed piece's tile comes first and hears nothing itself; the listeners after it hear
    // in board order, also one that the first of them places further on.
    auto board = Board::Build({"R . G", "B . ."});
    auto last = host::MakeRef<DestroyCounter>(true);
    class PlacesOneMore : public test::PlainEntity<PlacesOneMore>, public IDestroyListener {
      public:
        PlacesOneMore(Tile& where, host::Ref<DestroyCounter> one)
            : PlainEntity(EntityIndex::NONE), where_(where), one_(std::move(one)) {
            layer_ = Layer::COVER;
            AddTrait(EntityTrait::HearsDestruction);
        }
        bool OnDestroyEntity(IPlayGameController&, Tile& parentTile, Tile&, Entity&) override {
            heardOn.push_back(&parentTile);
            where_.AddOrUpdateEntity(one_);
            return false;
        }
        std::vector<Tile*> heardOn;

      private:
        Tile& where_;
        host::Ref<DestroyCounter> one_;
    };
    auto first = host::MakeRef<PlacesOneMore>(board.At(2, 1), last);
    board.At(2, 0).AddOrUpdateEntity(first);
    auto middle = host::MakeRef<DestroyCounter>(true);
    board.At(0, 1).AddOrUpdateEntity(middle);
    EXPECT_TRUE(board.At(0, 0).DestroyEntity(board.At(0, 0).Piece()));
    EXPECT_EQ(board.At(0, 0).Piece(), nullptr);
    EXPECT_EQ(first->heardOn, (std::vector<Tile*>{&board.At(2, 0)}));
    EXPECT_EQ(middle->heardOn, (std::vector<Tile*>{&board.At(0, 1)}));
    EXPECT_EQ(last->heardOn, (std::vector<Tile*>{&board.At(2, 1)}));
}

TEST(Tile, AListenerThatAReactionPlacesFurtherOnHearsTheSameDestruction) {
    auto board = Board::Build({"R . .", "G . ."});
    auto ahead = host::MakeRef<DestroyCounter>(true);
    auto behind = host::MakeRef<DestroyCounter>(true);
    // The first listener in board order places one on a tile the walk has yet to reach, and one
    // on a tile it has passed.
    class Placer : public test::PlainEntity<Placer>, public IDestroyListener {
      public:
        Placer(Tile& aheadTile, Tile& behindTile, host::Ref<DestroyCounter> aheadOne,
               host::Ref<DestroyCounter> behindOne)
            : PlainEntity(EntityIndex::NONE),
              ahead_(aheadTile),
              behind_(behindTile),
              aheadOne_(std::move(aheadOne)),
              behindOne_(std::move(behindOne)) {
            layer_ = Layer::COVER;
            AddTrait(EntityTrait::HearsDestruction);
        }
        bool OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity&) override {
            ahead_.AddOrUpdateEntity(aheadOne_);
            behind_.AddOrUpdateEntity(behindOne_);
            return false;
        }

      private:
        Tile& ahead_;
        Tile& behind_;
        host::Ref<DestroyCounter> aheadOne_, behindOne_;
    };
    board.At(1, 0).AddEntity(host::MakeRef<Placer>(board.At(2, 1), board.At(0, 0), ahead, behind));
    EXPECT_TRUE(board.At(0, 1).DestroyEntity(board.At(0, 1).Piece()));
    EXPECT_EQ(ahead->heardOn, (std::vector<Tile*>{&board.At(2, 1)}));
    EXPECT_TRUE(behind->heardOn.empty());
    EXPECT_TRUE(board.At(0, 0).DestroyEntity(board.At(0, 0).Piece()));
    EXPECT_EQ(behind->heardOn, (std::vector<Tile*>{&board.At(0, 0)}));
}

TEST(Tile, AListenerWithoutItsTraitFailsTheTraitCheck) {
    // The board tells only the kinds that carry the trait: one that forgot it would hear nothing.
    EXPECT_TRUE(host::MakeRef<DestroyCounter>(true)->TraitsMatchClass());
    EXPECT_FALSE(host::MakeRef<DestroyCounter>(false)->TraitsMatchClass());
    // A listener hears every destroy or its kindred's, not both.
    EXPECT_TRUE(host::MakeRef<KindredCounter>(Layer::COVER)->TraitsMatchClass());
    EXPECT_FALSE(host::MakeRef<KindredCounter>(Layer::COVER, true)->TraitsMatchClass());
}

// Counts the writes of its match state it hears.
class StateCounter : public test::PlainEntity<StateCounter> {
  public:
    explicit StateCounter(bool withTrait) : PlainEntity(EntityIndex::NONE) {
        layer_ = Layer::COVER;
        if (withTrait) AddTrait(EntityTrait::HearsMatchState);
    }
    int heard = 0;

  protected:
    bool HearMatchState(MatchState) override {
        ++heard;
        return true;
    }
};

TEST(Tile, AResetPassesOverReadyEntitiesUnlessTheirKindHearsIt) {
    auto board = Board::Build({"R"});
    auto hears = host::MakeRef<StateCounter>(true);
    board.At(0, 0).AddEntity(hears);
    Entity& piece = *board.At(0, 0).Piece();
    board.At(0, 0).ResetMatchStates();
    EXPECT_EQ(hears->heard, 1);
    piece.SetMatchState(MatchState::HIT);
    hears->SetMatchState(MatchState::HIT);
    board.At(0, 0).ResetMatchStates();
    EXPECT_EQ(piece.GetMatchState(), MatchState::READY);
    EXPECT_EQ(hears->GetMatchState(), MatchState::READY);
    EXPECT_EQ(hears->heard, 3);
    // A kind that hears without the trait would miss the resets of a ready entity.
    auto forgot = host::MakeRef<StateCounter>(false);
    EXPECT_DEBUG_DEATH(forgot->SetMatchState(MatchState::HIT), "carries EntityTrait::HearsMatchState");
}

TEST(Tile, EveryEntityThatGoesAlongWithADestroyIsVisited) {
    // The first one was already destroyed: it still leaves the list, and the walk must not step
    // over the one that moves into its place.
    auto board = Board::Build({". R"});
    Tile& tile = board.At(0, 0);
    auto destroyedFirst = host::MakeRef<DestroyedAlong>(Layer::COVER);
    auto second = host::MakeRef<DestroyedAlong>(Layer::LOCK);
    tile.AddOrUpdateEntity(destroyedFirst);
    tile.AddOrUpdateEntity(second);
    destroyedFirst->SetMatchState(MatchState::DESTROYED);
    tile.OnDestroyEntities(*board.controller, board.At(1, 0), *board.At(1, 0).Piece());
    EXPECT_TRUE(tile.Entities().Empty());
    EXPECT_EQ(second->GetMatchState(), MatchState::DESTROYED);
}

TEST(Tile, ItsLayerOrderHoldsMoreEntitiesThanFitInline) {
    // A few entities stay inside the list and more move to a block apart; taking them off again
    // goes back inside, and the order and the look-ups stay right throughout.
    auto board = Board::Build({"."});
    Tile& tile = board.At(0, 0);
    const auto layers = [&] {
        std::vector<Layer> order;
        for (const Entity* entity : tile.Entities().Sorted())
            order.push_back(entity->GetLayer());
        return order;
    };
    const std::vector<Layer> added = {Layer::COVER, Layer::PANEL,    Layer::FOLLOWER, Layer::CREATOR,
                                      Layer::LOCK,  Layer::TOP_WALL, Layer::SHADE};
    std::vector<Layer> expected;
    for (const Layer layer : added) {
        tile.AddEntity(host::MakeRef<DestroyedAlong>(layer));
        expected.push_back(layer);
        std::sort(expected.begin(), expected.end(), std::greater<>());
        ASSERT_EQ(layers(), expected);
    }
    EXPECT_THROW(tile.AddEntity(host::MakeRef<DestroyedAlong>(Layer::LOCK)), ConstraintError);
    EXPECT_EQ(layers(), expected);
    for (const Layer layer : {Layer::LOCK, Layer::CREATOR, Layer::FOLLOWER, Layer::COVER, Layer::SHADE}) {
        tile.RemoveEntity(layer);
        expected.erase(std::find(expected.begin(), expected.end(), layer));
        ASSERT_EQ(layers(), expected);
        for (const Layer left : expected)
            EXPECT_EQ(tile.GetEntity(left)->GetLayer(), left);
        EXPECT_EQ(tile.GetEntity(layer), nullptr);
    }
    tile.AddEntity(host::MakeRef<DestroyedAlong>(Layer::ROAD));
    EXPECT_EQ(layers(), (std::vector<Layer>{Layer::TOP_WALL, Layer::PANEL, Layer::ROAD}));
}

// An entity alone on its tile comes and goes by the list's short paths: what they leave must be what
// the general ones leave beside other entities, hearers' lists and the piece included.
TEST(Tile, AnEntityAloneComesAndGoesAsOneAmongOthersDoes) {
    auto board = Board::Build({"R"});
    Tile& tile = board.At(0, 0);
    const EntityListWithCache& entities = tile.Entities();
    host::Ref<Entity> piece = host::RefOf(tile.Piece());
    auto listener = host::MakeRef<DestroyCounter>(true);
    const auto expectEmpty = [&] {
        EXPECT_TRUE(entities.Empty());
        EXPECT_EQ(entities.Count(), 0u);
        EXPECT_EQ(entities.Piece(), nullptr);
        EXPECT_EQ(entities.Traits(), 0);
        EXPECT_TRUE(entities.DestroyListeners().empty());
        EXPECT_FALSE(entities.AnyMovesAlways());
    };

    // A layer the lone entity does not stand on takes nothing and counts no change.
    const std::uint32_t before = entities.Version();
    tile.RemoveEntity(Layer::COVER);
    EXPECT_EQ(entities.Version(), before);
    EXPECT_EQ(entities.Piece(), piece.Get());

    tile.RemoveEntity(piece.Get());
    expectEmpty();
    EXPECT_GT(entities.Version(), before);

    // Alone, then beside the piece, then alone again once the piece goes by the general path.
    tile.AddOrUpdateEntity(listener);
    ASSERT_EQ(entities.DestroyListeners().size(), 1u);
    EXPECT_EQ(entities.DestroyListeners().front().entity, listener.Get());
    EXPECT_TRUE(entities.AnyHas(EntityTrait::HearsDestruction));
    EXPECT_EQ(entities.Piece(), nullptr);
    const std::uint16_t listenerAlone = entities.Traits();
    tile.AddOrUpdateEntity(piece);
    EXPECT_EQ(entities.Piece(), piece.Get());
    EXPECT_EQ(entities.Traits(), listenerAlone | piece->Traits());
    tile.RemoveEntity(piece.Get());
    EXPECT_EQ(entities.Piece(), nullptr);
    EXPECT_EQ(entities.Traits(), listenerAlone);
    EXPECT_EQ(entities.DestroyListeners().size(), 1u);
    tile.RemoveEntity(listener.Get());
    expectEmpty();

    // A lone listener moved on hears on its new tile only.
    auto other = Board::Build({". ."});
    other.At(0, 0).AddOrUpdateEntity(listener);
    other.At(0, 0).MoveEntityTo(listener, other.At(1, 0));
    EXPECT_TRUE(other.At(0, 0).Entities().DestroyListeners().empty());
    ASSERT_EQ(other.At(1, 0).Entities().DestroyListeners().size(), 1u);
    EXPECT_EQ(other.At(1, 0).Entities().DestroyListeners().front().entity, listener.Get());
}

// A fall's move in one call leaves both boards as the two calls it stands for would: the same
// entities, list versions and kept answers, the same tiles marked for a reader and listed unready.
TEST(Tile, AMoveInOneCallDoesWhatARemoveAndAnAddDo) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> rows;
        bool standsOnSource;  // else a piece made elsewhere (a creator's) comes to the target
        MatchState state;
        Layer layer;
    };
    const Case cases[] = {
        {"into an empty tile", {"R", "."}, true, MatchState::READY, Layer::PIECE},
        {"onto a taken layer", {"R", "G"}, true, MatchState::READY, Layer::PIECE},
        {"out from under a lock", {"LR", "."}, true, MatchState::READY, Layer::PIECE},
        {"made elsewhere", {"R", "."}, false, MatchState::READY, Layer::PIECE},
        {"not ready", {"R", "."}, true, MatchState::HIT, Layer::PIECE},
        {"a lock", {"LR", "G"}, true, MatchState::READY, Layer::LOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto twoCalls = Board::Build(c.rows);
        auto oneCall = Board::Build(c.rows);
        std::vector<std::uint32_t> marked[2];
        int side = 0;
        for (Board* board : {&twoCalls, &oneCall}) {
            TileChanges& changes = *board->controller->Changes();
            TileChanges::Reader reader;
            reader.Take(changes);  // the first take answers every tile
            changes.ClearUnready();
            Tile& from = board->At(0, 1);
            Tile& to = board->At(0, 0);
            host::Ref<Entity> moving = c.standsOnSource ? host::RefOf(from.GetEntity(c.layer))
                                                        : host::MakeRef<test::TestPiece>(ColorIndex(3));
            moving->SetMatchState(c.state);
            if (board == &twoCalls) {
                from.RemoveEntity(moving.Get());
                to.AddOrUpdateEntity(moving);
            } else {
                from.MoveEntityTo(moving, to);
            }
            EXPECT_EQ(to.GetEntity(c.layer), moving.Get());
            const TileChanges::Reader::Marks marks = reader.Take(changes);
            ASSERT_FALSE(marks.all);
            marked[side].assign(marks.tiles.begin(), marks.tiles.end());
            std::sort(marked[side].begin(), marked[side].end());
            ++side;
        }
        EXPECT_EQ(oneCall.Render(), twoCalls.Render());
        EXPECT_EQ(marked[1], marked[0]);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{0, 1}}) {
            const Tile& a = twoCalls.At(x, y);
            const Tile& b = oneCall.At(x, y);
            EXPECT_EQ(b.Entities().Version(), a.Entities().Version());
            EXPECT_EQ(b.Entities().Traits(), a.Entities().Traits());
            EXPECT_EQ(b.Entities().Count(), a.Entities().Count());
            EXPECT_EQ(b.Entities().AnyPreventsMove(), a.Entities().AnyPreventsMove());
            EXPECT_EQ(b.Entities().AnyMovesAlways(), a.Entities().AnyMovesAlways());
            EXPECT_EQ(b.Entities().Empty(), a.Entities().Empty());
        }
        const auto unready = [](Board& board) {
            std::vector<std::uint32_t> places = board.controller->Changes()->Unready();
            std::sort(places.begin(), places.end());
            return places;
        };
        EXPECT_EQ(unready(oneCall), unready(twoCalls));
        EXPECT_EQ(unready(oneCall).empty(), c.state == MatchState::READY);
    }
}

TEST(TileNeighbourhood, ACornerHasOnlyItsInwardNeighbours) {
    auto board = Board::Build({". . .", ". . .", ". . ."});
    Tile& corner = board.At(0, 0);
    EXPECT_TRUE(std::ranges::equal(corner.AdjacentTiles(), TileLinks{&board.At(0, 1), &board.At(1, 0)}));
    EXPECT_EQ(corner.DiagonalAdjacentTiles(), (TileLinks{&board.At(1, 1)}));
    EXPECT_EQ(corner.GetDirection(board.At(2, 0)), Direction::RIGHT);
    EXPECT_EQ(corner.GetDirection(board.At(1, 1)), Direction::NONE);
    EXPECT_EQ(board.controller->GetTile(&board.At(2, 2), Direction::DOWN_LEFT, 2), &corner);
}

TEST(TileDrop, SelectDropFromTileTakesTurnsBetweenSources) {
    auto board = Board::Build({". . ."});
    Tile& tile = board.At(1, 0);
    Tile* a = &board.At(0, 0);
    Tile* b = &board.At(2, 0);
    struct Case {
        TileLinks candidates;
        Tile* last;
        Tile* expected;
    };
    // Beyond the sources a tile keeps inline, the list apart holds them all in order; a short list
    // after it reads none of it.
    for (const Case& c :
         {Case{{a, b}, a, b}, Case{{a, a, a, b}, a, b}, Case{{b, a, a, a, a}, b, a}, Case{{a}, a, a},
          Case{{a, a}, a, nullptr}, Case{{a, a, a, a}, a, nullptr}, Case{{}, nullptr, nullptr}}) {
        tile.ClearDropFromTiles();
        for (Tile* candidate : c.candidates)
            tile.AddDropFromTile(candidate);
        tile.SetLastDropFromTile(c.last);
        EXPECT_EQ(tile.SelectDropFromTile(), c.expected);
    }
}

TEST(TileDrop, StabilityFollowsGravityDownTheColumn) {
    auto board = Board::Build({"R", ".", "G"});
    EXPECT_FALSE(board.At(0, 1).IsStable(*board.controller));  // empty and visible
    EXPECT_TRUE(board.At(0, 0).IsStable(*board.controller));   // nothing below
    EXPECT_FALSE(board.At(0, 2).IsStable(*board.controller));  // falls into the gap
    EXPECT_TRUE(board.At(0, 1).CanDropFromGravityRiseDirection(*board.controller));
    board.At(0, 2).Lock();
    EXPECT_TRUE(board.At(0, 2).CanDropFromGravityRiseDirection(*board.controller));
}

// A search that asks every tile of a board standing still keeps what its walks found: each answer
// is the one a walk of its own gives, whichever tiles were asked before it (an unstable walk, which
// passed stable tiles on its way, leaves none of them noted as stable).
TEST(TileDrop, ManyStabilityAsksOfOneStillBoardAnswerAsOneWalkEach) {
    auto board = Board::Build({"R G", ". B", "Y R", "G .", "B Y"});
    auto& c = *board.controller;
    board.At(1, 3).Lock();
    std::vector<Tile*> order;
    for (const auto& tile : c.Tiles())
        order.push_back(tile.Get());
    for (int pass = 0; pass < 2; ++pass) {
        StableTiles known(c);
        for (Tile* tile : order)
            EXPECT_EQ(tile->IsStable(c, known), tile->IsStable(c)) << tile->X() << "," << tile->Y();
        std::reverse(order.begin(), order.end());
    }
}

TEST(TileDrop, AGravityLoopEndsTheStabilityWalks) {
    // Four tiles whose drop directions turn in a ring: each feeds the next for ever.
    auto board = Board::Build({"R G", "B Y"});
    auto& c = *board.controller;
    board.At(0, 1).SetDropDirections({Direction::RIGHT});
    board.At(1, 1).SetDropDirections({Direction::DOWN});
    board.At(1, 0).SetDropDirections({Direction::LEFT});
    board.At(0, 0).SetDropDirections({Direction::UP});
    board.At(0, 1).RemoveEntity(Layer::PIECE);
    for (auto& tile : c.Tiles())
        tile->CalculateDropDirectionTiles();
    for (auto& tile : c.Tiles())
        tile->CalculateRiseDirections();
    for (auto& tile : c.Tiles())
        tile->CalculateRiseDirectionTiles();
    for (auto& tile : c.Tiles())
        tile->ClearGravityCaches();
    EXPECT_FALSE(board.At(1, 1).IsStable(c));  // ends at the empty tile instead of recursing
    // A search's walks meet the ring's tiles again and note those found unstable: whichever tile
    // is asked first, each answers as a walk of its own.
    for (std::size_t first = 0; first < c.Tiles().size(); ++first) {
        StableTiles known(c);
        for (std::size_t i = 0; i < c.Tiles().size(); ++i) {
            Tile& tile = *c.Tiles()[(first + i) % c.Tiles().size()];
            EXPECT_EQ(tile.IsStable(c, known), tile.IsStable(c)) << tile.X() << "," << tile.Y();
        }
    }
    EXPECT_TRUE(board.At(0, 1).CanDropFromGravityRiseDirection(c));
    board.At(0, 1).AddEntity(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    for (auto& tile : c.Tiles())
        EXPECT_TRUE(tile->IsStable(c));
    board.At(1, 1).RemoveEntity(Layer::PIECE);
    board.At(1, 1).SetVisible(false);
    board.At(1, 1).SetCanPassThroughPiece(false);
    EXPECT_FALSE(board.At(1, 1).CanDropFromGravityRiseDirection(c));
}

}  // namespace

namespace {

class TestWall : public test::PlainEntity<TestWall> {
  public:
    TestWall(EntityIndex index, Layer layer) : PlainEntity(index) { layer_ = layer; }
};

void AddWall(Tile& tile, EntityIndex kind) {
    tile.AddEntity(
        host::MakeRef<TestWall>(kind, kind == EntityIndex::TOP_WALL ? Layer::TOP_WALL : Layer::RIGHT_WALL));
}

TEST(Walls, SeparateNeighboursAndCloseCornersOnlyInPairs) {
    auto board = Board::Build({". . .", ". . ."});
    Tile& a = board.At(0, 0);
    AddWall(a, EntityIndex::RIGHT_WALL);
    EXPECT_TRUE(HasWall(a, board.At(1, 0)));
    EXPECT_TRUE(HasWall(board.At(1, 0), a));
    EXPECT_FALSE(HasWall(a, board.At(0, 1)));
    EXPECT_FALSE(HasWall(a, board.At(2, 0)));  // two columns apart
    EXPECT_FALSE(HasWall(a, board.At(1, 1)));  // one wall leaves the corner open
    AddWall(a, EntityIndex::TOP_WALL);
    EXPECT_TRUE(HasWall(a, board.At(1, 1)));
    EXPECT_TRUE(HasWall(board.At(1, 1), a));
    EXPECT_TRUE(HasWall(a, board.At(0, 1)));
}

TEST(RectRoom, A2x2PieceFallsOnlyIntoAFreeUnlockedBlock) {
    // A movable 2x2 piece over two free tiles.
    class MovableRect : public test::TestRectBlocker {
      public:
        host::Ref<Entity> Clone() const override { return CopyOf(*this); }
        bool CanMove() const override { return true; }
    };
    auto board = Board::Build({". .", ". .", ". ."});
    auto rect = host::MakeRef<MovableRect>();
    rect->SetX(0);
    rect->SetY(1);
    for (auto [x, y] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 2}, std::pair{1, 2}})
        board.At(x, y).AddEntity(rect);
    auto& c = *board.controller;
    EXPECT_TRUE(HasSpace(c, board.At(0, 1), board.At(0, 0)));
    board.At(1, 0).Lock();
    EXPECT_FALSE(HasSpace(c, board.At(0, 1), board.At(0, 0)));
    board.At(1, 0).Unlock();
    board.At(1, 0).AddEntity(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    EXPECT_FALSE(HasSpace(c, board.At(0, 1), board.At(0, 0)));
    EXPECT_TRUE(HasSpace(c, board.At(0, 0), board.At(1, 0)));  // no rectangle on the source
}

TEST(EditGameController, DestroyingAMultiTileEntityClearsEveryTileItCovers) {
    test::TestInitializer init;
    auto controller = host::MakeRef<EditGameController>(init, nullptr);
    controller->InitializeBeforeLoad();
    controller->SetWidth(2);
    controller->SetHeight(2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            controller->Tiles().push_back(controller->CreateTile(x, y));
    auto rect = host::MakeRef<test::TestRectBlocker>();
    for (auto& tile : controller->Tiles())
        tile->AddEntity(rect);
    controller->InitializeAfterLoad();
    ASSERT_TRUE(controller->Tiles()[3]->DestroyEntity(rect.Get()));
    for (auto& tile : controller->Tiles())
        EXPECT_FALSE(tile->HasEntity(rect.Get()));
    EXPECT_EQ(rect->GetMatchState(), MatchState::DESTROYED);
    // Every other tile it covered is left with a piece again.
    for (int i = 0; i < 3; ++i) {
        Entity* piece = controller->Tiles()[static_cast<std::size_t>(i)]->Piece();
        ASSERT_NE(piece, nullptr) << i;
        EXPECT_EQ(piece->Index(), EntityIndex::NORMAL_PIECE);
    }
}

}  // namespace

namespace {

TEST(TilePool, AReusedTileStartsLikeANewOne) {
    auto board = Board::Build({"R ."});
    Tile* reused = nullptr;
    {
        host::Ref<Tile> tile = Tile::Get(board.controller.Get(), board.At(0, 0));
        tile->HideEntities(*board.controller);
        tile->AddEntity(host::MakeRef<test::TestPiece>());
        tile->Lock();
        tile->CalculateAroundTiles();
        tile->AddDropFromTile(&board.At(1, 0));
        tile->AddResistanceFromAbility(host::MakeRef<test::TestAbility>().Get());
        (void)tile->GravityDirectionSpan();
        (void)tile->GravityRiseDirectionSpan();
        reused = tile.Get();
        tile->Piece()->SetMatchState(MatchState::HIT);
    }
    host::Ref<Tile> again = Tile::Get(board.controller.Get(), 1, 0);
    EXPECT_EQ(again.Get(), reused);
    EXPECT_EQ(again->ToString(), host::MakeRef<Tile>(board.controller.Get(), 1, 0)->ToString());
    EXPECT_TRUE(again->HiddenEntities().empty());
    // What the tile keeps beside the lists it mirrors starts afresh too.
    EXPECT_FALSE(again->HidesEntities());
    EXPECT_FALSE(again->HasDropFromTiles());
    EXPECT_FALSE(again->HasResistance());
    EXPECT_TRUE(again->Entities().Empty());
    EXPECT_TRUE(again->GravityDirectionSpan().empty());
    EXPECT_TRUE(again->AdjacentTiles().empty());
    EXPECT_EQ(again->Neighbour(Direction::LEFT), nullptr);
}

}  // namespace

namespace {

TEST(TileQueries, FoldTheEntitiesPredicates) {
    auto board = Board::Build({"R X . C #"});
    Tile& piece = board.At(0, 0);
    Tile& blocker = board.At(1, 0);
    Tile& empty = board.At(2, 0);
    Tile& creator = board.At(3, 0);
    Tile& none = board.At(4, 0);
    EXPECT_EQ(piece.GetSwapState(), Tile::SwapState::Possible);
    EXPECT_EQ(blocker.GetSwapState(), Tile::SwapState::Impossible);
    EXPECT_EQ(empty.GetSwapState(), Tile::SwapState::Empty);
    EXPECT_EQ(none.GetSwapState(), Tile::SwapState::Impossible);
    EXPECT_TRUE(empty.CanMakeEntity());
    EXPECT_TRUE(piece.CanMakeEntity());
    EXPECT_FALSE(blocker.CanMakeEntity());  // a piece of another kind
    EXPECT_TRUE(piece.CanMatch());
    EXPECT_FALSE(blocker.CanMatch());
    EXPECT_TRUE(empty.CanPlacePiece());
    EXPECT_FALSE(none.CanPlacePiece());

    piece.Lock();
    EXPECT_FALSE(piece.CanMatch());
    EXPECT_FALSE(piece.CanHit(nullptr, HitType::MATCH));
    EXPECT_TRUE(piece.CanHit(nullptr, HitType::INFINITE));
    EXPECT_FALSE(creator.CanHit(nullptr, HitType::INFINITE));
    piece.Unlock();

    // A blocker lifted off the tile still keeps pieces out.
    auto& c = *board.controller;
    blocker.HideEntities(c);
    EXPECT_EQ(blocker.Piece(), nullptr);
    EXPECT_FALSE(blocker.CanPlacePiece());
}

// Notes each restore, in order.
class RestoredPiece : public test::TestPiece {
  public:
    RestoredPiece(int order, std::vector<int>* journal)
        : TestPiece(ColorIndex(order)), order_(order), journal_(journal) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void OnRestore(IPlayGameController&, Tile&) override { journal_->push_back(order_); }

  private:
    int order_;
    std::vector<int>* journal_;
};

TEST(TileHiding, RestoredEntitiesComeBackInOrderAndAreToldOnce) {
    auto board = Board::Build({"."});
    Tile& tile = board.At(0, 0);
    std::vector<int> restored;
    tile.AddEntity(host::MakeRef<test::TestLock>());
    tile.AddEntity(host::MakeRef<RestoredPiece>(1, &restored));
    tile.AddEntity(host::MakeRef<test::TestSpread>());  // below the piece layer: stays
    tile.HideEntities(*board.controller);
    EXPECT_EQ(tile.Entities().Count(), 1u);
    ASSERT_EQ(tile.HiddenEntities().size(), 2u);
    EXPECT_EQ(tile.HiddenEntities()[0]->GetLayer(), Layer::LOCK);
    tile.RestoreEntities(*board.controller);
    EXPECT_EQ(restored, (std::vector<int>{1}));
    EXPECT_EQ(tile.Entities().Count(), 3u);
    EXPECT_TRUE(tile.HiddenEntities().empty());
}

TEST(TileEditing, ATileLeftWithoutAPieceGetsARandomOneUnlessACaptureLockHoldsIt) {
    class CaptureLock : public test::PlainEntity<CaptureLock> {
      public:
        CaptureLock() : PlainEntity(EntityIndex::MOVABLE_CAPTURE_LOCK) { layer_ = Layer::LOCK; }
    };
    for (bool captured : {false, true}) {
        auto board = Board::Build({"."});
        Tile& tile = board.At(0, 0);
        if (captured) tile.AddEntity(host::MakeRef<CaptureLock>());
        tile.ValidatePiece(Layer::PIECE);
        if (captured) {
            EXPECT_EQ(tile.Piece(), nullptr);
        } else {
            ASSERT_NE(tile.Piece(), nullptr);
            EXPECT_EQ(tile.Piece()->GetColor(), ColorIndex::RANDOM);
        }
    }
}

}  // namespace

namespace {

std::size_t GroupSize(Tile& tile) {
    tile.FindColorConnectedTiles(true);
    return tile.CachedColorConnectedTiles() ? tile.CachedColorConnectedTiles()->tiles.size() : 0;
}

}  // namespace

TEST(ColorGroup, ALockedPieceJoinsNoGroupAndSplitsTheRowItSitsIn) {
    // The top row's middle red is held by the game's own lock, which vetoes matching.
    auto board = Board::Build({"R R R", "R G G"});
    board.At(1, 1).AddEntity(host::MakeRef<BlockerLock>(1));
    EXPECT_EQ(GroupSize(board.At(1, 1)), 0u);
    EXPECT_EQ(GroupSize(board.At(0, 1)), 2u);  // with the red below it
    EXPECT_EQ(GroupSize(board.At(2, 1)), 1u);
    EXPECT_EQ(GroupSize(board.At(1, 0)), 2u);
}

// A tap reads the group its own walk leaves the tapped tile: a tile that has stopped matching since
// it was walked holds none afterwards, not the group it was part of.
TEST(ColorGroup, AWalkFromATileThatJoinsNoGroupLetsGoOfTheOneItHeld) {
    auto board = Board::Build({"R R"});
    ASSERT_EQ(GroupSize(board.At(0, 0)), 2u);
    board.At(0, 0).AddEntity(host::MakeRef<BlockerLock>(1));
    EXPECT_EQ(GroupSize(board.At(0, 0)), 0u);
    EXPECT_EQ(GroupSize(board.At(1, 0)), 1u);
}

// A walk reads what a tile groups by as the tile's last change left it: each change of the middle
// tile's piece, visibility or entities takes it out of the row's group, and putting it back
// returns it.
TEST(ColorGroup, AWalkFollowsEveryChangeOfWhatTheMiddleTileGroupsBy) {
    const std::vector<std::pair<const char*, std::function<void(Tile&)>>> changes = {
        {"its piece turns green", [](Tile& tile) { tile.Piece()->AsColor()->SetColor(ColorIndex(1)); }},
        {"its piece moves", [](Tile& tile) { tile.Piece()->SetMoving(true); }},
        {"it is hidden", [](Tile& tile) { tile.SetVisible(false); }},
        {"a green piece takes its place",
         [](Tile& tile) { tile.SetEntity(host::MakeRef<test::TestPiece>(ColorIndex(1))); }},
        {"its piece goes", [](Tile& tile) { tile.RemoveEntity(Layer::PIECE); }},
        {"a lock covers it", [](Tile& tile) { tile.AddEntity(host::MakeRef<BlockerLock>(1)); }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        auto board = Board::Build({"R R R"});
        ASSERT_EQ(GroupSize(board.At(0, 0)), 3u);
        apply(board.At(1, 0));
        EXPECT_EQ(GroupSize(board.At(0, 0)), 1u);
        EXPECT_EQ(GroupSize(board.At(2, 0)), 1u);
    }
    auto board = Board::Build({"R R R"});
    Entity& piece = *board.At(1, 0).Piece();
    piece.AsColor()->SetColor(ColorIndex(1));
    ASSERT_EQ(GroupSize(board.At(0, 0)), 1u);
    piece.AsColor()->SetColor(ColorIndex(0));
    EXPECT_EQ(GroupSize(board.At(0, 0)), 3u) << "its colour back, it joins the row again";
    board.At(1, 0).SetVisible(false);
    board.At(1, 0).SetVisible(true);
    EXPECT_EQ(GroupSize(board.At(2, 0)), 3u);
}
