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
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// A tap-to-clear board: two touching pieces of one colour are a move.
struct ShuffleBoard {
    std::unique_ptr<test::TestInitializer> initializer = std::make_unique<test::TestInitializer>();
    std::unique_ptr<SameMatchInteractionStrategy> strategy =
        std::make_unique<AdjacentMergeInteractionStrategy>();
    host::Ref<test::TestPlayController> controller;

    ShuffleBoard(std::vector<std::string> rows, IPlayGameView* view = nullptr) {
        initializer->interactionStrategy = strategy.get();
        initializer->matchConditions = {host::MakeRef<SameMatchCondition>(true)};
        controller = host::MakeRef<test::TestPlayController>(*initializer, view);
        Board::Fill(*controller, rows);
    }
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }
    std::vector<std::string> Colours() {
        std::vector<std::string> colours;
        for (const auto& tile : controller->Tiles())
            if (auto* piece = tile->Piece(); piece && dynamic_cast<IColor*>(piece))
                colours.push_back(piece->GetColor().ToString());
        std::sort(colours.begin(), colours.end());
        return colours;
    }
};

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
    ASSERT_FALSE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    const auto before = board.Colours();
    KestrovaRandom twin = board.controller->Random();
    ShuffleRuleBasic rule;
    EXPECT_EQ(Finish(rule.Shuffle(*board.controller, ShuffleReason::NO_MATCH)), StepResult::FINISHED);
    EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller, std::nullopt));
    EXPECT_EQ(board.Colours(), before);
    EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));
}

TEST(Shuffle, LockedAndUnshufflableTilesKeepTheirEntities) {
    ShuffleBoard board({"R G X", "LR B R"});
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
    KestrovaRandom twin = lonely.controller->Random();
    EXPECT_EQ(Finish(ShuffleRuleBasic().Shuffle(*lonely.controller, ShuffleReason::NO_MATCH)),
              StepResult::GAME_OVER);
    EXPECT_EQ(lonely.At(0, 1).Piece()->GetColor(), ColorIndex(0));
    EXPECT_EQ(lonely.controller->Random().Next(0, 1000), twin.Next(0, 1000));

    EXPECT_EQ(Finish(ZeroShuffleRule().Shuffle(*lonely.controller, ShuffleReason::NO_MATCH)),
              StepResult::FINISHED);
    EXPECT_FALSE(host::MakeRef<ShuffleAllAbility>()->CanUseAbility(*blockers.controller, {}));
    EXPECT_TRUE(host::MakeRef<ShuffleAllAbility>()->CanUseAbility(*lonely.controller, {}));
}

// Holds the shuffle animation open, or fails it.
class ShuffleView : public test::RecordingView {
  public:
    host::Task<> OnShuffle(std::vector<ShuffleHistory> histories, ShuffleReason) override {
        moves = histories.size();
        if (fail) return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("no animation")));
        animation.emplace();
        return animation->GetTask();
    }
    bool fail = false;
    std::size_t moves = 0;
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
    EXPECT_EQ(view.moves, 4u);
    EXPECT_TRUE(AnyLocked(board));
    view.animation->TrySetResult();
    EXPECT_EQ(Finish(std::move(shuffle)), StepResult::FINISHED);
    EXPECT_FALSE(AnyLocked(board));

    ShuffleView failing;
    failing.fail = true;
    ShuffleBoard broken({"R G", "G R"}, &failing);
    auto failed = host::MakeRef<ShuffleAllAbility>()->Run(*broken.controller, {});
    ASSERT_TRUE(failed.IsDone());
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_FALSE(AnyLocked(broken));
}

}  // namespace
