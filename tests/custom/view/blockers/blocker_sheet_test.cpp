// Draws every blocker and special-piece kind on a real screen, in play and as its goal icon, and
// checks that each cell shows something. With GF_SCREENSHOT_DIR set the sheet is kept there as
// blocker_sheet.png, to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "custom/view/blockers/blocker_view_setup.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "host/scene/scene.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/components.h"

namespace custom_view_test {
host::Ref<kestrova::Entity> BlockerSample(const std::string& entityClass);
}

namespace {

using kestrova::DrawMode;

constexpr int kColumns = 8;
constexpr float kCell = 84;

TEST(BlockerSheet, EveryKindDrawsInPlayAndAsItsGoal) {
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

    struct Cell {
        std::string kind;
        DrawMode mode;
    };
    std::vector<Cell> cells;
    for (const auto& row : custom::view::BlockerViewPrefabs()) {
        cells.push_back({row.entityClass, DrawMode::GAME});
        cells.push_back({row.entityClass, DrawMode::MISSION_FOR_PLACEMENT});
    }
    std::vector<host::Ref<kestrova::Entity>> entities;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        entities.push_back(custom_view_test::BlockerSample(cells[i].kind));
        ASSERT_TRUE(entities.back()) << cells[i].kind;
        auto* view = foundation::Pool::GetItem<kestrova::view::EntityView>(cells[i].kind, sheet.Get());
        ASSERT_NE(view, nullptr) << cells[i].kind;
        view->OnCreate(&board.At(0, 0), *entities.back(), cells[i].mode, static_cast<kestrova::Layer>(21004),
                       nullptr);
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        view->GetNode().SetLocalPosition({(column - (kColumns - 1) * 0.5f) * kCell, 500 - row * kCell, 0});
    }
    driver.Seconds(0.5);
    host::render::Image image;
    ASSERT_TRUE(driver.Capture(image)) << driver.Error();
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        image.SavePng((std::filesystem::path(out) / "blocker_sheet.png").string());
    const auto background = image.At(4, 4);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const int cx = 360 + static_cast<int>((column - (kColumns - 1) * 0.5f) * kCell);
        const int cy = 640 - static_cast<int>(500 - row * kCell);
        int differing = 0;
        for (int dy = -30; dy <= 30; dy += 3)
            for (int dx = -30; dx <= 30; dx += 3) {
                const auto p = image.At(cx + dx, cy + dy);
                if (std::abs(p.r - background.r) + std::abs(p.g - background.g) +
                        std::abs(p.b - background.b) >
                    40)
                    ++differing;
            }
        EXPECT_GT(differing, 20) << cells[i].kind << " in mode " << static_cast<int>(cells[i].mode)
                                 << " draws nothing";
    }
}

}  // namespace
