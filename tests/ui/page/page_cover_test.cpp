// What covers a page: a popup from the moment it is shown until it has closed, and a held
// cover (an ad's) until it goes; a word's time up counts only while nothing covers the page.

#include "ui/page/page_cover.h"

#include <memory>
#include <optional>

#include "host/core/scheduler.h"
#include "ui/popup/popup_fixture.h"

namespace {

using ui::PageCover;

class PageCoverTest : public test::PopupFixture {};

double Now() {
    return host::Scheduler::Current().Time().time;
}

// When the page was first uncovered, then when it had been seen for two seconds.
struct Watch {
    std::optional<double> uncoveredAt, seenAt;
};

host::Task<> WaitAndWatch(std::shared_ptr<Watch> watch) {
    co_await PageCover::WaitUncovered();
    watch->uncoveredAt = Now();
    co_await PageCover::SeenFor(2.0);
    watch->seenAt = Now();
}

TEST_F(PageCoverTest, APopupOrAHeldCoverCoversThePageUntilItHasGone) {
    EXPECT_FALSE(PageCover::IsCovered());
    Manager().Show("ProbeA");
    EXPECT_TRUE(PageCover::IsCovered()) << "on its way in";
    Settle();
    EXPECT_TRUE(PageCover::IsCovered());
    Manager().Close();
    Settle();
    EXPECT_FALSE(PageCover::IsCovered());

    // Two covers, one of them moved into another guard: the page is seen once both have gone.
    PageCover::Guard first = PageCover::Hold();
    PageCover::Guard second = PageCover::Hold();
    PageCover::Guard moved = std::move(second);
    second.Release();  // empty: changes nothing
    first.Release();
    first.Release();
    EXPECT_TRUE(PageCover::IsCovered());
    moved = PageCover::Guard();
    EXPECT_FALSE(PageCover::IsCovered());
}

TEST_F(PageCoverTest, AWaitForThePageHoldsWhileItIsCoveredAndCountsOnlyTheTimeSeen) {
    auto watch = std::make_shared<Watch>();
    std::optional<double>& uncoveredAt = watch->uncoveredAt;
    std::optional<double>& seenAt = watch->seenAt;
    auto cover = std::make_optional(PageCover::Hold());
    host::Task<> waiting = WaitAndWatch(watch);
    const double start = Now();
    driver.Seconds(1.0);
    EXPECT_FALSE(uncoveredAt) << "the page is still covered";
    cover.reset();
    driver.Seconds(0.5);
    ASSERT_TRUE(uncoveredAt);
    EXPECT_NEAR(*uncoveredAt, start + 1.0, 0.1);

    // Covered again halfway through by a popup that stands for 0.6 s (the probes close at once):
    // the two seconds seen end that much later.
    driver.Seconds(0.5);
    Manager().Show("ProbeA");
    Settle();
    Manager().Close();
    EXPECT_FALSE(seenAt);
    driver.Seconds(2.0);
    ASSERT_TRUE(seenAt);
    EXPECT_NEAR(*seenAt - *uncoveredAt, 2.0 + 0.6, 0.1);
    EXPECT_TRUE(waiting.IsDone());
}

}  // namespace
