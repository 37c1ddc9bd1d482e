/*
 * Checks which tiles a camera section puts in play, where drop chains end, and how far a cloned
 * PlayGameController is independent of its source. Tiles are numbered from the bottom row, so on a
 * 2 by 2 board tiles 0 and 1 have y = 0 and tiles 2 and 3 have y = 1. Most clone tests change one
 * board and then look at both, since a clone has to play on without disturbing the board it came
 * from.
 */
#include <gtest/gtest.h>

#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

host::Ref<PlayGameController> CloneOf(PlayGameController& source) {
    return source.Clone().As<PlayGameController>();
}

TEST(PlayCamera, WithoutASectionTheWholeBoardIsPlayed) {
    auto board = Board::Build({". .", ". ."});
    auto& c = *board.controller;
    // The addresses are compared, so this asks for the very same list and not an equal copy.
    EXPECT_EQ(&c.PlayingTiles(), &c.Tiles());
    EXPECT_FALSE(c.CreateCurrentCameraBoardArea());
    EXPECT_TRUE(c.IsInsideCurrentCamera(board.At(1, 1)));
}

TEST(PlayCamera, ANewSectionIsPlayedOnceTheCameraHasMoved) {
    test::RecordingView view;
    auto board = Board::Build({". .", ". ."}, &view);
    auto& c = *board.controller;
    CameraDetailParameter bottom, top;
    bottom.x = MinMax(0, 1);
    bottom.y = MinMax(0, 0);
    top.x = MinMax(0, 1);
    top.y = MinMax(1, 1);
    // No section is in force yet, so this one takes effect at once.
    c.ChangeCamera(&bottom);
    EXPECT_EQ(c.PlayingTiles(), (TileList{c.Tiles()[0], c.Tiles()[1]}));
    // A section is already in force, so the playing tiles stay as they are until OnChangeCamera
    // has run.
    c.ChangeCamera(&top);
    EXPECT_EQ(c.PlayingTiles(), (TileList{c.Tiles()[0], c.Tiles()[1]}));
    // Clears the flags first, so a checked tile below can only come from the camera move.
    for (auto& tile : c.Tiles())
        tile->SetChecked(false);
    auto moved = c.OnChangeCamera(top.CreateBoardArea(), true);
    moved.Result();
    EXPECT_EQ(c.PlayingTiles(), (TileList{c.Tiles()[2], c.Tiles()[3]}));
    // The move checks a tile that has just come into play, (0, 1), and leaves (0, 0) in the old
    // section alone.
    EXPECT_TRUE(board.At(0, 1).IsChecked());
    EXPECT_FALSE(board.At(0, 0).IsChecked());
    EXPECT_TRUE(view.Saw("ChangeCamera"));
}

TEST(PlayCamera, TheLevelsFirstCameraSectionIsInForceAfterLoading) {
    auto board = Board::Build(
        [](test::TestInitializer& init) {
            // The camera setting is added while the board is being built, so it is there when the
            // level loads and no call to ChangeCamera is needed.
            auto camera = host::MakeRef<CameraGlobalSetting>(init);
            CameraDetailParameter first, second;
            first.x = MinMax(0, 0);
            first.y = MinMax(0, 1);
            second.x = MinMax(1, 1);
            camera->parameter->cameraDetails = {first, second};
            init.globalSettings.push_back(camera);
        },
        {". .", ". ."});
    ASSERT_TRUE(board.controller->CurrentCameraDetailParameter());
    EXPECT_EQ(board.controller->CreateCurrentCameraBoardArea(), (BoardArea{0, 0, 0, 1}));
    // The first section covers only column 0, which leaves x = 1 outside.
    EXPECT_FALSE(board.controller->IsInsideCurrentCamera(board.At(1, 0)));
}

TEST(DropEnds, ChainsEndAtTheirLastTileThatHoldsPieces) {
    // A column of three ends at its bottom; an invisible pass-through tile is no end.
    auto column = Board::Build({".", ".", "."});
    column.controller->UpdateDropEndTiles();
    // Ends are given as tile indices. The chain runs 2, 1, 0.
    EXPECT_EQ(column.controller->DropEndTiles(), (std::vector<int>{0}));

    auto passing = Board::Build({".", ".", "."});
    // Tile 0 no longer counts as an end, so the chain stops one higher, at tile 1.
    passing.At(0, 0).SetVisible(false);
    passing.controller->UpdateDropEndTiles();
    EXPECT_EQ(passing.controller->DropEndTiles(), (std::vector<int>{1}));

    // Two tiles that drop into each other end at themselves.
    auto pair = Board::Build({".", "."});
    // Tile 0 now drops up into tile 1 while tile 1 still drops down into tile 0, a loop without a
    // last tile.
    pair.At(0, 0).SetDropDirections({Direction::UP});
    // The links between tiles are worked out from the directions, so they must be renewed after a
    // change and before the ends are looked for.
    for (auto& tile : pair.controller->Tiles())
        tile->CalculateDropDirectionTiles();
    pair.controller->UpdateDropEndTiles();
    EXPECT_EQ(pair.controller->DropEndTiles(), (std::vector<int>{0, 1}));
}

TEST(PlayClone, PlaysOnWithTheSameDrawsAndLeavesItsSourceAlone) {
    auto board = Board::Build({"R G", "B Y"});
    auto& source = *board.controller;
    // Moves the generator on before cloning, so a clone that took over only the starting seed
    // would draw different numbers.
    source.Random().Next(0, 10);
    auto clone = CloneOf(source);
    std::vector<int> fromClone, fromSource;
    // All the clone's draws come first. If the two shared one generator, the source would carry on
    // after them and its numbers would differ.
    for (int i = 0; i < 8; ++i)
        fromClone.push_back(clone->Random().Next(0, 1000));
    for (int i = 0; i < 8; ++i)
        fromSource.push_back(source.Random().Next(0, 1000));
    EXPECT_EQ(fromClone, fromSource);

    // Its tiles and entities are its own copies.
    for (std::size_t i = 0; i < source.Tiles().size(); ++i) {
        EXPECT_NE(clone->Tiles()[i], source.Tiles()[i]);
        EXPECT_EQ(clone->Tiles()[i]->Controller(), clone.Get());
        EXPECT_NE(clone->Tiles()[i]->Piece(), source.Tiles()[i]->Piece());
        EXPECT_EQ(clone->Tiles()[i]->Piece()->GetColor(), source.Tiles()[i]->Piece()->GetColor());
    }
    // The match hit removes the piece on the clone, and the source's piece at the same cell must
    // survive it.
    play_tile::Hit(*clone->GetTile(0, 0), *clone, HitType::MATCH, nullptr, false);
    EXPECT_EQ(clone->GetTile(0, 0)->Piece(), nullptr);
    EXPECT_NE(board.At(0, 0).Piece(), nullptr);
    EXPECT_EQ(clone->View(), nullptr);
}

TEST(PlayClone, KeepsTheLevelsGravity) {
    auto board = Board::Build({". .", ". ."});
    Tile& topLeft = board.At(0, 1);
    // Sideways is not how these tiles drop by default, so finding RIGHT on the clone shows that
    // the direction was copied.
    topLeft.SetDropDirections({Direction::RIGHT});
    for (auto& tile : board.controller->Tiles())
        tile->CalculateDropDirectionTiles();
    auto clone = CloneOf(*board.controller);
    Tile& cloned = *clone->GetTile(0, 1);
    EXPECT_EQ(cloned.DropDirections(), (std::vector<Direction>{Direction::RIGHT}));
    // The link must lead to the clone's own tile (1, 1). A link copied as it stood would send
    // pieces onto the source board.
    EXPECT_EQ(cloned.DropDirectionTiles(), (TileLinks{clone->GetTile(1, 1)}));

    // Tiles copied back from a board keep its gravity too.
    auto target = CloneOf(*board.controller);
    // Sets another direction first, so that RIGHT afterwards can only have come from
    // CloneTilesFrom.
    target->GetTile(0, 1)->SetDropDirections({Direction::DOWN});
    target->CloneTilesFrom(*board.controller);
    EXPECT_EQ(target->GetTile(0, 1)->DropDirections(), (std::vector<Direction>{Direction::RIGHT}));
}

TEST(PlayClone, AMultiTileEntityStaysOneObject) {
    auto board = Board::Build({"Q .", ". ."});
    auto clone = CloneOf(*board.controller);
    Entity* rect = clone->GetTile(0, 0)->Piece();
    ASSERT_NE(rect, nullptr);
    EXPECT_NE(rect, board.At(0, 0).Piece());
    // Cloning tile by tile without remembering what was already cloned would put four separate
    // entities here, each with a durability of its own.
    for (auto [x, y] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        EXPECT_EQ(clone->GetTile(x, y)->Piece(), rect);
    // So a hit wears it down once, and its durability is one number.
    play_tile::Hit(*clone->GetTile(1, 1), *clone, HitType::ABILITY, nullptr, false);
    // One hit takes the clone's blocker from 2 to 1, while the source's stays at 2.
    EXPECT_EQ(dynamic_cast<IDurability*>(rect)->Durability(), 1);
    EXPECT_EQ(dynamic_cast<IDurability*>(board.At(0, 0).Piece())->Durability(), 2);

    auto copied = CloneOf(*board.controller);
    // Copying tiles onto an existing board has to keep the entity in one piece too.
    copied->CloneTilesFrom(*board.controller);
    EXPECT_EQ(copied->GetTile(0, 0)->Piece(), copied->GetTile(1, 1)->Piece());
}

TEST(PlayClone, CountsItsOwnMissionsAndSectionMissions) {
    auto board = Board::Build({"R R", "R R"});
    auto& source = *board.controller;
    // The mission gets a clone of the piece as its target, so it does not depend on the piece that
    // stays on the board.
    auto mission = host::MakeRef<test::TestMission>(board.At(0, 0).Piece()->Clone(), 4);
    source.Missions().push_back(mission);
    CameraDetailParameter section;
    section.x = MinMax(0, 1);
    section.y = MinMax(0, 1);
    // A second mission object, held only by the section, shows that the clone copies those as
    // well.
    auto sectionMission = host::MakeRef<test::TestMission>(board.At(0, 0).Piece()->Clone(), 4);
    section.missions.push_back(sectionMission);
    source.ChangeCamera(&section);

    auto clone = CloneOf(source);
    play_tile::Hit(*clone->GetTile(0, 0), *clone, HitType::MATCH, nullptr, false);
    // The hit on the clone counts on the clone's mission, from 4 to 3, and both goals on the
    // source side stay at 4.
    EXPECT_EQ(mission->goal, 4);
    EXPECT_EQ(sectionMission->goal, 4);
    EXPECT_EQ(dynamic_cast<test::TestMission*>(clone->Missions()[0].Get())->goal, 3);
    // The clone has a section object of its own that covers the same area.
    EXPECT_NE(clone->CurrentCameraDetailParameter(), &section);
    EXPECT_EQ(clone->CreateCurrentCameraBoardArea(), section.CreateBoardArea());
}

TEST(PlayClone, HasStatesOfItsOwnThatHearOnlyIt) {
    std::vector<std::string> journal;
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            for (GameStateIndex index : {GameStateIndex::READY, GameStateIndex::AFTER_PLAY})
                init.states[index] = host::MakeRef<test::TestState>(index, &journal);
        },
        {"R"});
    auto& source = *board.controller;
    source.StartGame();
    auto* sourceReady = dynamic_cast<test::TestState*>(source.States()[GameStateIndex::READY].Get());
    // Taken after the start and just before cloning, so a rise in the count could only come from
    // the clone reaching the source's state.
    const int heard = sourceReady->created;
    auto clone = CloneOf(source);
    EXPECT_EQ(sourceReady->created, heard);
    EXPECT_NE(clone->States()[GameStateIndex::READY], source.States()[GameStateIndex::READY]);
    // The next line reads the second entry, so a wrong size has to end the test here.
    ASSERT_EQ(clone->CurrentStates().size(), 2u);
    EXPECT_NE(clone->CurrentStates()[1], clone->States()[GameStateIndex::READY]);
    EXPECT_EQ(clone->GetCurrentStateIndex(), GameStateIndex::AFTER_PLAY);
}

TEST(PlayClone, CopiesColoursBack) {
    auto board = Board::Build({"R G"});
    auto clone = CloneOf(*board.controller);
    // Only the left piece changes on the clone. Copying back goes cell by cell, so the right one
    // keeps its index 1.
    dynamic_cast<IColor*>(clone->GetTile(0, 0)->Piece())->SetColor(ColorIndex(3));
    board.controller->CopyColorFrom(*clone);
    EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(3));
    EXPECT_EQ(board.At(1, 0).Piece()->GetColor(), ColorIndex(1));
}

}  // namespace

namespace {

TEST(DropEnds, ATileOutsideTheBoardsSizeEndsNoChain) {
    auto board = test::Board::Build({".", "."});
    Tile& misplaced = board.At(0, 1);
    // The board is one column wide, so x = 5 lies outside it although y = 1 is inside. The
    // misplaced tile adds no end, and the tile below still ends its own chain.
    misplaced.Initialize(misplaced.Controller(), 5, 1);  // as a damaged level could place it
    board.controller->UpdateDropEndTiles();
    EXPECT_EQ(board.controller->DropEndTiles(), (std::vector<int>{0}));
}

}  // namespace

namespace kestrova {
namespace {

TEST(PlayClone, HasItsOwnCameraSectionsAndTheirMissions) {
    auto board = Board::Build(
        [](test::TestInitializer& init) {
            auto camera = host::MakeRef<CameraGlobalSetting>(init);
            CameraDetailParameter first, second;
            first.x = MinMax(0, 0);
            first.y = MinMax(0, 1);
            second.x = MinMax(1, 1);
            second.y = MinMax(0, 1);
            // The missions have no target entity, because the test only compares which objects
            // they are.
            first.missions.push_back(host::MakeRef<test::TestMission>(nullptr, 3));
            second.missions.push_back(host::MakeRef<test::TestMission>(nullptr, 5));
            camera->parameter->cameraDetails = {first, second};
            init.globalSettings.push_back(camera);
        },
        {". .", ". ."});
    auto& source = *board.controller;
    auto clone = CloneOf(source);
    auto* theirs = source.GetGlobalSetting<CameraGlobalSetting>(GlobalSettingIndex::CAMERA);
    auto* mine = clone->GetGlobalSetting<CameraGlobalSetting>(GlobalSettingIndex::CAMERA);
    ASSERT_TRUE(theirs && mine);
    // The section in force is the first entry of the clone's own list, so the camera can move on.
    EXPECT_EQ(clone->CurrentCameraDetailParameter(), &mine->parameter->cameraDetails[0]);
    // The current section is a pointer into the cameraDetails list, so that list must not be
    // reallocated while one of its entries is in force.
    EXPECT_EQ(source.CurrentCameraDetailParameter(), &theirs->parameter->cameraDetails[0]);
    // No section's missions are shared with the source, the later ones included.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NE(mine->parameter->cameraDetails[i].missions[0],
                  theirs->parameter->cameraDetails[i].missions[0]);
}

}  // namespace
}  // namespace kestrova
