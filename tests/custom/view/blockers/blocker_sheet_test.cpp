// Draws every blocker and special-piece kind on a real screen, in play and as its goal icon, and
// checks that each cell shows something. With GF_SCREENSHOT_DIR set the sheet is kept there as
// blocker_sheet.png, to look at.

#include <gtest/gtest.h>

#include "custom/view/blockers/blocker_view_setup.h"
#include "custom/view/support/view_sheet.h"
#include "kestrova/model/entity.h"

namespace custom_view_test {
host::Ref<kestrova::Entity> BlockerSample(const std::string& entityClass);
}

namespace {

using kestrova::DrawMode;

TEST(BlockerSheet, EveryKindDrawsInPlayAndAsItsGoal) {
    view_test::ViewSheet sheet;
    if (!sheet.Open()) GTEST_SKIP() << sheet.Error();

    std::vector<view_test::ViewSheet::Cell> cells;
    for (const auto& row : custom::view::BlockerViewPrefabs()) {
        host::Ref<kestrova::Entity> entity = custom_view_test::BlockerSample(row.entityClass);
        ASSERT_TRUE(entity) << row.entityClass;
        cells.push_back({entity, row.entityClass, DrawMode::GAME});
        cells.push_back({entity, row.entityClass, DrawMode::MISSION_FOR_PLACEMENT});
    }
    sheet.DrawAndCheck(cells, {.columns = 8, .cell = 84, .top = 500}, "blocker_sheet.png");
}

}  // namespace
