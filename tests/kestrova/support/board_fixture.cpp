/*
 * Turns rows of text tokens into a loaded play controller and turns the controller's tiles back
 * into text, so a test can state a board and compare the outcome in the same notation. Build
 * creates the initializer, lets the caller adjust it, constructs the controller on it and hands
 * over to Fill. Fill parses the rows, creates the tiles, places the entities and finishes loading.
 * Text lists the top row first while y grows upwards, so both Fill and Render flip the vertical
 * order.
 */
#include "kestrova/support/board_fixture.h"

#include <sstream>
#include <stdexcept>

namespace test {

namespace {

std::vector<std::string> Tokens(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

// Reads the run of digits starting at `from`; without one the fallback applies. From index 1, "X2"
// gives 2, "L3R" gives 3 and "LR" gives the fallback. A number too large for int makes std::stoi
// throw.
int NumberIn(const std::string& token, std::size_t from, int fallback) {
    std::size_t end = from;
    while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end])))
        ++end;
    return end == from ? fallback : std::stoi(token.substr(from, end - from));
}

// A letter's position is its colour value, so G is 1 and P is 4. ColorOfLetter and Render both
// rely on this order, and Render's limit of 5 must match the length.
const char kColorLetters[] = "RGBYP";

}  // namespace

ColorIndex ColorOfLetter(char letter) {
    for (int i = 0; kColorLetters[i]; ++i)
        if (kColorLetters[i] == letter) return ColorIndex(i);
    throw std::invalid_argument(std::string("not a colour letter: ") + letter);
}

TestInitializer::TestInitializer() {
    entityTemplates[EntityIndex::NORMAL_PIECE] = host::MakeRef<TestPiece>();
    entityTemplates[EntityIndex::FIXED_BLOCKER_PIECE] = host::MakeRef<TestBlocker>();
    entityTemplates[EntityIndex::BLOCKER_LOCK] = host::MakeRef<TestLock>();
    entityTemplates[EntityIndex::DEFAULT_CREATOR] = host::MakeRef<TestCreator>();
    entityTemplates[EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE] = host::MakeRef<TestRectBlocker>();
    entityTemplates[EntityIndex::SPREAD] = host::MakeRef<TestSpread>();
}

host::Ref<Tile> TestInitializer::CreateTile(IGameController& controller, int x, int y) {
    return host::MakeRef<Tile>(&controller, x, y);
}

host::Ref<Tile> TestInitializer::CreateTile(IGameController& controller, const Tile& tile) {
    return host::MakeRef<Tile>(&controller, tile);
}

Board Board::Build(std::initializer_list<std::string> rows, IPlayGameView* view, int seed) {
    return Build([](TestInitializer&) {}, rows, view, seed);
}

// `prepare` runs before the controller is constructed, so the constructor already sees the
// adjusted initializer. The initializer lives on the heap, so its address stays the same when the
// Board is moved.
Board Board::Build(const std::function<void(TestInitializer&)>& prepare,
                   std::initializer_list<std::string> rows, IPlayGameView* view, int seed) {
    Board board;
    board.initializer = std::make_unique<TestInitializer>();
    prepare(*board.initializer);
    board.controller = host::MakeRef<TestPlayController>(*board.initializer, view, seed);
    Fill(*board.controller, rows);
    return board;
}

void Board::Fill(PlayGameController& controller, const std::vector<std::string>& rows,
                 const std::function<void(PlayGameController&)>& beforeLoad) {
    const int height = static_cast<int>(rows.size());
    // With no rows the width is 0, which avoids calling front() on an empty vector.
    const int width = height ? static_cast<int>(Tokens(rows.front()).size()) : 0;
    controller.InitializeBeforeLoad();
    controller.SetWidth(width);
    controller.SetHeight(height);
    std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(height));
    for (int line = 0; line < height; ++line) {
        cells[static_cast<std::size_t>(height - 1 - line)] = Tokens(rows.begin()[line]);
        if (static_cast<int>(cells[static_cast<std::size_t>(height - 1 - line)].size()) != width)
            throw std::invalid_argument("every row needs the same number of cells");
    }
    // All tiles must exist before any entity is placed, because a Q also reaches the tile to its
    // right, which a single pass would not have created yet.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            controller.Tiles().push_back(controller.CreateTile(x, y));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::string& token = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            Tile& tile = *controller.GetTile(x, y);
            switch (token[0]) {
                case '.':
                    break;
                case '#':
                    tile.SetVisible(false);
                    tile.SetCanPassThroughPiece(false);
                    break;
                case 'X':
                    tile.AddEntity(host::MakeRef<TestBlocker>(NumberIn(token, 1, 1)));
                    break;
                case 'C':
                    tile.SetVisible(false);
                    tile.AddEntity(host::MakeRef<TestCreator>());
                    break;
                case 'L': {
                    const int durability = NumberIn(token, 1, 1);
                    tile.AddEntity(host::MakeRef<TestLock>(durability));
                    // The colour is the last character, so "L3R" and "LR" both put a red piece
                    // under the lock.
                    tile.AddEntity(host::MakeRef<TestPiece>(ColorOfLetter(token.back())));
                    break;
                }
                case 'Q': {
                    // One object is shared by all four tiles, so they share its durability. A Q at
                    // x 0, y 1 covers x 0 to 1 and y 0 to 1.
                    auto rect = host::MakeRef<TestRectBlocker>(2);
                    rect->SetX(x);
                    rect->SetY(y - 1);  // the token marks the top-left cell; the anchor is bottom-left
                    for (int dx = 0; dx < 2; ++dx)
                        for (int dy = 0; dy < 2; ++dy)
                            controller.GetTile(x + dx, y - 1 + dy)->AddEntity(rect);
                    break;
                }
                default:
                    // Any other first character is read as a colour, so an unknown token ends in
                    // ColorOfLetter's exception.
                    tile.AddEntity(host::MakeRef<TestPiece>(ColorOfLetter(token[0])));
            }
        }
    }
    if (beforeLoad) beforeLoad(controller);
    controller.InitializeAfterLoad();
}

Tile& Board::At(int x, int y) const {
    Tile* tile = controller->GetTile(x, y);
    if (!tile) throw std::out_of_range("no tile there");
    return *tile;
}

// Later checks override earlier ones: a piece replaces C, which replaces #. Durability is not
// written, so "X2" comes back as "X" and "L3R" as "LR".
std::vector<std::string> Board::Render() const {
    std::vector<std::string> rows;
    for (int y = controller->Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < controller->Width(); ++x) {
            const Tile& tile = At(x, y);
            std::string cell = ".";
            if (!tile.IsVisible() && !tile.CanPassThroughPiece()) cell = "#";
            if (tile.HasCreator()) cell = "C";
            if (Entity* piece = tile.Piece()) {
                const ColorIndex color = piece->GetColor();
                // The rectangle test comes first because TestRectBlocker is also a TestBlocker and
                // would otherwise print X on all four cells. With its anchor at y 0 and height 2,
                // the Q appears at y 1.
                if (auto* rect = dynamic_cast<IRect*>(piece))
                    cell = x == rect->X() && y == rect->Y() + rect->Height() - 1 ? "Q" : ".";
                else if (dynamic_cast<TestBlocker*>(piece))
                    cell = "X";
                else
                    cell = color.IsReal() && color.Value() < 5 ? std::string(1, kColorLetters[color.Value()])
                                                               : "?";
            }
            if (tile.HasLayer(Layer::LOCK)) cell = "L" + cell;
            if (!row.empty()) row += ' ';
            row += cell;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace test
