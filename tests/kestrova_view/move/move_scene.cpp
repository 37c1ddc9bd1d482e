/*
 * Sets up a board whose tile views are bare nodes and drives the entity views on it one frame at a
 * time. Build has to come first, since it fills the pool source, the board and the tile view maps
 * that the other methods look things up in. ViewOn then puts a pooled view on a tile, Relist hands
 * it to another tile, and Step runs the strategies of the listed views around an optional update.
 * A view that is not in a tile view's list is not stepped.
 */
#include "kestrova_view/move/move_scene.h"

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"

namespace move_test {

void MoveScene::Build(std::initializer_list<std::string> rows) {
    foundation::PoolSetting setting;
    setting.templates.push_back({"TestPiece", [] {
                                     host::Ref<host::Node> node = host::Node::Create("TestPiece");
                                     node->AddComponent<EntityView>();
                                     return node;
                                 }});
    // The pool learns a single template by list, and the lookup by name finds nothing, so
    // "TestPiece" is the one item tests can take out.
    foundation::PoolManager::SetSources(
        [setting] { return setting; },
        [](std::string_view) { return std::optional<foundation::PoolTemplate>(); });
    board = test::Board::Build(rows);
    view.controller = board.controller.Get();
    const float size = board.initializer->TileWidth();
    for (const auto& tile : board.controller->Tiles()) {
        auto tileView = std::make_unique<StubTileView>();
        tileView->tile = tile.Get();
        tileView->node = host::Node::Create("Tile " + std::to_string(tile->Index()));
        // Board units as world units: the strategies work in their parent's local space.
        tileView->node->SetLocalPosition({(tile->X() + 0.5f) * size, (tile->Y() + 0.5f) * size, 0});
        scene->AddRoot(*tileView->node);
        tileViews_[tile.Get()] = tileView.get();
        view.tileViews[tile.Get()] = tileView.get();
        // The owner list is filled last because the maps need the raw pointer before it is moved.
        // A second Build adds to this list, and Step still walks the older tile views, so a test
        // that builds again empties their lists first.
        ownedTileViews_.push_back(std::move(tileView));
    }
    app.RunFrame();  // the frame time is set from here on
}

EntityView& MoveScene::ViewOn(Tile& tile, std::unique_ptr<IEntityMoveStrategy> strategy) {
    Entity* piece = tile.Piece();
    // A piece from the board text is reused, and an empty tile gets a new one, so a view always
    // has an entity to show.
    if (!piece) {
        tile.SetEntitySilently(host::MakeRef<test::TestPiece>(ColorIndex(0)));
        piece = tile.Piece();
    }
    StubTileView& tileView = TileViewOf(tile);
    auto* shown = foundation::Pool::GetItem<EntityView>("TestPiece", tileView.node.Get());
    EXPECT_NE(shown, nullptr);
    shown->OnCreate(&tile, *piece, DrawMode::GAME, Layer::END, std::move(strategy));
    shown->Transform().SetLocalPosition(glm::vec3(0));
    tileView.views.push_back(shown);
    return *shown;
}

void MoveScene::Relist(EntityView& shown, Tile& from, Tile& to) {
    // Erasing first keeps the view in one list, so that it is stepped once per frame. Keeping the
    // world position turns the distance into a local offset: from (0, 1) to (0, 0) the view ends
    // up at local (0, 71, 0).
    std::erase(TileViewOf(from).views, &shown);
    TileViewOf(to).views.push_back(&shown);
    shown.Transform().SetParent(TileViewOf(to).node.Get(), true);
}

void MoveScene::Step(const std::function<void()>& update) {
    app.RunFrame();
    // Copies, taken again after the update: the engine may move a view on to another tile view.
    const auto listed = [this] {
        std::vector<std::pair<StubTileView*, EntityView*>> all;
        for (const auto& tileView : ownedTileViews_) {
            for (EntityView* shown : tileView->views)
                all.emplace_back(tileView.get(), shown);
        }
        return all;
    };
    for (auto [tileView, shown] : listed()) {
        if (shown->MoveStrategy())
            shown->MoveStrategy()->BeforeGameUpdate(*board.controller, view, *tileView);
    }
    if (update) update();
    // Listing again gives a view that was moved on during the update its after-step with the new
    // tile view, not the one it left.
    for (auto [tileView, shown] : listed()) {
        if (shown->MoveStrategy()) shown->MoveStrategy()->AfterGameUpdate(*board.controller, view, *tileView);
    }
}

// Checks after each step, so at least one frame runs even if the condition already holds. The
// result counts from 1, and running out of frames records a failure without ending the test.
int MoveScene::StepUntil(const std::function<bool()>& done, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        Step();
        if (done()) return frame;
    }
    ADD_FAILURE() << "not done after " << limit << " frames";
    return limit;
}

}  // namespace move_test
