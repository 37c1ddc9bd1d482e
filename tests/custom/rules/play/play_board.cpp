/*
 * Turns text rows into a playable board and runs it frame by frame. The constructor fills an
 * initializer with the strategy, match and merge conditions and states, makes the controller from
 * it, then sets special pieces and creators on the parsed tiles. Settle starts the game if needed
 * and repeats Frame until the board rests; a test then taps and reads the outcome through Render.
 * The initializer holds the strategy by plain pointer, so the board owns both.
 */
#include "custom/rules/play/play_board.h"

#include <sstream>
#include <tuple>

#include "kestrova/rules/missions/missions.h"

namespace play_test {

namespace {

// The special-piece letters, replaced by blanks before the engine's parser reads the rows.
EntityIndex SpecialOfLetter(const std::string& token) {
    if (token == "l") return EntityIndex::LINE_PIECE;
    if (token == "b") return EntityIndex::BOMB_PIECE;
    if (token == "w") return EntityIndex::RAINBOW_PIECE;
    return EntityIndex::NONE;
}

}  // namespace

namespace {

// The counter is taken by value, so the coroutine keeps it alive even if the view goes first.
host::Task<> CountedAnimation(int frames, std::shared_ptr<int> running) {
    ++*running;
    // Counting down in a destructor covers every way out: the loop running to its end, an
    // exception, or the coroutine being destroyed while it waits.
    struct Done {
        std::shared_ptr<int> count;
        ~Done() { --*count; }
    } done{running};
    for (int frame = 0; frame < frames; ++frame)
        co_await host::NextFrame();
}

}  // namespace

host::Task<> GameView::Animate(int frames) {
    // A negative count, the default, stands for the view's latency; zero is a real length and
    // waits for no frame.
    return CountedAnimation(frames < 0 ? latency : frames, animating);
}

GameBoard::GameBoard(std::vector<std::string> rows, GameOptions options) {
    initializer = std::make_unique<test::TestInitializer>();
    strategy = std::make_unique<custom::CustomChainMergeInteractionStrategy>();
    strategy->matchDelayMs = options.matchDelayMs;
    initializer->interactionStrategy = strategy.get();
    initializer->matchConditions = {host::MakeRef<custom::CustomSameMatchCondition>()};
    for (EntityIndex index : {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE})
        initializer->entityTemplates[index] = host::MakeRef<TestSpecial>(index);
    // The game's merge table, each row with an effect that only counts its runs.
    const std::tuple<EntityIndex, EntityIndex, int> table[] = {
        {EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE, 0},
        {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, 50},
        {EntityIndex::BOMB_PIECE, EntityIndex::BOMB_PIECE, 60},
        {EntityIndex::LINE_PIECE, EntityIndex::RAINBOW_PIECE, 70},
        {EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE, 80},
        {EntityIndex::RAINBOW_PIECE, EntityIndex::RAINBOW_PIECE, 999},
    };
    // Rows are added in table order, and the move check replaces the abilities of entries 0 and 1
    // by position, so line with line and line with bomb must stay first.
    for (const auto& [first, second, priority] : table)
        initializer->mergeConditions.push_back(host::MakeRef<MergeCondition>(
            first, second, host::MakeRef<test::TestAbility>(), true, false, priority));
    auto& states = initializer->states;
    states[GameStateIndex::READY] = host::MakeRef<custom::CustomReadyGameState>();
    states[GameStateIndex::PLAY] = host::MakeRef<custom::CustomPlayGameState>(options.playSteps);
    states[GameStateIndex::AFTER_PLAY] =
        host::MakeRef<custom::CustomAfterPlayGameState>(options.afterPlaySteps);
    states[GameStateIndex::FAIL] = host::MakeRef<FailGameState>();
    states[GameStateIndex::SUCCESS] = host::MakeRef<SuccessGameState>();
    states[GameStateIndex::BONUS] = host::MakeRef<custom::CustomBonusTimeGameState>();

    controller = host::MakeRef<custom::CustomPlayGameController>(*initializer, options.view, 42);
    controller->solverListener = &outcome;
    std::vector<std::vector<EntityIndex>> specials;
    // The row "R l G" becomes "R . G" for the parser, while its entry in specials holds NONE,
    // LINE_PIECE, NONE. Both keep one item per token, so the token's position is the column in
    // each.
    for (auto& row : rows) {
        std::istringstream in(row);
        std::string rewritten;
        specials.emplace_back();
        for (std::string token; in >> token;) {
            specials.back().push_back(SpecialOfLetter(token));
            rewritten +=
                (rewritten.empty() ? "" : " ") + (specials.back().back() == EntityIndex::NONE ? token : ".");
        }
        row = rewritten;
    }
    const int height = static_cast<int>(rows.size());
    test::Board::Fill(*controller, rows, [&](PlayGameController& board) {
        for (int line = 0; line < height; ++line)
            for (std::size_t x = 0; x < specials[static_cast<std::size_t>(line)].size(); ++x)
                if (EntityIndex index = specials[static_cast<std::size_t>(line)][x];
                    index != EntityIndex::NONE)
                    board.GetTile(static_cast<int>(x), height - 1 - line)
                        ->AddEntity(host::MakeRef<TestSpecial>(index));
        for (const auto& tile : board.Tiles()) {
            if (!tile->HasCreator()) continue;
            tile->RemoveEntity(Layer::CREATOR);
            auto creator = host::MakeRef<rules_test::CyclingCreator>(options.creatorCycle);
            // Each creator is its own object and starts from its column number, so neighbouring
            // columns do not begin at the same count.
            creator->next = static_cast<std::size_t>(tile->X());
            tile->AddEntity(creator);
        }
    });
    controller->SetAllowedMove(options.moves);
    // A level without missions is won at once; this goal stays open.
    auto open = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestPiece>(ColorIndex(4)));
    open->SetGoal(1000000);
    // The mission joins after the tiles were filled, so it is given them here by hand.
    open->AfterInitialize(*controller, controller->Tiles());
    controller->Missions().push_back(open);
}

// The outcome is declared after the controller and so is destroyed before it; the listener is
// cleared first, so that nothing reports to it during the teardown.
GameBoard::~GameBoard() {
    controller->solverListener = nullptr;
    controller->DestroySelf();
}

void GameBoard::Start() {
    controller->StartGame();
}

std::vector<std::string> GameBoard::Render() const {
    std::vector<std::string> rows;
    // Going down from the highest y gives rows in the order the constructor takes them.
    for (int y = controller->Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < controller->Width(); ++x) {
            const Entity* piece = controller->GetTile(x, y)->Piece();
            // Specials are told by their index before colour is looked at. The modulo makes colour
            // 5 show as R again, and a piece with a negative colour value shows as a question
            // mark.
            std::string cell = ".";
            if (piece && piece->Index() == EntityIndex::LINE_PIECE)
                cell = "l";
            else if (piece && piece->Index() == EntityIndex::BOMB_PIECE)
                cell = "b";
            else if (piece && piece->Index() == EntityIndex::RAINBOW_PIECE)
                cell = "w";
            else if (piece && piece->GetColor().Value() >= 0)
                cell = std::string(1, "RGBYP"[piece->GetColor().Value() % 5]);
            else if (piece)
                cell = "?";
            row += (row.empty() ? "" : " ") + cell;
        }
        rows.push_back(row);
    }
    return rows;
}

void GameBoard::Frame() {
    // The clock ticks even when the controller cannot play, so animations still waiting for frames
    // go on.
    if (controller->CanPlay()) controller->Update();
    scheduler.Tick(1.0 / 60);
}

bool GameBoard::Settle(int limit) {
    if (!controller->CanPlay()) Start();
    for (int frame = 0; frame < limit; ++frame) {
        // Checked before the frame is run, so a board already at rest returns without moving on.
        if (!outcome.ends.empty() || (Top() == GameStateIndex::READY && LockedTiles() == 0)) return true;
        Frame();
    }
    return false;
}

bool GameBoard::Tap(int x, int y) {
    return controller->HandleUserInput({host::RefOf(At(x, y))});
}

int GameBoard::LockedTiles() const {
    int locked = 0;
    // A tile locked in both ways counts once.
    for (const auto& tile : controller->Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) ++locked;
    return locked;
}

}  // namespace play_test
