/*
 * Exercises the shuffle rules and shuffle abilities on small boards, for tap-to-clear and for
 * swap-to-match play. A board struct wires initializer, strategy, match condition and controller
 * together; a rule or ability is run on it, and the tests then look at the result, the tiles,
 * their locks and the random generator. Views that keep a CompletionSource open stop a shuffle
 * halfway, so that the locked state can be seen before the animation is completed. A copy of the
 * generator taken before a shuffle shows whether the controller's own one has advanced.
 */
#include "kestrova/abilities/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/contracts/events.h"
#include "kestrova/model/random.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/rules/swap_strategy.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// A tap-to-clear board: two touching pieces of one colour are a move.
struct ShuffleBoard {
    // The initializer gets only a raw pointer to the strategy, so the board owns both. They are
    // declared before the controller, and members are destroyed in reverse order, so the
    // controller reference is released first.
    std::unique_ptr<test::TestInitializer> initializer = std::make_unique<test::TestInitializer>();
    std::unique_ptr<SameMatchInteractionStrategy> strategy =
        std::make_unique<AdjacentMergeInteractionStrategy>();
    host::Ref<test::TestPlayController> controller;

    ShuffleBoard(std::vector<std::string> rows, IPlayGameView* view = nullptr) {
        initializer->interactionStrategy = strategy.get();
        initializer->matchConditions = {host::MakeRef<SameMatchCondition>(true)};
        controller = host::MakeRef<test::TestPlayController>(*initializer, view);
        // The first string is the top row and y counts upwards, so in a two-row board At(0, 0) is
        // the first cell of the second string.
        Board::Fill(*controller, rows);
    }
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }
    // Lists the colour names of the coloured pieces in sorted order. Two equal lists mean the same
    // collection of colours, wherever the pieces lie.
    std::vector<std::string> Colours() {
        std::vector<std::string> colours;
        for (const auto& tile : controller->Tiles())
            if (auto* piece = tile->Piece(); piece && dynamic_cast<IColor*>(piece))
                colours.push_back(piece->GetColor().ToString());
        std::sort(colours.begin(), colours.end());
        return colours;
    }
};

// Takes the result of a task that must already be complete; nothing here waits or pumps a
// scheduler.
StepResult Finish(host::Task<StepResult> task) {
    EXPECT_TRUE(task.IsDone());
    return task.Result();
}

class FailureCounter final : public IShuffleEvent {
  public:
    void OnShuffleFailed() override { ++failures; }
    int failures = 0;
};

TEST(Shuffle, AnAcceptedRotationMovesTheRealPiecesAndLeavesTheRealRandomAlone) {
    ShuffleBoard board({"R G", "G R"});
    // Equal colours touch only at the corners here, and a corner does not make a pair. Turning the
    // board into two rows of one colour each would give a move.
    ASSERT_FALSE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    const auto before = board.Colours();
    KestrovaRandom twin = board.controller->Random();
    ShuffleRuleBasic rule;
    EXPECT_EQ(Finish(rule.Shuffle(*board.controller, ShuffleReason::NO_MATCH)), StepResult::FINISHED);
    EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    EXPECT_EQ(board.Colours(), before);
    // The shuffle searches without spending the controller's draws: the copy and the real
    // generator still give the same next number.
    EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));
}

TEST(Shuffle, LockedAndUnshufflableTilesKeepTheirEntities) {
    ShuffleBoard board({"R G X", "LR B R"});
    // Entities are compared by address, because a piece of the same colour moved in from elsewhere
    // would pass a comparison by colour.
    Entity* blocker = board.At(2, 1).Piece();
    Entity* locked = board.At(0, 0).Piece();
    (void)Finish(ShuffleRuleBasic().Shuffle(*board.controller, ShuffleReason::NO_MATCH));
    EXPECT_EQ(board.At(2, 1).Piece(), blocker);
    EXPECT_EQ(board.At(0, 0).Piece(), locked);
}

TEST(Shuffle, NothingToShuffleOrNoArrangementIsAGameOverToldToListeners) {
    FailureCounter counter;
    ShuffleBoard blockers({"X X"});
    blockers.controller->SubjectManager().SubscribeSubjectSpecific<IShuffleEvent>(counter);
    EXPECT_EQ(Finish(ShuffleImplementation::Shuffle(*blockers.controller, ShuffleReason::NO_MATCH)),
              StepResult::GAME_OVER);
    EXPECT_EQ(counter.failures, 1);
    blockers.controller->SubjectManager().UnsubscribeSubjectSpecific<IShuffleEvent>(counter);

    // One piece among blockers never makes a pair, whatever its colour.
    ShuffleBoard lonely({"R X", "X X"});
    // A failed search must leave no trace either, so the colour of the piece and the state of the
    // generator are checked after the game over.
    KestrovaRandom twin = lonely.controller->Random();
    EXPECT_EQ(Finish(ShuffleRuleBasic().Shuffle(*lonely.controller, ShuffleReason::NO_MATCH)),
              StepResult::GAME_OVER);
    EXPECT_EQ(lonely.At(0, 1).Piece()->GetColor(), ColorIndex(0));
    EXPECT_EQ(lonely.controller->Random().Next(0, 1000), twin.Next(0, 1000));

    // This rule reports FINISHED on the very board that was a game over above, so its result does
    // not promise that a move exists.
    EXPECT_EQ(Finish(ZeroShuffleRule().Shuffle(*lonely.controller, ShuffleReason::NO_MATCH)),
              StepResult::FINISHED);
    // The ability asks only whether there is something to shuffle, not whether a move can come of
    // it: the lonely piece is enough, blockers alone are not.
    EXPECT_FALSE(host::MakeRef<ShuffleAllAbility>()->CanUseAbility(*blockers.controller, {}));
    EXPECT_TRUE(host::MakeRef<ShuffleAllAbility>()->CanUseAbility(*lonely.controller, {}));
}

// Holds the shuffle animation open, or fails it.
class ShuffleView : public test::RecordingView {
  public:
    // Records the number of moves, then either returns a failed task or opens a new source whose
    // task stays pending until the test completes it.
    host::Task<> OnShuffle(std::vector<ShuffleHistory> histories, ShuffleReason) override {
        moves = histories.size();
        if (fail) return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("no animation")));
        animation.emplace();
        return animation->GetTask();
    }
    bool fail = false;
    std::size_t moves = 0;
    // Empty until OnShuffle has run without failing, so a test may dereference it only after that.
    std::optional<host::CompletionSource<>> animation;
};

bool AnyLocked(ShuffleBoard& board) {
    for (const auto& tile : board.controller->Tiles())
        if (tile->IsLocked()) return true;
    return false;
}

TEST(Shuffle, TheRotationStaysLockedWhileItAnimatesAndIsReleasedHoweverTheAnimationEnds) {
    ShuffleView view;
    ShuffleBoard board({"R G", "G R"}, &view);
    auto shuffle = ShuffleRuleBasic().Shuffle(*board.controller, ShuffleReason::NO_MATCH);
    ASSERT_FALSE(shuffle.IsDone());
    // Four moves are reported, as many as there are pieces on the two by two board.
    EXPECT_EQ(view.moves, 4u);
    EXPECT_TRUE(AnyLocked(board));
    // Completing the source resumes the shuffle within this call, which is why its result can be
    // taken on the next line.
    view.animation->TrySetResult();
    EXPECT_EQ(Finish(std::move(shuffle)), StepResult::FINISHED);
    EXPECT_FALSE(AnyLocked(board));

    ShuffleView failing;
    failing.fail = true;
    ShuffleBoard broken({"R G", "G R"}, &failing);
    // A failed animation reaches the caller as a faulted task, but the locks have to be released
    // on that path too, or the tiles would stay blocked.
    auto failed = host::MakeRef<ShuffleAllAbility>()->Run(*broken.controller, {});
    ASSERT_TRUE(failed.IsDone());
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_FALSE(AnyLocked(broken));
}

// A swap-to-match board: three pieces of one colour in a line are a match, and a swap that makes
// one is a move. Colours come from the level's weights over `colours` colours.
struct SwapBoard {
    std::unique_ptr<test::TestInitializer> initializer = std::make_unique<test::TestInitializer>();
    // Held by value while the initializer keeps its address, so a SwapBoard must stay where it was
    // constructed; a copied or moved one would still point at the strategy of the first.
    Match3InteractionStrategy strategy;
    host::Ref<test::TestPlayController> controller;

    explicit SwapBoard(std::vector<std::string> rows, std::size_t colours = 5) {
        initializer->interactionStrategy = &strategy;
        initializer->matchConditions = {host::MakeRef<ThreeStraightMatchCondition>(true)};
        // The number of colours is set before the setting and the controller are built from the
        // initializer, so both are given the final count.
        initializer->colorNames.resize(colours);
        initializer->globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(*initializer));
        controller = host::MakeRef<test::TestPlayController>(*initializer);
        Board::Fill(*controller, rows);
    }
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }
    // Counts tiles rather than matches, so one line of three can add three; zero means that no
    // match lies ready.
    int MatchingTiles() {
        int count = 0;
        for (const auto& tile : controller->Tiles())
            if (InteractionHelper::HasMatch(*controller, *tile)) ++count;
        return count;
    }
};

TEST(InjectShuffle, ABoardNoRotationCanHelpGetsAPlantedPatternAndNoReadyMatch) {
    // Four colours in one row: no order of them lines up three, and with red the level's only
    // colour every recolouring lays a match on the board. Only a planted pattern helps.
    SwapBoard lost({"R G B Y"}, 1);
    EXPECT_EQ(Finish(ShuffleRuleBasic().Shuffle(*lost.controller, ShuffleReason::NO_MATCH)),
              StepResult::GAME_OVER);

    SwapBoard board({"R G B Y"}, 1);
    ASSERT_FALSE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    KestrovaRandom twin = board.controller->Random();
    EXPECT_EQ(Finish(ShuffleRuleMatch3InjectCondition().Shuffle(*board.controller, ShuffleReason::NO_MATCH)),
              StepResult::FINISHED);
    EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    // The planted pattern must be one swap short of a match: a finished match would make the board
    // unstable.
    EXPECT_FALSE(board.strategy.IsUnstable(*board.controller, std::nullopt));
    EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));
}

TEST(InjectShuffle, RecolouringClearsEveryOtherMatchOrFailsWhenNoColourDoes) {
    struct Case {
        std::string row;
        std::size_t colours;
        bool painted;
    };
    // Six cells and five colours leave room to break up both ready matches. With a single colour,
    // four cells in a row match however they are painted, so the recolouring has to report
    // failure.
    for (const Case& c : {Case{"R R R G G G", 5, true}, Case{"R R R R", 1, false}}) {
        SCOPED_TRACE(c.row);
        SwapBoard board({c.row}, c.colours);
        std::vector<ShuffleHistory> none;
        // The area is the whole single row, so the pattern indices 0, 1 and 3 are the cells at
        // those x positions. With one colour there, swapping cells 2 and 3 lines up 0, 1 and 2.
        const BoardArea area{0, board.controller->Width() - 1, 0, 0};
        EXPECT_EQ(
            ShuffleRuleMatch3InjectCondition::ValidateEntitiesColor(*board.controller, area, none, {0, 1, 3}),
            c.painted);
        // After a failure the colours are left unchecked; only the returned value counts.
        if (!c.painted) continue;
        EXPECT_EQ(board.MatchingTiles(), 0);
        const ColorIndex planted = board.At(0, 0).Piece()->GetColor();
        EXPECT_EQ(board.At(1, 0).Piece()->GetColor(), planted);
        EXPECT_EQ(board.At(3, 0).Piece()->GetColor(), planted);
    }
}

// Holds the ability's first showing open until released. It keeps the per-tile callback and never
// calls it, as a view without an animation for the ability may.
class HeldAbilityView final : public IAbilityView {
  public:
    host::Task<> OnPrepareAbility(IPlayGameView&, Ability&, TileList, TileList affected,
                                  TileCallback onTileComplete) override {
        // Keeping the callback uncalled means that the release of the tiles cannot depend on it,
        // only on the end of the task returned here.
        kept = std::move(onTileComplete);
        shown = affected.size();
        prepare.emplace();
        return prepare->GetTask();
    }
    host::Task<> OnRun(IPlayGameView&, Ability&, TileList, TileList) override { return host::Task<>::Done(); }
    host::Task<> OnAfterRun(IPlayGameView&, Ability&, TileList, TileList) override {
        return host::Task<>::Done();
    }
    std::size_t shown = 0;
    std::optional<host::CompletionSource<>> prepare;
    TileCallback kept;
};

TEST(BossShuffle, FindsAMoveOnATrialCopyAndHoldsTheRotationWhileItShows) {
    test::RecordingView playView;
    // The ability view is handed an IPlayGameView reference, so this board is given a play view
    // besides the view set on the ability itself.
    ShuffleBoard board({"R G", "G R"}, &playView);
    const auto before = board.Colours();
    KestrovaRandom twin = board.controller->Random();
    HeldAbilityView abilityView;
    auto shuffle = host::MakeRef<ShuffleAbility>();
    shuffle->view = &abilityView;
    auto run = shuffle->Run(*board.controller, {});
    ASSERT_FALSE(run.IsDone());
    // The run is now held at its first showing: the histories are known and tiles are locked,
    // while the colours on the board and the generator are as before.
    ASSERT_TRUE(shuffle->ShuffleHistories());
    EXPECT_EQ(shuffle->ShuffleHistories()->size(), 4u);
    EXPECT_EQ(abilityView.shown, 4u);
    EXPECT_TRUE(AnyLocked(board));
    EXPECT_EQ(board.Colours(), before);
    EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));
    abilityView.prepare->TrySetResult();
    ASSERT_TRUE(run.IsDone());
    EXPECT_FALSE(AnyLocked(board));
    // The move found on the trial copy has to exist on the real board once the showing has ended.
    EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));

    // Nothing that can shuffle: no arrangement, nothing shown, nothing changed.
    ShuffleBoard blockers({"X X"});
    auto none = host::MakeRef<ShuffleAbility>();
    // The run ends at once although nothing was found, and the absent histories are how a caller
    // can tell.
    ASSERT_TRUE(none->Run(*blockers.controller, {}).IsDone());
    EXPECT_FALSE(none->ShuffleHistories());
}

}  // namespace
