// Pagers driven by real drags: the snapping carousel with its icons, the paged level grid built
// on it, and the paged scroll with its dots and a list nested on a page.
#include <gtest/gtest.h>

#include "host/controls/scroll_view.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "list_scene.h"
#include "support/log_capture.h"
#include "ui/components.h"
#include "ui/list/level_grid.h"
#include "ui/list/scroll_page.h"
#include "ui/list/scroll_snap.h"

namespace {

using host::Node;
using host::render::PlatformEvent;
using ui::HorizontalScrollRectSnap;
using ui::ScrollPage;

class PagersTest : public test::ListScene {
  protected:
    const host::render::Sprite* Sprite(const char* name) {
        auto& sprites = app.Service<host::render::SpriteLibrary>();
        if (sprites.AtlasCount() == 0) sprites.LoadContent();
        const host::render::Sprite* sprite = sprites.Find(name);
        EXPECT_NE(sprite, nullptr) << name;
        return sprite;
    }
    // A carousel 400 wide in the middle of the screen with `count` items 200 wide.
    HorizontalScrollRectSnap& Carousel(int count) {
        Node& node = Image("Carousel", *canvas, {400, 300});
        node.AddComponent<host::render::RectMask>();
        auto& snap = node.AddComponent<HorizontalScrollRectSnap>();
        Node& content = Ui("Content", node, {0, 300});
        for (int i = 0; i < count; ++i)
            Image(("Item" + std::to_string(i)).c_str(), content, {200, 200});
        snap.content = &content;
        Frames(1);  // it sets itself up at the end of its first frame
        changes = snap.onChangeItem.Connect([this](int index, Node&) { changed.push_back(index); });
        return snap;
    }
    static float X(const HorizontalScrollRectSnap& snap) { return snap.content->rect->anchoredPosition.x; }

    std::vector<int> changed;
    host::Subscription changes;
};

TEST_F(PagersTest, ACarouselMovesOneItemForAQuickSwipeAndSettlesOnTheNearestAfterASlowDrag) {
    HorizontalScrollRectSnap& snap = Carousel(5);
    // The first and last items can stand in the middle: margins of (400 - 200) / 2.
    EXPECT_EQ(snap.Items().size(), 5u);
    EXPECT_EQ(snap.content->rect->sizeDelta.x, 100 + 5 * 200 + 100);

    Drag({400, 640}, {250, 640}, 6);          // 150 pixels in a tenth of a second
    EXPECT_EQ(changed, std::vector<int>{1});  // the change is told as the glide starts
    Frames(60);
    EXPECT_EQ(X(snap), -200);
    EXPECT_EQ(snap.TargetItem(), nullptr);

    Drag({400, 640}, {250, 640}, 18);  // the same distance slowly: the nearest item is the next
    Frames(60);
    EXPECT_EQ(X(snap), -400);
    Drag({400, 640}, {340, 640}, 18);  // not far enough: back onto the same item, and no change
    Frames(60);
    EXPECT_EQ(X(snap), -400);
    EXPECT_EQ(changed, (std::vector<int>{1, 2}));

    // At either end a swipe glides back onto the end item.
    snap.Move(4, true);
    Drag({400, 640}, {250, 640}, 6);
    Frames(60);
    EXPECT_EQ(X(snap), -800);
    snap.Move(0, true);
    snap.Prev(true);
    EXPECT_EQ(X(snap), 0);
    // Pulled past the start, it comes back to the start.
    Drag({300, 640}, {450, 640}, 18);
    EXPECT_GT(X(snap), 100);
    Frames(60);
    EXPECT_EQ(X(snap), 0);
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 4, 0}));
    snap.Move(0, false);  // the current item again: no change
    snap.Move(9, false);  // outside the list: nothing
    EXPECT_EQ(changed.size(), 4u);
}

TEST_F(PagersTest, ACarouselGlideHalvesTheWayEachFrameThenStandsExactlyOnTheItem) {
    HorizontalScrollRectSnap& snap = Carousel(3);
    snap.Move(2, false);
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        xs.push_back(X(snap));
    }
    EXPECT_EQ(xs[0], -200);
    EXPECT_EQ(xs[1], -300);
    EXPECT_EQ(xs[2], -350);
    EXPECT_EQ(xs.back(), -400);
    EXPECT_EQ(snap.TargetItem(), nullptr);
    EXPECT_EQ(snap.LastIndex(), 2);

    // Pulled past the start by the finger and sent on to another item, it comes back to the
    // start and goes on to the item without lingering at the edge.
    snap.Move(0, true);
    Drag({200, 640}, {500, 640}, 15);
    ASSERT_GT(X(snap), 1);
    snap.Move(1, false);
    Frames(40);
    EXPECT_EQ(X(snap), -200);
    EXPECT_EQ(snap.LastIndex(), 1);
}

TEST_F(PagersTest, CarouselIconsStandInACentredRowAndMarkTheCurrentItem) {
    HorizontalScrollRectSnap& snap = Carousel(5);
    snap.activeIcon = Sprite("dot_on");
    snap.deactiveIcon = Sprite("dot_off");
    snap.SetIndicatorInterval(10);
    snap.SetItemIndicatorAlign(ui::ItemIndicatorAlign::Bottom);
    ASSERT_EQ(snap.Icons().size(), 5u);
    const float w = snap.deactiveIcon->size.x;
    for (int k = 0; k < 5; ++k) {
        const Node& icon = snap.Icons()[static_cast<std::size_t>(k)]->GetNode();
        EXPECT_EQ(icon.rect->anchoredPosition.x, static_cast<float>(k - 2) * (w + 10)) << k;
    }
    EXPECT_EQ(snap.Icons()[0]->sprite, snap.activeIcon);
    Drag({400, 640}, {300, 640}, 6);  // a quick swipe on to the next item
    EXPECT_EQ(snap.Icons()[0]->sprite, snap.deactiveIcon);
    EXPECT_EQ(snap.Icons()[1]->sprite, snap.activeIcon);
    // The icons are reused when the row is rebuilt.
    snap.SetIndicatorInterval(20);
    EXPECT_EQ(snap.Icons().size(), 5u);
    EXPECT_EQ(snap.Icons()[4]->GetNode().rect->anchoredPosition.x, 2 * (w + 20));
    snap.SetItemIndicatorAlign(ui::ItemIndicatorAlign::Disable);
    EXPECT_FALSE(snap.IndicatorParent().IsActiveSelf());
}

struct LevelRecorder : host::Component, ui::IScrollRectLevel {
    std::vector<std::string> pages;
    std::vector<std::pair<int, int>> levels;
    void OnUpdatePage(int pageIndex, Node& page) override {
        pages.push_back(page.name + "#" + std::to_string(pageIndex));
    }
    void OnUpdateLevel(int pageIndex, int levelIndex, Node& level) override {
        EXPECT_EQ(level.name, "Level");
        levels.emplace_back(pageIndex, levelIndex);
    }
};

TEST_F(PagersTest, ALevelGridBuildsPagesOfRowsOfCellsAndReusesThemHidden) {
    Node& node = Image("Grid", *canvas, {600, 500});
    auto& snap = node.AddComponent<HorizontalScrollRectSnap>();
    snap.content = &Ui("Content", node, {0, 500});
    auto& grid = node.AddComponent<ui::ScrollRectLevel>();
    grid.levelTemplate = "ui/level_cell";
    auto& recorder = Ui("Listener", *canvas, {1, 1}).AddComponent<LevelRecorder>();
    grid.eventListener = &recorder.GetNode();

    grid.Rebuild(2, 4, 3);
    ASSERT_EQ(grid.Pages().size(), 2u);
    EXPECT_EQ(grid.Pages()[1]->name, "Page 1");
    EXPECT_EQ(grid.Pages()[0]->rect->sizeDelta, glm::vec2(600, 500));
    const Node& page = *grid.Pages()[0];
    ASSERT_EQ(page.ChildCount(), 3u);
    EXPECT_EQ(page.Child(2)->name, "Row 2");
    ASSERT_EQ(page.Child(2)->ChildCount(), 4u);
    EXPECT_EQ(page.Child(2)->Child(3)->name, "Col 3");
    EXPECT_EQ(page.Child(2)->Child(3)->Child(0)->name, "Level");
    EXPECT_EQ(recorder.pages, (std::vector<std::string>{"Page 0#0", "Page 1#1"}));
    ASSERT_EQ(recorder.levels.size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(recorder.levels[static_cast<std::size_t>(i)], std::make_pair(i / 12, i % 12));
    EXPECT_EQ(snap.Items().size(), 2u);  // the carousel pages through them

    recorder.pages.clear();
    recorder.levels.clear();
    const Node* first = grid.Pages()[0].Get();
    grid.Rebuild(1, 2, 2);
    ASSERT_EQ(grid.Pages().size(), 1u);
    EXPECT_EQ(grid.Pages()[0].Get(), first);
    EXPECT_EQ(grid.PagePool().size(), 2u);
    EXPECT_FALSE(grid.PagePool()[1]->IsActiveSelf());
    EXPECT_FALSE(first->Child(2)->IsActiveSelf());
    EXPECT_TRUE(first->Child(1)->Child(1)->IsActiveSelf());
    EXPECT_FALSE(first->Child(1)->Child(2)->IsActiveSelf());
    // Hidden rows and cells are still reported, with indexes counted by the new width.
    std::vector<int> indexes;
    for (const auto& [pageIndex, level] : recorder.levels)
        indexes.push_back(level);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7}));
    EXPECT_EQ(snap.Items().size(), 1u);

    grid.SetPageCount(-5);
    EXPECT_EQ(grid.PageCount(), 0);
    grid.Rebuild();
    EXPECT_TRUE(grid.Pages().empty());
    EXPECT_FALSE(grid.PagePool()[0]->IsActiveSelf());
}

class ScrollPageTest : public PagersTest {
  protected:
    // A pager 600 by 400 in the middle of the screen with `count` pages of its size.
    ScrollPage& Pager(int count, int gap = 0, bool dots = false) {
        Node& node = Image("Pager", *canvas, {600, 400});
        node.AddComponent<host::render::RectMask>();
        auto& pager = node.AddComponent<ScrollPage>();
        pager.content = &Ui("Content", node, {600, 400});
        for (int i = 0; i < count; ++i)
            Image(("Page" + std::to_string(i)).c_str(), *pager.content, {600, 400});
        pager.pageGap = gap;
        pager.useIndicator = dots;
        pager.indicatorSelected = Sprite("dot_on");
        pager.indicatorUnselected = Sprite("dot_off");
        Frames(1);
        events = pager.onAppearPage.Connect([this](int index, Node&) { seen.push_back(index); });
        gone = pager.onDisappearPage.Connect([this](int index, Node&) { seen.push_back(-1 - index); });
        return pager;
    }
    static float X(const ScrollPage& pager) { return pager.content->LocalPosition().x; }
    // Which dots show their mark, as the player sees them.
    static std::vector<bool> Dots(const ScrollPage& pager) {
        std::vector<bool> on;
        for (const auto& dot : pager.Indicators()) {
            EXPECT_EQ(dot->checkmark->IsActiveInHierarchy(), dot->IsOn());
            on.push_back(dot->checkmark->IsActiveInHierarchy());
        }
        return on;
    }

    std::vector<int> seen;  // pages that came into view; -1 - index for those that left
    host::Subscription events, gone;
};

TEST_F(ScrollPageTest, PagesStandSideBySideAndTheContentJumpsToAPageAdded) {
    ScrollPage& pager = Pager(3, 20);
    const auto& pages = pager.Pages();
    EXPECT_EQ(pages[0]->rect->anchoredPosition.x, 300);
    EXPECT_EQ(pages[1]->rect->anchoredPosition.x, 900 + 20);
    EXPECT_EQ(pages[2]->rect->anchoredPosition.x, 1500 + 40);
    EXPECT_EQ(pager.content->rect->sizeDelta, glm::vec2(1800 + 40, 400));
    EXPECT_EQ(pager.CurrentIndex(), 0);
    EXPECT_EQ(X(pager), -300);  // page 0's centre on the view's centre
    pager.MoveNext();
    EXPECT_EQ(pager.CurrentIndex(), 1);
    pager.MoveNext();
    pager.MoveNext();  // at the end: nothing
    EXPECT_EQ(pager.CurrentIndex(), 2);
    pager.MovePrev();
    EXPECT_EQ(X(pager), -920);

    ScrollPage& empty = Pager(0);
    int moves = 0;
    auto moved = empty.onMoveTo.Connect([&](int) { ++moves; });
    EXPECT_EQ(empty.CurrentIndex(), -1);
    Node& page = Image("Added", *canvas, {600, 400});
    empty.AddPage(page);
    EXPECT_EQ(empty.CurrentIndex(), 0);
    EXPECT_EQ(X(empty), -300);
    empty.MoveTo(0);  // already there
    EXPECT_EQ(moves, 0);

    test::LogCapture log;
    EXPECT_EQ(empty.RemovePage(3), nullptr);
    EXPECT_TRUE(log.Contains("UScrollPage.RemovePage : Out of index"));
}

TEST_F(ScrollPageTest, DragsSettleOnTheNearestPageOrSwipeOnAndTheDotsFollow) {
    ScrollPage& pager = Pager(5, 0, true);
    int ends = 0;
    auto ended = pager.onEndDrag.Connect([&] { ++ends; });
    ASSERT_EQ(pager.Indicators().size(), 5u);
    EXPECT_EQ(Dots(pager), (std::vector<bool>{true, false, false, false, false}));
    const float w = pager.indicatorSelected->size.x;
    EXPECT_EQ(pager.Indicators()[0]->GetNode().rect->anchoredPosition.x, -2 * w);  // centred

    Drag({500, 640}, {460, 640}, 20);  // slow and short: back to the page
    Frames(60);
    EXPECT_EQ(X(pager), -300);
    seen.clear();
    Drag({500, 640}, {420, 640}, 6);  // quick: on to the next page
    Frames(90);
    EXPECT_EQ(X(pager), -900);
    EXPECT_EQ(Dots(pager), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(seen, (std::vector<int>{1, -1}));  // page 1 came into view, page 0 left it
    Drag({600, 640}, {150, 640}, 40);            // slow and long: settles on the page nearest
    Frames(90);
    EXPECT_EQ(X(pager), -1500);
    EXPECT_EQ(ends, 3);

    pager.SetCurrentIndex(4);
    Drag({500, 640}, {420, 640}, 6);  // a quick swipe past the last page stays on it
    Frames(90);
    EXPECT_EQ(X(pager), -2700);
    EXPECT_EQ(pager.CurrentIndex(), 4);

    host::Node* removed = pager.RemovePage(0);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(pager.Indicators().size(), 4u);
    EXPECT_EQ(Dots(pager), (std::vector<bool>{false, false, false, true}));
}

// The shipped pager holds no banners of its own: a screen's banners are the only pages, and
// the dots follow them.
TEST_F(ScrollPageTest, TheShippedBannerPagerShowsOnlyTheBannersItIsGiven) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(library.GetRegistry());
    host::Ref<Node> banners = library.Instantiate("ui/banner_pager", canvas.Get());
    ASSERT_TRUE(banners);
    Frames(1);
    auto* pager = banners->Find("Pager")->GetComponent<ScrollPage>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->PageCount(), 0);
    for (int i = 0; i < 2; ++i)
        pager->AddPage(Image(("Banner" + std::to_string(i)).c_str(), *canvas, {620, 360}));
    EXPECT_EQ(pager->PageCount(), 2);
    EXPECT_EQ(Dots(*pager), (std::vector<bool>{true, false}));
    Drag({500, 670}, {420, 670}, 6);
    Frames(90);
    EXPECT_EQ(pager->CurrentIndex(), 1);
    EXPECT_EQ(Dots(*pager), (std::vector<bool>{false, true}));
}

TEST_F(ScrollPageTest, AListOnAPageHandsSidewaysDragsToThePager) {
    ScrollPage& pager = Pager(2);
    Node& list = Image("List", *pager.Pages()[0], {500, 300});
    auto& second = list.AddComponent<ui::SecondScrollRect>();
    auto& view = list.AddComponent<host::controls::ScrollView>();
    Node& content = Image("Rows", list, {500, 2000});
    content.rect->anchorMin = content.rect->anchorMax = content.rect->pivot = {0.5f, 1};
    view.content = &content;
    second.otherScrollRect = &pager;
    Frames(1);

    Drag({450, 640}, {250, 650}, 12);
    Frames(90);
    EXPECT_EQ(pager.CurrentIndex(), 1);
    EXPECT_EQ(content.rect->anchoredPosition.y, 0);
    EXPECT_TRUE(view.IsEnabled());

    pager.SetCurrentIndex(0);
    Drag({360, 700}, {365, 550}, 10);
    Frames(2);
    EXPECT_GT(content.rect->anchoredPosition.y, 100);
    EXPECT_EQ(X(pager), -300);
    EXPECT_FALSE(second.ScrollOther());
}

}  // namespace
