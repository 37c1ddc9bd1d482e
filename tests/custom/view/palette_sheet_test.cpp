// Draws every kind of the editor's palette on a real screen through the game's views, in play,
// once for each durability stage that looks different, and checks that every cell shows something.
// Cells are laid out in rows, each as wide and tall as its kind's tile rectangle plus a gap, so
// that no piece overlaps its neighbour, and named underneath in small text. With
// GF_SCREENSHOT_DIR set the sheet is kept there as board_sheet.png (the docs show it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "custom/view/support/view_sheet.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/image.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "host/text/text_layout.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/parameters/fields.h"
#include "kestrova/model/parameters/parameter.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/log_capture.h"
#include "ui/components.h"

namespace {

using kestrova::DrawMode;

constexpr float kTile = custom::CustomGameInitializer::kTileSize;
constexpr float kGap = 14;            // between cells, in view units
constexpr int kMostStages = 8;        // no kind of the game takes more hits than this
constexpr float kCaptionPixels = 11;  // the captions' text on the screen
constexpr int kScreenWidth = view_test::kSheetWidth, kScreenHeight = view_test::kSheetHeight;

// Sets every durability member of a parameter record, nested records included.
class DurabilitySetter final : public kestrova::FieldVisitor {
  public:
    explicit DurabilitySetter(std::int32_t value) : value_(value) {}
    bool Found() const { return found_; }

    void Field(std::string_view name, std::int32_t& value) override {
        if (name != "Durability" && name != "durability") return;
        value = value_;
        found_ = true;
    }
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, std::optional<std::string>&) override {}
    void Field(std::string_view, std::optional<kestrova::ColorIndex>&) override {}
    void Field(std::string_view, host::Ref<kestrova::Entity>&) override {}
    void Field(std::string_view, kestrova::EntityList&) override {}
    void Field(std::string_view, host::Ref<kestrova::Mission>&) override {}
    void Field(std::string_view, std::vector<host::Ref<kestrova::Mission>>&) override {}
    void Field(std::string_view, std::vector<std::int32_t>&) override {}
    void Field(std::string_view, std::optional<std::vector<std::int32_t>>&) override {}
    void Field(std::string_view, std::optional<std::vector<bool>>&) override {}
    void Field(std::string_view, std::optional<std::vector<kestrova::NormalPieceColorPriority>>&) override {}
    void Field(std::string_view, std::optional<kestrova::BoosterGlobalSettingIndex>&) override {}
    void Field(std::string_view, kestrova::Record& value) override { value.Fields(*this); }
    void Field(std::string_view, kestrova::RecordList&) override {}
    void Enum(std::string_view, std::int32_t&, std::string_view) override {}

  private:
    std::int32_t value_;
    bool found_ = false;
};

// A copy of `entity` at `durability`, or null when its parameter has no durability.
host::Ref<kestrova::Entity> AtDurability(const kestrova::Entity& entity, std::int32_t durability) {
    const kestrova::Parameter* parameter = entity.GetParameter();
    if (!parameter) return nullptr;
    std::unique_ptr<kestrova::Parameter> changed = parameter->Clone();
    DurabilitySetter setter(durability);
    changed->Fields(setter);
    if (!setter.Found()) return nullptr;
    host::Ref<kestrova::Entity> copy = entity.Clone();
    copy->SetParameter(changed.get());
    return copy;
}

// What a view shows: its visible sprites and the states its animators were told to play (they
// pose the sprites on the next frame), in hierarchy order. Counts written on a piece are not
// stages of it, so its texts do not count.
std::string Looks(const host::Node& node) {
    std::string looks;
    for (auto* animator : node.GetComponentsInChildren<host::animation::AnimatorComponent>(false))
        if (auto* playing = animator->GetAnimator()) looks += playing->CurrentState() + ";";
    for (auto* renderer : node.GetComponentsInChildren<host::render::SpriteRenderer>(false))
        if (renderer->sprite) looks += renderer->sprite->name + ";";
    return looks;
}

// The kind's name, short enough to stand under its cell, its words spaced so that it can wrap.
std::string ShortName(std::string name) {
    for (std::string_view part : {"Custom", "Piece"})
        for (auto at = name.find(part); at != std::string::npos; at = name.find(part))
            name.erase(at, part.size());
    std::string spaced;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool upper = std::isupper(static_cast<unsigned char>(name[i])) != 0;
        if (upper && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]))) spaced += ' ';
        spaced += name[i];
    }
    return spaced;
}

// How far the art of a view reaches past its tile rectangle, in view units: left, bottom, right,
// top. Some kinds on one tile draw a body bigger than it. `unit` is a view unit in world units.
glm::vec4 Overhang(const host::Node& view, int width, int height, float unit) {
    glm::vec4 overhang{0, 0, 0, 0};
    const glm::vec3 origin = view.WorldPosition();
    for (auto* renderer : view.GetComponentsInChildren<host::render::SpriteRenderer>(false)) {
        if (!renderer->sprite) continue;
        const host::Node& node = renderer->GetNode();
        const glm::vec2 size = renderer->DrawnSize() * glm::vec2(node.LossyScale()) / unit;
        const glm::vec2 at = glm::vec2(node.WorldPosition() - origin) / unit;
        const glm::vec2 low = at - size * renderer->sprite->pivot, high = low + size;
        overhang.x = std::max(overhang.x, -kTile * 0.5f - low.x);
        overhang.y = std::max(overhang.y, -kTile * 0.5f - low.y);
        overhang.z = std::max(overhang.z, high.x - (width - 0.5f) * kTile);
        overhang.w = std::max(overhang.w, high.y - (height - 0.5f) * kTile);
    }
    return overhang;
}

struct Cell {
    std::string name;  // the view's kind, and its stage when it has several
    kestrova::view::EntityView* view = nullptr;
    int stage = 1;
    int width = 1, height = 1;  // in tiles
    glm::vec4 overhang{0, 0, 0, 0};
    glm::vec2 anchor{0, 0};                        // the centre of the bottom-left tile, in view units
    glm::vec2 captionAt{0, 0}, captionSize{0, 0};  // the caption's centre and box, in view units
};

class PaletteSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sheet = view_test::OpenSheet(driver);
        if (!sheet) GTEST_SKIP() << driver.Error();
    }

    // The view of `entity` on the sheet, or null when the pool has none for its kind.
    kestrova::view::EntityView* Draw(kestrova::Entity& entity, DrawMode mode) {
        auto* view = foundation::Pool::GetItem<kestrova::view::EntityView>(
            kestrova::view::ViewFactory::ItemName(entity), sheet.Get());
        if (!view) return nullptr;
        view->OnCreate(&board.At(0, 0), entity, mode, static_cast<kestrova::Layer>(21004), nullptr);
        return view;
    }

    std::vector<host::Ref<kestrova::Entity>> kept;  // the views draw from these, to the end
    host::drive::Driver driver{host::AppOptions{}};
    test::Board board = test::Board::Build({". . .", ". . .", ". . ."});
    host::Ref<host::Node> sheet;
    test::LogCapture log;
};

TEST_F(PaletteSheetTest, EveryPaletteKindDrawsAtEveryStageWithoutOverlap) {
    custom::CustomGameInitializer initializer;
    std::vector<Cell> cells;
    std::set<std::string> drawn;  // kind and looks, so the palette's repeats draw once
    std::vector<std::string> viewless;
    std::size_t errorsBefore = 0;
    for (const auto& entry : initializer.ForPlacementEntities()) {
        if (!entry) continue;
        const std::string item = kestrova::view::ViewFactory::ItemName(*entry);
        // The creator over a column shows only in the editor.
        const DrawMode mode = item == "DefaultCreator" ? DrawMode::EDITOR : DrawMode::GAME;
        std::vector<host::Ref<kestrova::Entity>> stages;
        for (int d = 1; d <= kMostStages; ++d)
            if (auto stage = AtDurability(*entry, d)) stages.push_back(stage);
        if (stages.empty()) stages.push_back(entry->Clone());
        std::string previous;
        int stage = 0;
        const std::size_t first = cells.size();
        for (const auto& entity : stages) {
            errorsBefore = log.Errors().size();
            auto* view = Draw(*entity, mode);
            if (!view) {
                viewless.push_back(item);
                log.Clear();  // the pool's complaint, checked below
                break;
            }
            const std::string looks = Looks(view->GetNode());
            // Past its last stage a kind looks as it did before, or fails to draw at all.
            const bool failed = looks.empty() || log.Errors().size() != errorsBefore;
            if (looks == previous || failed) {
                // The palette's own stage must draw cleanly.
                EXPECT_FALSE(stage == 0 && failed) << item << " does not draw";
                view->DestroySelf();
                log.Clear();
                break;
            }
            previous = looks;
            ++stage;
            if (!drawn.insert(item + "|" + looks).second) {
                view->DestroySelf();
                continue;
            }
            Cell cell{ShortName(item), view};
            if (const auto* rect = entity->AsRect()) {
                cell.width = std::max(1, rect->Width());
                cell.height = std::max(1, rect->Height());
            }
            cell.stage = stage;
            cells.push_back(cell);
            kept.push_back(entity);
        }
        if (stage > 1)
            for (std::size_t i = first; i < cells.size(); ++i)
                cells[i].name += "\u00A0" + std::to_string(cells[i].stage);  // kept with its name
    }
    ASSERT_GT(cells.size(), 40u);
    // The art's reach once the animators have posed it and the pop-ins are over (small meanwhile,
    // for the software rasteriser's sake).
    sheet->SetLocalScale(glm::vec3(0.005f));
    driver.Seconds(0.5);
    for (Cell& cell : cells)
        cell.overhang = Overhang(cell.view->GetNode(), cell.width, cell.height, sheet->LossyScale().x);
    // Only the editor's tools (tile switches, the eraser, blanks) have no view on the board.
    for (const auto& item : viewless)
        EXPECT_TRUE(item.find("Modifier") != std::string::npos) << item << " has no view";

    // Rows left to right, top to bottom; shrink the sheet until it fits the screen. A cell is as
    // wide as its art or the longest word of its caption, which wraps at its words.
    const auto& fonts = driver.GetApp().Service<host::text::Fonts>().Default();
    host::text::TextStyle captionStyle;
    captionStyle.vertical = host::text::VerticalAlign::Top;
    float scale = 1;
    const float margin = 12;
    for (;; scale -= 0.02f) {
        const float width = (kScreenWidth - 2 * margin) / scale;
        captionStyle.size = kCaptionPixels / scale;
        float x = 0, y = 0, rowHeight = 0;
        for (Cell& cell : cells) {
            const glm::vec4& o = cell.overhang;
            const float artWidth = cell.width * kTile + o.x + o.z, art = cell.height * kTile + o.y + o.w;
            float longestWord = 0;
            for (std::size_t at = 0; at < cell.name.size();) {
                const std::size_t end = std::min(cell.name.find(' ', at), cell.name.size());
                longestWord = std::max(
                    longestWord,
                    host::text::PreferredSize(fonts, cell.name.substr(at, end - at), captionStyle).x);
                at = end + 1;
            }
            const float inner = std::max(artWidth, longestWord + 2 / scale);
            const float w = inner + kGap;
            const float caption =
                host::text::LayoutText(fonts, cell.name, captionStyle, {inner, 1000}).size.y + 2 / scale;
            const float h = art + caption + kGap;
            if (x > 0 && x + w > width) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            // View units with y up; the bottom-left tile's centre, the art centred over the caption.
            const float left = x + (inner - artWidth) * 0.5f;
            cell.anchor = {left + o.x + kTile * 0.5f, -(y + o.w + cell.height * kTile - kTile * 0.5f)};
            cell.captionSize = {inner, caption};
            cell.captionAt = {x + inner * 0.5f, -(y + art + caption * 0.5f)};
            x += w;
            rowHeight = std::max(rowHeight, h);
        }
        if ((y + rowHeight) * scale <= kScreenHeight - 2 * margin || scale < 0.3f) break;
    }
    const glm::vec2 origin{-kScreenWidth * 0.5f / scale + margin / scale,
                           kScreenHeight * 0.5f / scale - margin / scale};
    sheet->SetLocalScale(glm::vec3(0.01f * scale));
    for (Cell& cell : cells) {
        cell.anchor += origin;
        cell.captionAt += origin;
        cell.view->GetNode().SetLocalPosition({cell.anchor.x, cell.anchor.y, 0});
        auto caption = host::Node::Create("Caption", sheet.Get());
        caption->EnsureRect().sizeDelta = cell.captionSize;
        caption->SetLocalPosition({cell.captionAt.x, cell.captionAt.y, 0});
        auto& label = caption->AddComponent<host::text::Label>();
        label.SetText(cell.name);
        label.Style() = captionStyle;
    }
    host::render::Image image;
    ASSERT_TRUE(view_test::CaptureSheet(driver, "board_sheet.png", image));

    // 1 view unit is one pixel at scale 1; the screen's centre is the origin.
    const auto background = image.At(2, 2);
    for (const Cell& cell : cells) {
        const glm::vec2 centre = cell.anchor + glm::vec2(cell.width - 1, cell.height - 1) * (kTile * 0.5f);
        const int cx = kScreenWidth / 2 + static_cast<int>(centre.x * scale);
        const int cy = kScreenHeight / 2 - static_cast<int>(centre.y * scale);
        const int reach = static_cast<int>(kTile * 0.48f * scale);
        const view_test::Samples samples = view_test::SampleAround(image, cx, cy, reach, 2, background);
        EXPECT_GT(samples.differing, samples.total / 20) << cell.name << " draws nothing";
        // Its caption is white letters: some light pixels, covering well under half of the
        // rectangle they span (glyphs drawn from another texture fill their whole quads).
        const int left =
            kScreenWidth / 2 + static_cast<int>((cell.captionAt.x - cell.captionSize.x * 0.5f) * scale);
        const int top =
            kScreenHeight / 2 - static_cast<int>((cell.captionAt.y + cell.captionSize.y * 0.5f) * scale);
        int light = 0;
        glm::ivec2 low{kScreenWidth, kScreenHeight}, high{0, 0};
        for (int y = top; y < top + static_cast<int>(cell.captionSize.y * scale); ++y)
            for (int x = left; x < left + static_cast<int>(cell.captionSize.x * scale); ++x)
                if (const auto p = image.At(x, y); p.r > 200 && p.g > 200 && p.b > 200) {
                    ++light;
                    low = glm::min(low, glm::ivec2(x, y));
                    high = glm::max(high, glm::ivec2(x + 1, y + 1));
                }
        ASSERT_GT(light, 10) << cell.name << " has no caption";
        EXPECT_LT(light * 2, (high.x - low.x) * (high.y - low.y)) << cell.name << "'s caption is not letters";
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

}  // namespace
