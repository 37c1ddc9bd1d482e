// The recycling list driven by the pointer: which groups hold cells, how cells group into rows
// and columns, focusing, and the set-up checks.
#include "ui/list/table_view.h"

#include <gtest/gtest.h>

#include "host/render/graphics.h"
#include "list_scene.h"
#include "support/log_capture.h"

namespace {

using host::Node;
using ui::ItemAlign;
using ui::TableView;

class TableViewTest : public test::ListScene {
  protected:
    // A list of `size` in the middle of the screen, its content anchored as `align` needs.
    TableView& List(glm::vec2 size, bool vertical = true, ItemAlign align = ItemAlign::LeftOrTop) {
        Node& node = Image("List", *canvas, size);
        node.AddComponent<host::render::RectMask>();
        auto& table = node.AddComponent<TableView>();
        table.vertical = vertical;
        table.horizontal = !vertical;
        table.itemAlign = align;
        Node& content = Ui("Content", node, {0, 0});
        const bool leading = align == ItemAlign::LeftOrTop;
        const glm::vec2 anchor =
            vertical ? glm::vec2(0.5f, leading ? 1 : 0) : glm::vec2(leading ? 0 : 1, 0.5f);
        content.rect->anchorMin = content.rect->anchorMax = content.rect->pivot = anchor;
        table.content = &content;
        return table;
    }
    static int LiveCells(const TableView& table) {
        int live = 0;
        for (const auto& group : table.Groups())
            live += group.items ? static_cast<int>(group.items->size()) : 0;
        return live;
    }
    static std::vector<int> ShownGroups(const TableView& table) {
        std::vector<int> shown;
        for (std::size_t i = 0; i < table.Groups().size(); ++i) {
            if (table.Groups()[i].isShown) shown.push_back(static_cast<int>(i));
        }
        return shown;
    }
};

TEST_F(TableViewTest, AThousandRowsHoldOnlyTheVisibleCellsWhileDraggedAndCentreARow) {
    TableView& table = List({600, 800});
    table.spacing = {0, 10};
    test::RowSource rows(table, 1000, {600, 100});
    table.RefreshAll();
    // Rows stand 110 apart: rows 0 to 7 reach into the 800 units of the view.
    EXPECT_EQ(table.content->rect->sizeDelta, glm::vec2(600, 1000 * 100 + 999 * 10));
    EXPECT_EQ(ShownGroups(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rows.live, 8);
    ASSERT_NE(table.GetListItem(7), nullptr);
    EXPECT_EQ(table.GetListItem(8), nullptr);

    // A fling upward scrolls on by inertia; cells leave at the top and are reused at the bottom.
    for (int i = 0; i < 4; ++i) {
        Drag({360, 1000}, {360, 300}, 6);
        Frames(20);
    }
    Frames(300);
    const float scrolled = table.content->rect->anchoredPosition.y;
    EXPECT_GT(scrolled, 3000);
    EXPECT_EQ(table.GetListItem(0), nullptr);
    EXPECT_LE(rows.live, 9);
    EXPECT_EQ(rows.live, LiveCells(table));
    EXPECT_LE(rows.made, 10);
    for (int index = 0; index < 1000; ++index) {
        if (Node* cell = table.GetListItem(index)) {
            // Every live row touches the view (pushed out by one spacing).
            const float y = CentreIn(*cell, table.GetNode()).y;
            EXPECT_LT(std::abs(y), 400 + 50 + 10) << index;
        }
    }

    table.FocusItem(500, 0.5f, 0);
    Node* centred = table.GetListItem(500);
    ASSERT_NE(centred, nullptr);
    EXPECT_NEAR(CentreIn(*centred, table.GetNode()).y, 0, 0.01f);
    EXPECT_EQ(centred->name, "Row 500");
    EXPECT_LE(rows.live, 9);
}

TEST_F(TableViewTest, CellsGroupIntoRowsOrColumnsAsLongAsTheyFit) {
    struct Case {
        bool vertical;
        ItemAlign align;
        std::vector<glm::vec2> cells;
        std::vector<std::pair<int, int>> groups;
        std::vector<glm::vec2> corners;
        glm::vec2 contentSize;
    };
    const glm::vec2 c{100, 100};
    const std::vector<Case> cases = {
        // 100 + 10 + 100 + 10 + 100 is exactly 320: the third joins, a fourth does not.
        {true, ItemAlign::LeftOrTop, {c, c, c, c, c}, {{0, 2}, {3, 4}}, {{0, 0}, {0, -120}}, {320, 220}},
        // A cell wider than the view stands alone.
        {true, ItemAlign::LeftOrTop, {{400, 50}, c, c}, {{0, 0}, {1, 2}}, {{0, 0}, {0, -70}}, {400, 170}},
        {true, ItemAlign::RightOrBottom, {c, c, c, c}, {{0, 2}, {3, 3}}, {{0, 0}, {0, 120}}, {320, 220}},
        {false, ItemAlign::LeftOrTop, {c, c, c, {50, 100}}, {{0, 2}, {3, 3}}, {{0, 0}, {110, 0}}, {160, 320}},
        {false, ItemAlign::RightOrBottom, {c, c, c, c}, {{0, 2}, {3, 3}}, {{0, 0}, {-110, 0}}, {210, 320}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& one = cases[k];
        TableView& table = List({320, 320}, one.vertical, one.align);
        table.spacing = one.vertical ? glm::vec2(10, 20) : glm::vec2(10, 10);
        test::RowSource rows(table, 0, {0, 0});
        table.onGetTotalCellItemCount = [&] { return static_cast<int>(one.cells.size()); };
        table.onGetCellItemSize = [&](int index) { return one.cells[static_cast<std::size_t>(index)]; };
        table.RefreshAll();
        ASSERT_EQ(table.Groups().size(), one.groups.size()) << k;
        for (std::size_t g = 0; g < one.groups.size(); ++g) {
            EXPECT_EQ(table.Groups()[g].startIdx, one.groups[g].first) << k;
            EXPECT_EQ(table.Groups()[g].endIdx, one.groups[g].second) << k;
            EXPECT_EQ(table.Groups()[g].rect.min, one.corners[g]) << k;
        }
        EXPECT_EQ(table.content->rect->sizeDelta, one.contentSize) << k;
        table.GetNode().Destroy();
    }
}

TEST_F(TableViewTest, ARefreshThatKeepsThePositionFillsExactlyTheGroupsInView) {
    TableView& table = List({600, 800});
    table.spacing = {0, 10};
    test::RowSource rows(table, 100, {600, 100});
    table.RefreshAll();
    table.content->rect->anchoredPosition.y = 1000;
    rows.count = 90;
    table.RefreshAll(false);
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 1000);
    // The span runs from -1000 to -1800: row 9 reaches in at its bottom edge, row 16 at its top.
    EXPECT_EQ(ShownGroups(table), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(rows.live, 8);

    // Past the end, a group index falls back to the last group.
    EXPECT_EQ(table.GetGroupRect(5000), table.Groups().back().rect);
    EXPECT_EQ(table.GetListItem(5000), nullptr);
    table.ClearAllCells();
    EXPECT_EQ(rows.live, 0);
    EXPECT_TRUE(table.Groups().empty());

    rows.count = 0;
    table.RefreshAll();
    EXPECT_EQ(table.content->rect->sizeDelta, glm::vec2(0, 0));
    EXPECT_EQ(table.GetGroupRect(0), host::Rect{});
    table.FocusItem(3, 0.5f, 0);
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 1000);  // nothing to focus
}

TEST_F(TableViewTest, ARowTallerThanTheViewSeenFromItsMiddleIsTheOnlyOneInView) {
    TableView& table = List({600, 800});
    test::RowSource rows(table, 1000, {600, 100});
    table.onGetCellItemSize = [](int index) { return glm::vec2(600, index == 0 ? 3000 : 100); };
    table.RefreshAll();
    table.content->rect->anchoredPosition.y = 1000;  // both edges of row 0 lie beyond the view
    table.RefreshAll(false);
    EXPECT_EQ(ShownGroups(table), std::vector<int>{0});
    EXPECT_EQ(rows.live, 1);
    table.content->rect->anchoredPosition.y = -5000;  // pulled far past the top: nothing in view
    table.RefreshAll(false);
    EXPECT_EQ(rows.live, 0);
}

TEST_F(TableViewTest, FocusStopsAtTheEndsOfTheContent) {
    TableView& table = List({600, 800});
    table.spacing = {0, 10};
    test::RowSource rows(table, 30, {600, 100});
    table.RefreshAll(true, 29, 1);
    // Row 29 at the bottom edge: content height minus view height.
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 30 * 110 - 10 - 800);
    ASSERT_NE(table.GetListItem(29), nullptr);
    EXPECT_NEAR(CentreIn(*table.GetListItem(29), table.GetNode()).y, -350, 0.01f);
    table.FocusItem(0, 0.5f, 0);  // would centre row 0 below the top
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 0);

    rows.count = 5;  // shorter than the view
    table.RefreshAll(true, 4, 1);
    EXPECT_EQ(table.content->rect->anchoredPosition, glm::vec2(0, 0));
    EXPECT_EQ(rows.live, 5);
}

TEST_F(TableViewTest, ATimedFocusEasesThereAndALaterFocusTakesOver) {
    TableView& table = List({600, 800});
    test::RowSource rows(table, 1000, {600, 100});
    table.RefreshAll();
    table.FocusItem(100, 0, 0.5f);
    Frames(15);
    const float halfway = table.content->rect->anchoredPosition.y;
    EXPECT_GT(halfway, 3000);
    EXPECT_LT(halfway, 7000);  // eased: about half way at half the time
    Frames(30);
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 10000);
    ASSERT_NE(table.GetListItem(100), nullptr);

    // A jump while a timed move runs wins; the move does not pull the list back to its goal.
    table.FocusItem(900, 0, 0.5f);
    Frames(5);
    table.FocusItem(200, 0, 0);
    Frames(60);
    EXPECT_EQ(table.content->rect->anchoredPosition.y, 20000);
    EXPECT_NE(table.GetListItem(200), nullptr);
    EXPECT_EQ(table.GetListItem(900), nullptr);
}

TEST_F(TableViewTest, SetUpRefusesAWrongDirectionOrAnchoringEachTime) {
    struct Case {
        bool horizontal, vertical;
        ItemAlign align;
        glm::vec2 anchor;
        const char* message;
    };
    const Case cases[] = {
        {true, true, ItemAlign::LeftOrTop, {0.5f, 1}, "Table view must have only one scroll direction!"},
        {false, false, ItemAlign::LeftOrTop, {0.5f, 1}, "Table view must have only one scroll direction!"},
        {false,
         true,
         ItemAlign::LeftOrTop,
         {0.5f, 0.5f},
         "Vertical-Top must content set center-top anchored!"},
        {false,
         true,
         ItemAlign::RightOrBottom,
         {0.5f, 1},
         "Vertical-Bottom must content set center-bottom anchored!"},
        {true,
         false,
         ItemAlign::LeftOrTop,
         {1, 0.5f},
         "Horizontal-Left must content set left-center anchored!"},
        {true,
         false,
         ItemAlign::RightOrBottom,
         {0, 0.5f},
         "Horizontal-Right must content set right-center anchored!"},
    };
    for (const Case& one : cases) {
        TableView& table = List({300, 300});
        table.horizontal = one.horizontal;
        table.vertical = one.vertical;
        table.itemAlign = one.align;
        auto& rect = *table.content->rect;
        rect.anchorMin = rect.anchorMax = rect.pivot = one.anchor;
        test::RowSource rows(table, 3, {100, 100});
        test::LogCapture log;
        table.RefreshAll();
        table.FocusItem(0, 0, 0);
        EXPECT_FALSE(table.IsInitialized()) << one.message;
        ASSERT_EQ(log.Errors().size(), 2u) << one.message;  // once per call
        EXPECT_EQ(log.Errors()[0].message, one.message);
        EXPECT_EQ(rows.live, 0);
        table.GetNode().Destroy();
    }
}

TEST_F(TableViewTest, TheViewportMarginsShiftTheSpanInView) {
    TableView& table = List({600, 800});
    Node& viewport = Ui("Viewport", table.GetNode(), {600, 600}, {0, -50});  // 150 below the top
    table.viewport = &viewport;
    table.content->SetParent(&viewport, false);
    test::RowSource rows(table, 50, {600, 100});
    table.RefreshAll();
    EXPECT_EQ(table.ViewportMargin(), glm::vec4(0, 0, 150, 50));
    // The span starts 150 above the content's top, so the list holds 650 units of rows below it.
    EXPECT_EQ(ShownGroups(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
