/*
 * Resizes small edit boards with LevelUtility::Resize and compares a text picture of the result
 * with an expected one. Every cell of the source starts with a Marker tagged with its own
 * coordinates, so after a resize the tag tells where a piece came from. FreshTiles supplies the
 * cells that a resize adds, with a creator where one is asked for. EditBoard builds the source and
 * Picture renders the result, with y growing upwards.
 */
#include "kestrova/model/level/level_utility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/model/game_controller.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using Option = LevelUtility::ResizeOption;

// A piece that names the old cell it was placed on and notes where resizes move it.
class Marker final : public test::PlainEntity<Marker> {
  public:
    // Picture finds markers through Tile::Piece(), so the marker has to sit on the piece layer.
    explicit Marker(std::string tag) : PlainEntity(EntityIndex::NORMAL_PIECE), tag(std::move(tag)) {
        layer_ = Layer::PIECE;
    }
    void OnResize(Tile& previous, Tile& tile) override {
        // A move from cell (1, 0) to cell (2, 0) is noted as "1,0>2,0".
        moves.push_back(std::to_string(previous.X()) + "," + std::to_string(previous.Y()) + ">" +
                        std::to_string(tile.X()) + "," + std::to_string(tile.Y()));
    }
    std::string tag;
    std::vector<std::string> moves;
};

class FreshTiles final : public ILevelInitializer {
  public:
    void LoadDefaultLevel(IGameController&, int, int) override {}
    host::Ref<Tile> CreateDefaultTileData(IGameController& controller, bool makeCreator, int x,
                                          int y) override {
        // No marker is placed here, which is why Picture prints such a cell as "new".
        auto tile = controller.CreateTile(x, y);
        if (makeCreator) tile->AddOrUpdateEntity(host::MakeRef<test::TestCreator>());
        return tile;
    }
};

// The controller is made from initializer, and members are destroyed in reverse order, so the
// board's reference goes first.
struct EditBoard {
    test::TestInitializer initializer;
    FreshTiles fresh;
    host::Ref<EditGameController> board;

    // Every cell holds a marker "x,y"; the top row also a creator.
    EditBoard(int width, int height) {
        board = host::MakeRef<EditGameController>(initializer, nullptr);
        board->InitializeBeforeLoad();
        board->SetWidth(width);
        board->SetHeight(height);
        board->SetAllowedMove(17);
        board->SetAuthor("ana");
        board->SetDescription("tall");
        // Cells are pushed row by row from y = 0, so cell (x, y) lands at y * width + x. On a 2 by
        // 2 board (1, 0) is tile 1 and (0, 1) is tile 2.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto tile = board->CreateTile(x, y);
                tile->AddOrUpdateEntity(host::MakeRef<Marker>(std::to_string(x) + "," + std::to_string(y)));
                if (y == height - 1) tile->AddOrUpdateEntity(host::MakeRef<test::TestCreator>());
                board->Tiles().push_back(tile);
            }
        board->InitializeAfterLoad();
    }
};

// The board as text, top row first: each cell the marker it holds ("new" for a fresh tile), with
// "+C" when it has a creator.
std::vector<std::string> Picture(EditGameController& board) {
    std::vector<std::string> rows;
    for (int y = board.Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < board.Width(); ++x) {
            const Tile* tile = board.GetTile(x, y);
            // A missing tile, an empty one and one with some other piece all end as a null marker,
            // because dynamic_cast passes null through.
            const auto* marker = tile ? dynamic_cast<const Marker*>(tile->Piece()) : nullptr;
            if (!row.empty()) row += ' ';
            row += marker ? marker->tag : "new";
            if (tile && tile->HasCreator()) row += "+C";
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(LevelResize, OneColumnOrRowMoreOrLess) {
    struct Case {
        Option option;
        std::vector<std::string> picture;
    };
    // The source of each case pictures as "0,1+C 1,1+C" above "0,0 1,0".
    const Case cases[] = {
        {Option::AddBottom, {"0,1+C 1,1+C", "0,0 1,0", "new new"}},
        {Option::RemoveBottom, {"0,1+C 1,1+C"}},
        {Option::AddLeft, {"new+C 0,1+C 1,1+C", "new 0,0 1,0"}},
        {Option::RemoveLeft, {"1,1+C", "1,0"}},
        {Option::AddRight, {"0,1+C 1,1+C new+C", "0,0 1,0 new"}},
        {Option::RemoveRight, {"0,1+C", "0,0"}},
        // The creator row is repeated on top, or replaces the row below it.
        {Option::AddTop, {"0,1+C 1,1+C", "0,1+C 1,1+C", "0,0 1,0"}},
        {Option::RemoveTop, {"0,1+C 1,1+C"}},
    };
    for (const auto& c : cases) {
        // Resize hands the same entity objects on to the new board, so every case starts from a
        // source of its own.
        EditBoard old(2, 2);
        auto resized = LevelUtility::Resize(c.option, *old.board, old.fresh);
        EXPECT_EQ(Picture(*resized), c.picture) << static_cast<int>(c.option);
        EXPECT_EQ(resized->Tiles().size(), static_cast<std::size_t>(resized->Width() * resized->Height()));
        for (int i = 0; i < static_cast<int>(resized->Tiles().size()); ++i)
            EXPECT_EQ(resized->Tiles()[static_cast<std::size_t>(i)]->Index(), i);
        EXPECT_EQ(resized->GetAllowedMove(), 17);
        EXPECT_EQ(resized->Author(), "ana");
        EXPECT_EQ(resized->Description(), "tall");
    }
}

TEST(LevelResize, RemovingTheTopOfABoardWithoutCreatorsMakesANewCreatorRow) {
    EditBoard old(2, 2);
    for (const auto& tile : old.board->Tiles())
        tile->RemoveEntity(Layer::CREATOR);
    // The top row y = 1 has no creators to keep, so the one remaining row is made afresh instead
    // of keeping "0,0 1,0".
    auto resized = LevelUtility::Resize(Option::RemoveTop, *old.board, old.fresh);
    EXPECT_EQ(Picture(*resized), (std::vector<std::string>{"new+C new+C"}));
}

TEST(LevelResize, ToANewSizeKeepsTheTopLeft) {
    EditBoard old(3, 3);
    // Column 2 goes and two rows come in underneath, so the old top row y = 2 becomes y = 4.
    auto resized = LevelUtility::Resize(2, 5, *old.board, old.fresh);
    EXPECT_EQ(Picture(*resized),
              (std::vector<std::string>{"0,2+C 1,2+C", "0,1 1,1", "0,0 1,0", "new new", "new new"}));
    // The same source serves again, so the first resize must have left its tiles and markers in
    // place. Here the bottom row goes, and the added column gets a creator in the top row only.
    auto wider = LevelUtility::Resize(4, 2, *old.board, old.fresh);
    EXPECT_EQ(Picture(*wider), (std::vector<std::string>{"0,2+C 1,2+C 2,2+C new+C", "0,1 1,1 2,1 new"}));
}

TEST(LevelResize, CopiedEntitiesAreToldOfTheirNewTile) {
    EditBoard old(2, 2);
    auto* marker = dynamic_cast<Marker*>(old.board->GetTile(1, 0)->Piece());
    // The added column takes x = 0, which pushes each old cell one to the right.
    auto resized = LevelUtility::Resize(Option::AddLeft, *old.board, old.fresh);
    EXPECT_EQ(marker->moves, (std::vector<std::string>{"1,0>2,0"}));
    EXPECT_EQ(resized->GetTile(2, 0)->Piece(), marker);  // the same object, not a copy
}

TEST(LevelResize, UnknownOptionsAndEmptyBoards) {
    EditBoard old(1, 2);
    try {
        LevelUtility::Resize(static_cast<Option>(9), *old.board, old.fresh);
        // Reached only when Resize returns instead of throwing.
        ADD_FAILURE();
    } catch (const NotImplemented& error) {
        EXPECT_STREQ(error.what(), "option=9");
    }
    // One column less one leaves width 0, and 0 by 2 cells means an empty tile list rather than an
    // error.
    auto empty = LevelUtility::Resize(Option::RemoveLeft, *old.board, old.fresh);
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_TRUE(empty->Tiles().empty());
}

}  // namespace
