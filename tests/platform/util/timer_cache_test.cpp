/*
 * Drives a timed cache of one int through staleness, failure and overlap without real waiting. The
 * fixture's fetch counts itself and parks a completion source in `pending`; a test starts a fetch
 * by reading or updating, then finishes it with `Answer`. Time moves when a test assigns `now`,
 * which the overridden clock reads. A listener records each announced value along with the cache's
 * own staleness verdict at that moment.
 */
#include "platform/util/timer_cache.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "host/core/completion.h"
#include "platform/support/platform_app.h"

namespace {

using Cache = platform::TimerCache<int>;

// A cache over a fetch that the test finishes by hand, on a clock the test moves.
class TimerCacheTest : public ::testing::Test {
  protected:
    TimerCacheTest() {
        cache = host::MakeRef<Cache>(host::TimeSpan::FromSeconds(30), [this] {
            ++fetches;
            pending.emplace();
            return pending->GetTask();
        });
        updates = cache->OnUpdateCache.Connect([this](const int& value) {
            seen.push_back(value);
            judgedStale.push_back(cache->IsNeedUpdate());
        });
    }
    // A fetch must be outstanding, since `pending` is dereferenced unchecked. The slot is emptied
    // before the result is set, so a fetch started by that completion would not have its new
    // source wiped.
    void Answer(std::optional<int> value) {
        auto source = *pending;
        pending.reset();
        source.TrySetResult(value);
        game.Frames(2);
    }

    // Order matters: members are destroyed in reverse, so `updates` disconnects before the vectors
    // its listener fills are gone, and `clock` goes before the `now` it reads.
    test::PlatformApp game;
    host::DateTime now{2027, 1, 4, 12, 0, 0, host::DateTimeKind::Utc};
    host::Clock::Override clock{{.utcTicks = [this] { return now.Ticks(); }}};
    host::Ref<Cache> cache;
    std::optional<host::CompletionSource<std::optional<int>>> pending;
    int fetches = 0;
    std::vector<int> seen;
    std::vector<bool> judgedStale;
    host::Subscription updates;
};

TEST_F(TimerCacheTest, ReadsInOneFrameShareOneFetchAndTheSpanIsStrict) {
    std::vector<host::Task<std::optional<int>>> reads;
    for (int i = 0; i < 50; ++i)
        reads.push_back(cache->GetDataAsync());
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(cache->IsReady());
    Answer(7);
    for (auto& read : reads) {
        ASSERT_TRUE(read.IsDone());
        EXPECT_EQ(read.Result(), 7);
    }
    // The listener hears the value before its time is taken: judged by the empty cache's rule.
    EXPECT_EQ(seen, std::vector<int>{7});
    EXPECT_EQ(judgedStale, std::vector<bool>{true});

    now = now.AddSeconds(30);  // exactly one span: still fresh
    auto fresh = cache->GetDataAsync();
    EXPECT_TRUE(fresh.IsDone());
    EXPECT_EQ(fetches, 1);
    // At 30.001 s the age exceeds the 30 s span, so this read starts the second fetch.
    now = now.AddMilliseconds(1);
    auto stale = cache->GetDataAsync();
    EXPECT_EQ(fetches, 2);
    Answer(8);
    EXPECT_EQ(stale.Result(), 8);

    // The 8 has just arrived and is fresh, so the reservation alone causes the third fetch. It is
    // already cleared before that fetch is answered.
    cache->ReserveUpdate();
    auto reserved = cache->GetDataAsync();
    EXPECT_EQ(fetches, 3);
    EXPECT_FALSE(cache->IsReservedUpdate());
    Answer(9);
    EXPECT_EQ(reserved.Result(), 9);
}

TEST_F(TimerCacheTest, AFailedOrThrowingFetchKeepsTheValueAndItsTime) {
    cache->ForceUpdate(5);
    const auto kept = cache->UpdatedTime();
    // 60 s is past the 30 s span, so the read fetches; the empty answer falls back to 5.
    now = now.AddMinutes(1);
    auto failed = cache->GetDataAsync();
    Answer(std::nullopt);
    EXPECT_EQ(failed.Result(), 5);
    EXPECT_EQ(cache->UpdatedTime(), kept);
    EXPECT_TRUE(cache->IsNeedUpdate());

    // A fetch that throws is logged and leaves the cache ready, with its value.
    auto throwing =
        host::MakeRef<Cache>(host::TimeSpan::FromSeconds(1), []() -> host::Task<std::optional<int>> {
            return host::Task<std::optional<int>>::FromError(
                std::make_exception_ptr(std::runtime_error("Canceled")));
        });
    throwing->ForceUpdate(3);
    // The 3 is still fresh, so without the reservation the read would never reach the failing
    // fetch.
    throwing->ReserveUpdate();
    auto read = throwing->GetDataAsync();
    game.Frames(2);
    ASSERT_TRUE(read.IsDone());
    EXPECT_EQ(read.Result(), 3);
    EXPECT_TRUE(throwing->IsReady());
}

TEST_F(TimerCacheTest, APushedValueIsDroppedWhileAFetchRuns) {
    cache->Update();
    cache->Update();  // one fetch at a time
    EXPECT_EQ(fetches, 1);
    cache->ForceUpdate(1);
    Answer(2);
    EXPECT_EQ(cache->CachedData(), 2);
    EXPECT_EQ(seen, std::vector<int>{2});

    cache->ReserveUpdate();
    cache->ForceUpdate(std::nullopt);  // only clears the reservation
    EXPECT_FALSE(cache->IsReservedUpdate());
    EXPECT_EQ(cache->CachedData(), 2);
}

}  // namespace
