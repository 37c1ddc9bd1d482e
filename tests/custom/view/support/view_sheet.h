#pragma once
// A real offscreen screen with the game's board views in the pool, on which a test lays views out
// and checks that each shows something. With GF_SCREENSHOT_DIR set the drawn sheet is kept there
// under the name the test gives, to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/image.h"
#include "host/render/sprite.h"
#include "host/scene/scene.h"
#include "kestrova/model/entity.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/components.h"

namespace view_test {

inline constexpr int kSheetWidth = 720, kSheetHeight = 1280;

// A board's mask over the whole screen: the game draws pieces in play only inside their board's
// mask, and a sheet lays them out with no board under them.
struct SheetMask : host::Component {
    host::Ref<host::render::SpriteAtlas> atlas;
};
inline void MaskWholeScreen(host::Scene& scene) {
    host::Ref<host::Node> node = host::Node::Create("SheetMask");
    scene.AddRoot(*node);
    auto& holder = node->AddComponent<SheetMask>();
    host::render::Sprite sprite;
    sprite.name = "SheetMask";
    sprite.width = sprite.height = 1;
    holder.atlas =
        host::render::SpriteAtlas::FromImage(host::render::Image(1, 1, {255, 255, 255, 255}), {sprite}, 1);
    auto& mask = node->AddComponent<host::render::SpriteMask>();
    mask.sprite = holder.atlas->Find("SheetMask");
    mask.size = {1000, 1000};  // world units: far past the screen
}

// Opens the screen, stages it with the game's board views in the pool and puts an empty "Sheet"
// node on the stage to lay views out under; null (with the driver's Error()) where no screen can
// be had here.
inline host::Ref<host::Node> OpenSheet(host::drive::Driver& driver) {
    if (!driver.OpenWindow({.width = kSheetWidth, .height = kSheetHeight, .offscreen = true})) return {};
    driver.Stage();
    auto& prefabs = driver.GetApp().Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(prefabs.GetRegistry());
    custom::view::RegisterComponents(prefabs.GetRegistry());
    custom::view::RegisterViewPools();
    host::Ref<host::Node> sheet = host::Node::Create("Sheet");
    host::Scene& stage = *driver.GetApp().Service<host::SceneManager>().FindScene("Stage");
    stage.AddRoot(*sheet);
    MaskWholeScreen(stage);
    return sheet;
}

// Draws half a second (past the pop-ins) and captures the screen, kept as `file` with
// GF_SCREENSHOT_DIR set.
inline ::testing::AssertionResult CaptureSheet(host::drive::Driver& driver, const std::string& file,
                                               host::render::Image& image) {
    driver.Seconds(0.5);
    if (!driver.Capture(image)) return ::testing::AssertionFailure() << driver.Error();
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        image.SavePng((std::filesystem::path(out) / file).string());
    return ::testing::AssertionSuccess();
}

// The pixels every `step` within `reach` of (cx, cy), and how many of them stand out from
// `background`.
struct Samples {
    int differing = 0;
    int total = 0;
};
inline Samples SampleAround(const host::render::Image& image, int cx, int cy, int reach, int step,
                            host::render::Rgba background) {
    Samples samples;
    for (int dy = -reach; dy <= reach; dy += step)
        for (int dx = -reach; dx <= reach; dx += step) {
            const auto p = image.At(cx + dx, cy + dy);
            ++samples.total;
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) >
                40)
                ++samples.differing;
        }
    return samples;
}

// Views laid out in a grid of cells, one per cell, on a sheet of a hundredth of the world's scale.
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
        sheet_ = OpenSheet(driver_);
        if (!sheet_) return false;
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
        host::render::Image image;
        ASSERT_TRUE(CaptureSheet(driver_, file, image));
        const auto background = image.At(4, 4);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int column = static_cast<int>(i) % layout.columns,
                      row = static_cast<int>(i) / layout.columns;
            const int cx =
                kSheetWidth / 2 + static_cast<int>((column - (layout.columns - 1) * 0.5f) * layout.cell);
            const int cy = kSheetHeight / 2 - static_cast<int>(layout.top - row * layout.cell);
            // Half a tile (71 units) each way: the whole tile, where a plate's frame lies at its edge.
            EXPECT_GT(SampleAround(image, cx, cy, 36, 3, background).differing, 20)
                << cells[i].kind << " in mode " << static_cast<int>(cells[i].mode) << " draws nothing";
        }
    }

  private:
    host::drive::Driver driver_;
    host::Ref<host::Node> sheet_;
    test::Board board_ = test::Board::Build({". . . ."});
};

}  // namespace view_test
