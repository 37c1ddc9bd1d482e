// The solver scores moves on copies of the game's board; nothing of that play reaches the game.

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver_executor.h"
#include "kestrova/solver/strategies.h"
#include "play_board.h"

namespace play_test {
namespace {

// The collect-block event, counting what reaches it.
struct CollectEvent : custom::ICollectBlockEvent {
    void CheckAchieveQuest(ColorIndex, int count) override { collected += count; }
    int collected = 0;
};

TEST(SolverScoring, MovesScoredOnCopiesReportNothingToTheGame) {
    host::App app{{.virtualClock = true}};
    CollectEvent event;
    auto services = std::make_shared<custom::PlayServices>();
    services->collectBlock = &event;
    app.SetService(services);

    GameBoard board({"C C C", "R G B", "R G B", "G B R"});
    // The game's collect event counts normal pieces.
    for (const auto& tile : board.controller->Tiles()) {
        Entity* piece = tile->Piece();
        if (!piece || piece->Index() != EntityIndex::NORMAL_PIECE) continue;
        const ColorIndex color = piece->GetColor();
        tile->RemoveEntity(Layer::PIECE);
        tile->AddEntity(host::MakeRef<NormalPiece>(color));
    }
    board.initializer->entityTemplates[EntityIndex::DUMMY] = host::MakeRef<DummyPiece>();
    ASSERT_TRUE(board.Settle());

    GetScoreBySimulationStrategy scoring(2);
    DefaultWeightStrategy weights;
    auto choices = SolverExecutor::GetAvailableChoices(*board.controller, scoring, weights);
    ASSERT_FALSE(choices.empty());
    EXPECT_GT(choices.front().score, 0);  // the copies were played
    EXPECT_EQ(event.collected, 0);

    // The same move played for real counts.
    board.Tap(0, 1);
    ASSERT_TRUE(board.Settle());
    EXPECT_GT(event.collected, 0);
}

}  // namespace
}  // namespace play_test
