#include "kestrova/rules/fall_landing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// The colours every creator of a board draws from, in turn, and which creator drew each: the order
// of the draws across the columns shows in the colours the columns get.
struct Draws {
    std::vector<int> colours{0, 1, 2, 3, 4, 2, 0, 3, 1, 4, 3};
    std::size_t next = 0;
    std::vector<std::pair<int, int>> made;  // the creator's column and the colour, in order
};

// A creator whose pieces only fall, drawn from the board's shared draws; `lands` is its answer to
// whether a fall may place them where they land at once.
class DrawingCreator : public test::PlainEntity<DrawingCreator> {
  public:
    DrawingCreator(std::shared_ptr<Draws> draws, bool lands)
        : PlainEntity(EntityIndex::DEFAULT_CREATOR), draws_(std::move(draws)), lands_(lands) {
        rules_.preventMove = true;
        rules_.canPlacePiece = false;
        layer_ = Layer::CREATOR;
    }
    bool IsCreator() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    bool MakesLandingPieces(IPlayGameController&) const override { return lands_; }
    host::Ref<Entity> GetOrCreateCanMoveEntity(IPlayGameController&, Tile& parentTile, Tile*, bool) override {
        const int colour = draws_->colours[draws_->next++ % draws_->colours.size()];
        draws_->made.emplace_back(parentTile.X(), colour);
        return host::MakeRef<test::TestPiece>(ColorIndex(colour));
    }

  private:
    std::shared_ptr<Draws> draws_;
    bool lands_;
};

// A blocker (or, with `moves`, a piece) that validates itself: on each frame it notes what the tile
// above it holds.
class Watcher : public test::PlainEntity<Watcher>, public IValidateEntity {
  public:
    explicit Watcher(std::shared_ptr<std::vector<std::string>> seen, bool moves = false)
        : PlainEntity(EntityIndex::FIXED_BLOCKER_PIECE), seen_(std::move(seen)), moves_(moves) {
        rules_.canPlacePiece = false;
        layer_ = Layer::PIECE;
        AddTrait(EntityTrait::ValidatesItself);
    }
    bool CanMove() const override { return moves_; }
    bool PreventSwap() const override { return true; }
    void Validate(Tile& tile, IPlayGameController&) override {
        const Tile* above = tile.Neighbour(Direction::UP);
        seen_->push_back(above && above->Piece() ? "piece" : "none");
    }

  private:
    std::shared_ptr<std::vector<std::string>> seen_;
    bool moves_;
};

struct Play {
    std::vector<std::vector<std::string>> boards;  // after each frame of each tap
    std::vector<std::vector<std::string>> rested;  // as each tap left it
    std::vector<int> frames;                       // each tap's frames until the board rested
    std::vector<std::vector<int>> dropCounts;      // every tile's, as each tap left them
    std::vector<std::pair<int, int>> made;
    std::int64_t frameCount = 0;
};

struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> taps;
    std::function<void(PlayGameController&)> shape;
};

enum class Fall {
    Lands,           // as the board allows
    Steps,           // a routine of the board asleep through the falls keeps them step by step
    CreatorRefuses,  // the creators do not answer that their pieces land
};

host::Task<> Sleep(double seconds, host::CancellationToken token) {
    co_await host::Delay(seconds, host::TimeKind::Scaled, token);
}

Play PlayCase(const Case& c, Fall fall) {
    Play play;
    PlayBoard board(c.rows, {.moves = 9, .beforeLoad = c.shape});
    auto draws = std::make_shared<Draws>();
    for (const auto& tile : board.controller->Tiles()) {
        if (!tile->HasCreator()) continue;
        tile->RemoveEntity(Layer::CREATOR);
        tile->AddEntity(host::MakeRef<DrawingCreator>(draws, fall != Fall::CreatorRefuses));
    }
    EXPECT_TRUE(board.Settle()) << c.what;
    if (fall == Fall::Steps)
        board.controller->Tasks().Start(Sleep(60, board.controller->CancellationToken()));
    for (const auto& [x, y] : c.taps) {
        EXPECT_TRUE(board.Tap(x, y)) << c.what;
        int frames = 0;
        for (; frames < 600 && !(board.Top() == GameStateIndex::READY && board.LockedTiles() == 0);
             ++frames) {
            board.Frame();
            play.boards.push_back(board.Render());
        }
        play.frames.push_back(frames);
        play.rested.push_back(board.Render());
        std::vector<int> counts;
        for (const auto& tile : board.controller->Tiles())
            counts.push_back(tile->DropCount());
        play.dropCounts.push_back(std::move(counts));
    }
    play.made = draws->made;
    play.frameCount = board.controller->FrameCount();
    return play;
}

// Column 0 opens three tiles and column 1 one: the creators draw over three passes, both on the
// first, then column 0 alone.
const Case kTwoColumns{
    "a group down two columns", {"C C C", "G B G", "R B Y", "R Y B", "R R G"}, {{0, 0}, {1, 2}}};

// A fall lands in its first pass where nothing else acts on the board, and leaves everything the
// passes would: the same boards once at rest, drawn in the same order, after as many frames, with
// the same drop counts for the next search.
TEST(FallLanding, AFallLandsInOnePassAndLeavesTheBoardAsThePassesWould) {
    // A tile out of sight that pieces fall through (the row's '.').
    const auto passagesAt = [](std::vector<std::pair<int, int>> places) {
        return [places](PlayGameController& controller) {
            for (const auto& [x, y] : places)
                controller.GetTile(x, y)->SetVisible(false);
        };
    };
    const Case cases[] = {
        kTwoColumns,
        // The pieces under a blocker fall to the bottom and the tiles above them stay open.
        {"a blocker over a cleared column", {"C C", "G B", "X Y", "B Y", "R B", "R Y"}, {{0, 0}}},
        // A wall over the third tile holds the blue above it, and nothing refills below.
        {"a wall in the column",
         {"C C", "B G", "G R", "R G", "R B"},
         {{0, 0}},
         [](PlayGameController& controller) {
             controller.GetTile(0, 2)->AddEntity(host::MakeRef<TopWall>());
         }},
        // The blue and green pass through the gap to the cleared tiles, and so do the new pieces.
        {"a passage over a cleared column",
         {"C C", "G B", "B Y", ". G", "R B", "R Y", "R B"},
         {{0, 0}},
         passagesAt({{0, 3}})},
        // Nothing below the gap wants a piece: the green stays on it and only the reds refill.
        {"a passage that nothing below it wants through",
         {"C C", "R B", "R Y", "G G", ". B", "B Y", "Y B"},
         {{0, 5}},
         passagesAt({{0, 2}})},
        // One tile below the gap opens: the green goes through, the blue comes down onto the gap.
        {"a passage that one piece goes through",
         {"C C", "B Y", "G B", ". G", "R R"},
         {{0, 0}},
         passagesAt({{0, 1}})},
        // Two gaps in one column: what the lower lets through the upper is asked for.
        {"two passages in a column",
         {"C C", "Y B", "B Y", ". G", "G B", ". Y", "R G", "R B"},
         {{0, 0}},
         passagesAt({{0, 4}, {0, 2}})},
        // A blocker that moves while its state lets it, which only a hit switches, falls with the
        // pieces as one of them.
        {"a blocker that moves by its state",
         {"C C", "G B", "X Y", "B Y", "R B", "R Y"},
         {{0, 0}},
         [](PlayGameController& controller) {
             Tile& tile = *controller.GetTile(0, 3);
             tile.RemoveEntity(Layer::PIECE);
             tile.AddEntity(host::MakeRef<HitReactionMobilityChangeableBlockerPiece>(true, 2));
         }},
        // Two gaps one above the other: a piece crosses both in its pass.
        {"two passages together",
         {"C C", "Y B", "B Y", ". G", ". B", "G Y", "R G", "R B"},
         {{0, 0}},
         passagesAt({{0, 4}, {0, 3}})},
    };
    for (const Case& c : cases) {
        const Play landing = PlayCase(c, Fall::Lands);
        const Play stepping = PlayCase(c, Fall::Steps);
        ASSERT_FALSE(stepping.boards.empty()) << c.what;
        EXPECT_NE(landing.boards, stepping.boards) << c.what << ": the fall did not land";
        EXPECT_EQ(landing.frames, stepping.frames) << c.what;
        EXPECT_EQ(landing.frameCount, stepping.frameCount) << c.what;
        EXPECT_EQ(landing.rested, stepping.rested) << c.what;
        EXPECT_EQ(landing.made, stepping.made) << c.what;
        EXPECT_EQ(landing.dropCounts, stepping.dropCounts) << c.what;
    }
}

// A piece that validates itself on every frame sees the same frames whether a fall beside it lands
// or steps; one under a fall keeps the pass step by step.
TEST(FallLanding, APieceThatValidatesItselfKeepsOnlyTheFallItWatchesStepByStep) {
    auto seen = std::make_shared<std::vector<std::string>>();
    const auto watcherAt = [seen](int x, int y, bool moves = false) {
        return [seen, x, y, moves](PlayGameController& controller) {
            Tile& tile = *controller.GetTile(x, y);
            tile.RemoveEntity(Layer::PIECE);
            tile.AddEntity(host::MakeRef<Watcher>(seen, moves));
        };
    };
    const auto play = [&](const Case& c, Fall fall) {
        seen->clear();
        Play played = PlayCase(c, fall);
        return std::pair{played, *seen};
    };

    // The group falls in columns 0 and 1, the watcher (X) stands in column 2.
    const Case beside{"a watcher beside the fall",
                      {"C C C", "G B G", "R B X", "R Y B", "R R G"},
                      {{0, 0}},
                      watcherAt(2, 2)};
    const auto [landing, landingSeen] = play(beside, Fall::Lands);
    const auto [stepping, steppingSeen] = play(beside, Fall::Steps);
    ASSERT_FALSE(landingSeen.empty());
    EXPECT_NE(landing.boards, stepping.boards) << "the fall beside the watcher did not land";
    EXPECT_EQ(landingSeen, steppingSeen);
    EXPECT_EQ(landing.frames, stepping.frames);
    EXPECT_EQ(landing.rested, stepping.rested);
    EXPECT_EQ(landing.made, stepping.made);
    EXPECT_EQ(landing.dropCounts, stepping.dropCounts);

    // The watcher under the red group sees the pieces come down over it frame by frame.
    const Case under{
        "a watcher under the fall", {"C C C", "R R G", "R B Y", "X Y B", "G R G"}, {{0, 2}}, watcherAt(0, 1)};
    const auto [watched, watchedSeen] = play(under, Fall::Lands);
    const auto [stepped, steppedSeen] = play(under, Fall::Steps);
    EXPECT_EQ(watched.boards, stepped.boards);
    EXPECT_EQ(watchedSeen, steppedSeen);

    // A watcher that can move, at rest with the piece over it below the second fall, stands in its
    // column's resting foot, which the first fall's walk noted: nothing it reads changes, and the
    // second fall lands.
    const Case resting{"a moving watcher at rest under the fall",
                       {"C C C", "G G B", "R Y B", "R B Y", "B Y G", "X R G"},
                       {{0, 4}, {0, 2}},
                       watcherAt(0, 0, true)};
    const auto [landed, landedSeen] = play(resting, Fall::Lands);
    const auto [walked, walkedSeen] = play(resting, Fall::Steps);
    EXPECT_NE(landed.boards, walked.boards) << "the fall over the resting watcher did not land";
    EXPECT_EQ(landedSeen, walkedSeen);
    EXPECT_EQ(landed.rested, walked.rested);
    EXPECT_EQ(landed.made, walked.made);
    EXPECT_EQ(landed.dropCounts, walked.dropCounts);
}

// One creator that cannot promise landing pieces leaves every fall of the pass to the steps.
TEST(FallLanding, ACreatorThatMayMakeOtherPiecesKeepsThePassStepByStep) {
    const Play refusing = PlayCase(kTwoColumns, Fall::CreatorRefuses);
    const Play stepping = PlayCase(kTwoColumns, Fall::Steps);
    EXPECT_EQ(refusing.boards, stepping.boards);
    EXPECT_EQ(refusing.made, stepping.made);
}

}  // namespace
