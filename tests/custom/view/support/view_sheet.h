#pragma once
// A real offscreen screen with the game's board views in the pool, on which a test lays views out
// in a grid of cells and checks that each cell shows something. With GF_SCREENSHOT_DIR set the
// drawn sheet is kept there under the name the test gives, to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "host/scene/scene.h"
#include "kestrova/model/entity.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/components.h"

namespace view_test {

class ViewSheet {
  public:
    struct Cell {
        host::Ref<kestrova::Entity> entity;
        std::string kind;  // the pooled view's name
        kestrova::DrawMode mode;
    };
    struct Layout {
        int columns;
        float cell;  // cell size, in sheet units
        float top;   // height of the first row's centres above the screen's centre
    };

    ViewSheet() : driver_{host::AppOptions{}} {}

    // False (with `Error()`) where no screen can be had here.
    bool Open() {
        if (!driver_.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) return false;
        driver_.Stage();
        auto& prefabs = driver_.GetApp().Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterViewPools();
        sheet_ = host::Node::Create("Sheet");
        driver_.GetApp().Service<host::SceneManager>().FindScene("Stage")->AddRoot(*sheet_);
        sheet_->SetLocalScale(glm::vec3(0.01f));
        return true;
    }
    const std::string& Error() const { return driver_.Error(); }

    // Creates each cell's view on one tile, lays them out row by row, draws half a second, keeps
    // the picture as `file` and checks that no cell is left the background's colour.
    void DrawAndCheck(const std::vector<Cell>& cells, const Layout& layout, const std::string& file) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            auto* view = foundation::Pool::GetItem<kestrova::view::EntityView>(cells[i].kind, sheet_.Get());
            ASSERT_NE(view, nullptr) << cells[i].kind;
            view->OnCreate(&board_.At(0, 0), *cells[i].entity, cells[i].mode,
                           static_cast<kestrova::Layer>(21004), nullptr);
            const int column = static_cast<int>(i) % layout.columns,
                      row = static_cast<int>(i) / layout.columns;
            view->GetNode().SetLocalPosition(
                {(column - (layout.columns - 1) * 0.5f) * layout.cell, layout.top - row * layout.cell, 0});
        }
        driver_.Seconds(0.5);
        host::render::Image image;
        ASSERT_TRUE(driver_.Capture(image)) << driver_.Error();
        if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
            image.SavePng((std::filesystem::path(out) / file).string());
        const auto background = image.At(4, 4);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int column = static_cast<int>(i) % layout.columns,
                      row = static_cast<int>(i) / layout.columns;
            const int cx = 360 + static_cast<int>((column - (layout.columns - 1) * 0.5f) * layout.cell);
            const int cy = 640 - static_cast<int>(layout.top - row * layout.cell);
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

  private:
    host::drive::Driver driver_;
    host::Ref<host::Node> sheet_;
    test::Board board_ = test::Board::Build({". . . ."});
};

}  // namespace view_test
