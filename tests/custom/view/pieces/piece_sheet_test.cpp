// Draws every kind of the special, goal, jelly, lamp and creator views from the game's catalogue
// on a real screen, in play and as its goal icon, and checks that each cell shows something. With
// GF_SCREENSHOT_DIR set the sheet is kept there as piece_sheet.png, to look at.

#include <gtest/gtest.h>

#include <set>

#include "custom/rules/config/game_initializer.h"
#include "custom/view/pieces/piece_view_setup.h"
#include "custom/view/support/view_sheet.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/entity.h"
#include "kestrova_view/board/game_view.h"

namespace {

using kestrova::DrawMode;

TEST(PieceSheet, EveryKindDrawsInPlayAndAsItsGoal) {
    view_test::ViewSheet sheet;
    if (!sheet.Open()) GTEST_SKIP() << sheet.Error();

    custom::CustomGameInitializer initializer;
    std::set<std::string> mine;
    for (const auto& row : custom::view::PieceViewPrefabs())
        mine.insert(row.entityClass);
    std::vector<view_test::ViewSheet::Cell> cells;
    for (const auto& [index, prototype] : initializer.EntityTemplates()) {
        const std::string item = kestrova::view::ViewFactory::ItemName(*prototype);
        if (!mine.contains(item)) continue;
        host::Ref<kestrova::Entity> entity = prototype->Clone();
        if (item == "ClimberChanger")
            entity = host::MakeRef<kestrova::ClimberChanger>(kestrova::Direction::LEFT);
        // The creator over a column shows only in the editor.
        cells.push_back({entity, item, item == "DefaultCreator" ? DrawMode::EDITOR : DrawMode::GAME});
        cells.push_back({entity, item, DrawMode::MISSION_FOR_PLACEMENT});
    }
    sheet.DrawAndCheck(cells, {.columns = 6, .cell = 110, .top = 560}, "piece_sheet.png");
}

}  // namespace
