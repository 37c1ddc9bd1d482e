// Draws every kind of the special, goal, jelly, lamp and creator views from the game's catalogue
// on a real screen, in play and as its goal icon, and checks that each cell shows something. With
// GF_SCREENSHOT_DIR set the sheet is kept there as piece_sheet.png, to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "custom/rules/config/game_initializer.h"
#include "custom/view/pieces/piece_view_setup.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "host/scene/scene.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/entity.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/components.h"

namespace {

using kestrova::DrawMode;

constexpr int kColumns = 6;
constexpr float kCell = 110;

TEST(PieceSheet, EveryKindDrawsInPlayAndAsItsGoal) {
    host::drive::Driver driver{host::AppOptions{}};
    if (!driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) GTEST_SKIP() << driver.Error();
    driver.Stage();
    auto& prefabs = driver.GetApp().Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(prefabs.GetRegistry());
    custom::view::RegisterComponents(prefabs.GetRegistry());
    custom::view::RegisterViewPools();
    host::Ref<host::Node> sheet = host::Node::Create("Sheet");
    driver.GetApp().Service<host::SceneManager>().FindScene("Stage")->AddRoot(*sheet);
    sheet->SetLocalScale(glm::vec3(0.01f));
    test::Board board = test::Board::Build({". . . ."});

    custom::CustomGameInitializer initializer;
    std::set<std::string> mine;
    for (const auto& row : custom::view::PieceViewPrefabs())
        mine.insert(row.entityClass);
    struct Cell {
        host::Ref<kestrova::Entity> entity;
        DrawMode mode;
    };
    std::vector<Cell> cells;
    for (const auto& [index, prototype] : initializer.EntityTemplates()) {
        const std::string item = kestrova::view::ViewFactory::ItemName(*prototype);
        if (!mine.contains(item)) continue;
        host::Ref<kestrova::Entity> entity = prototype->Clone();
        if (item == "ClimberChanger")
            entity = host::MakeRef<kestrova::ClimberChanger>(kestrova::Direction::LEFT);
        // The creator over a column shows only in the editor.
        cells.push_back({entity, item == "DefaultCreator" ? DrawMode::EDITOR : DrawMode::GAME});
        cells.push_back({entity, DrawMode::MISSION_FOR_PLACEMENT});
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* view = foundation::Pool::GetItem<kestrova::view::EntityView>(
            kestrova::view::ViewFactory::ItemName(*cells[i].entity), sheet.Get());
        ASSERT_NE(view, nullptr);
        view->OnCreate(&board.At(0, 0), *cells[i].entity, cells[i].mode, static_cast<kestrova::Layer>(21004),
                       nullptr);
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        view->GetNode().SetLocalPosition({(column - (kColumns - 1) * 0.5f) * kCell, 560 - row * kCell, 0});
    }
    driver.Seconds(0.5);
    host::render::Image image;
    ASSERT_TRUE(driver.Capture(image)) << driver.Error();
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        image.SavePng((std::filesystem::path(out) / "piece_sheet.png").string());
    const auto background = image.At(4, 4);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const int cx = 360 + static_cast<int>((column - (kColumns - 1) * 0.5f) * kCell);
        const int cy = 640 - static_cast<int>(560 - row * kCell);
        int differing = 0;
        for (int dy = -30; dy <= 30; dy += 3)
            for (int dx = -30; dx <= 30; dx += 3) {
                const auto p = image.At(cx + dx, cy + dy);
                if (std::abs(p.r - background.r) + std::abs(p.g - background.g) +
                        std::abs(p.b - background.b) >
                    40)
                    ++differing;
            }
        EXPECT_GT(differing, 20) << kestrova::view::ViewFactory::ItemName(*cells[i].entity) << " in mode "
                                 << static_cast<int>(cells[i].mode) << " draws nothing";
    }
}

}  // namespace
