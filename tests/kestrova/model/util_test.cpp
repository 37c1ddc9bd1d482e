/*
 * Pins down the behaviour of small utilities: a bit board with a block of words per layer, an
 * observer list, a cached function, comparers that report no ties, and an object pool. The pool
 * tests rest on a class that logs its hooks and counts its constructions, so reuse can be told
 * from allocation. A pooled object alternates between prepared and abandoned, the latter through
 * Dispose, Abandon or the loss of its last outside handle.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "kestrova/model/util/bit_board.h"
#include "kestrova/model/util/pool.h"
#include "kestrova/model/util/subject.h"

namespace {

using namespace kestrova;

TEST(BitBoard, LayersAreBlocksOfWordsFoundByType) {
    BitBoard board(9, 9, 16);
    EXPECT_EQ(board.Length(), 81);
    // 81 cells in 32-bit words need 3 words, so two layers fill 6, and the second one created
    // starts at offset 3.
    EXPECT_EQ(board.WordsPerLayer(), 3);
    board.CreateField(4);
    board.CreateField(7);
    EXPECT_EQ(board.FieldLength(), 6);
    EXPECT_EQ(board.GetOffset(4), 0);
    EXPECT_EQ(board.GetOffset(7), 3);
    EXPECT_EQ(board.GetOffset(5), -1);

    const int corner = board.ToIndex(8, 8);
    EXPECT_EQ(corner, 80);
    EXPECT_EQ(board.ToCoordinate(corner), std::make_pair(8, 8));
    board.SetBits(7, corner);
    // Cell 80 is word 80 / 32 = 2, bit 80 % 32 = 16, counted from the layer's offset of 3.
    EXPECT_EQ(board.GetField(3 + 2).value, 1u << 16);
    EXPECT_TRUE(board.IsSet(7, corner));
    EXPECT_FALSE(board.IsSet(4, corner));

    // A missing layer, and cells outside the layer's block, are neither read nor written.
    board.SetBits(5, 0);
    // 96 / 32 = 3 would be one word past layer 4's block, the first word of layer 7; that is why
    // word 3 is checked below.
    board.SetBits(4, 96);
    board.SetBits(4, -1);
    EXPECT_FALSE(board.IsSet(5, 0));
    EXPECT_EQ(board.GetField(3).value, 0u);

    board.UnsetBits(7, corner);
    EXPECT_FALSE(board.IsSet(7, corner));
    board.SetBits(4, 3);
    board.ClearAllFields();
    // Clearing zeroes the bits but keeps the layers, so they need not be created again.
    EXPECT_TRUE(board.HasField(4));
    EXPECT_TRUE(board.HasField(7));
    EXPECT_FALSE(board.IsSet(4, 3));
}

TEST(BitBoard, MoveCarriesEachLayersBitOnly) {
    BitBoard board(5, 5, 0);
    board.CreateField(1);
    board.CreateField(2);
    board.SetBits(1, 3);
    board.SetBits(2, 12);
    board.Move(3, 12);
    EXPECT_FALSE(board.IsSet(1, 3));
    EXPECT_TRUE(board.IsSet(1, 12));
    EXPECT_TRUE(board.IsSet(2, 12));  // layer 2 had nothing at 3, so its 12 stays as it was
    board.Move(20, 4);                // nothing set there: no change
    EXPECT_FALSE(board.IsSet(1, 4));
    EXPECT_FALSE(board.IsSet(2, 4));
}

TEST(BitBoard, PictureShowsTheTopRowFirstAndAppendsToAFile) {
    BitBoard board(2, 2, 0);
    board.CreateField(5);
    board.SetBits(5, 0);
    board.SetBits(5, 3);
    // Cell 0 is (0, 0) and cell 3 is (1, 1), so row 1 prints as 01 and, below it, row 0 as 10.
    EXPECT_EQ(BitBoard::ToString(board), "type == 5\n01\n10\n\n");

    const std::string path = ::testing::TempDir() + "bit_board_picture.txt";
    std::remove(path.c_str());
    {
        // The unnamed stream closes at the end of the statement, so its text is in the file before
        // the picture is appended.
        std::ofstream(path) << "earlier\n";
    }
    BitBoard::ToString(board, path);
    std::stringstream written;
    written << std::ifstream(path).rdbuf();
    EXPECT_EQ(written.str(), "earlier\ntype == 5\n01\n10\n\n\n");
    std::remove(path.c_str());
}

TEST(Subject, KeepsRegistrationsInOrderAndToleratesChangesWhileNotifying) {
    Subject<int> subject;
    subject.Add(1);
    subject.Add(2);
    subject.Add(1);
    // Only the earlier of the two 1s goes, which leaves 2 ahead of 1; removing the unregistered 9
    // changes nothing.
    subject.Remove(1);
    subject.Remove(9);
    EXPECT_EQ(subject.Observers(), (std::vector<int>{2, 1}));

    std::vector<int> seen;
    subject.Notify([&](int observer) {
        seen.push_back(observer);
        subject.Add(observer * 10);  // registers for the next notification, not this one
    });
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(subject.Observers(), (std::vector<int>{2, 1, 20, 10}));
}

TEST(CachedFunc, ComputesOnceUntilClearedAndNeverKeepsNone) {
    int calls = 0;
    CachedFunc<int> value([&] { return ++calls; });
    EXPECT_EQ(value.Get(), 1);
    EXPECT_EQ(value.Get(), 1);
    value.ClearCache();
    EXPECT_EQ(value.Get(), 2);

    int nullCalls = 0;
    CachedFunc<std::optional<int>> none([&] {
        ++nullCalls;
        return std::optional<int>{};
    });
    none.Get();
    none.Get();
    // An empty optional does not count as a cached result, so each Get runs the function again.
    EXPECT_EQ(nullCalls, 2);
}

TEST(DuplicateComparers, EqualKeysNeverCompareEqual) {
    // A tie gives -1 instead of 0; unequal ints give their difference, as in 3 - 7 = -4.
    EXPECT_EQ(DuplicateIntComparer::Compare(5, 5), -1);
    EXPECT_EQ(DuplicateIntComparer::Compare(3, 7), -4);
    EXPECT_EQ(DuplicateIntComparer::Compare(7, 3), 4);
    const int two = 2;
    EXPECT_EQ(DuplicateKeyComparer<int>::Compare(nullptr, two), 1);
    EXPECT_EQ(DuplicateKeyComparer<int>::Compare(&two, 2), -1);
    EXPECT_EQ(DuplicateKeyComparer<int>::Compare(&two, 3), -1);
    EXPECT_EQ(DuplicateKeyComparer<int>::Compare(&two, 1), 1);
}

struct Record final : Poolable {
    static inline int made = 0;  // test bookkeeping only
    std::vector<std::string> events;
    int payload = 0;
    Record() { ++made; }
    void OnPrepared() override {
        Poolable::OnPrepared();
        // The log is not cleared here, so it spans all uses of a reused object, while payload
        // starts each use at 0.
        events.push_back("prepared");
        payload = 0;
    }
    void OnAbandoned() override {
        Poolable::OnAbandoned();
        events.push_back("abandoned");
    }
};
struct Other final : Poolable {};

TEST(Pool, ReusesWhatComesBackAndPreparesItAgain) {
    Record::made = 0;
    Pool<Record> pool;
    auto first = pool.Get();
    EXPECT_EQ(first->events, (std::vector<std::string>{"prepared"}));
    Record* address = first.Get();
    first->payload = 7;
    host::Lease<Record> lease(first);
    first->Dispose();
    first->Dispose();  // twice is once
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_FALSE(lease);  // the use it was taken in is over
    first = nullptr;

    auto again = pool.Get();
    EXPECT_EQ(again.Get(), address);
    // A single "abandoned" between the two uses shows that the second Dispose did not run the hook
    // again.
    EXPECT_EQ(again->events, (std::vector<std::string>{"prepared", "abandoned", "prepared"}));
    EXPECT_EQ(again->payload, 0);
    EXPECT_EQ(Record::made, 1);
}

TEST(Pool, AnObjectDroppedWithoutDisposeIsReclaimedNotDestroyed) {
    Record::made = 0;
    Pool<Record> pool;
    // The temporary handle ends with this statement; the raw address is kept for comparison only
    // and never followed.
    Record* address = pool.Get().Get();  // the caller drops it at once
    auto reused = pool.Get();
    EXPECT_EQ(reused.Get(), address);
    EXPECT_EQ(reused->events, (std::vector<std::string>{"prepared", "abandoned", "prepared"}));
    auto fresh = pool.Get();  // the reused one is held again, so it is not taken back
    EXPECT_NE(fresh.Get(), address);
    EXPECT_EQ(Record::made, 2);
}

TEST(Pool, ReserveFillsUpToCapacityAndForeignObjectsAreIgnored) {
    Record::made = 0;
    Pool<Record> pool(2);
    pool.Reserve(5);
    EXPECT_EQ(pool.IdleCount(), 5u);
    // Reserve takes a total, not an addition: five are idle already, so none is made.
    pool.Reserve(1);
    EXPECT_EQ(Record::made, 5);

    Pool<Record> elsewhere;
    auto foreign = elsewhere.Get();
    auto other = host::MakeRef<Other>();
    // This one is a Record too, so the pool an object came from decides, not just its class.
    pool.Abandon(*foreign);
    pool.Abandon(*other);
    EXPECT_EQ(pool.IdleCount(), 5u);
    EXPECT_FALSE(foreign->IsDisposed());

    pool.Clear();
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(Pool, RegistryMakesOnePoolPerClassAndDropsStrays) {
    PoolHelper pools;
    auto record = pools.Get<Record>();
    EXPECT_EQ(&pools.GetPool<Record>(), &pools.GetPool<Record>());
    // The static call is given only the object, yet it lands in the pool that made it.
    PoolHelper::Abandon(record.Get());
    EXPECT_EQ(pools.GetPool<Record>().IdleCount(), 1u);
    auto stray = host::MakeRef<Other>();
    PoolHelper::Abandon(stray.Get());  // from no pool: nothing to return it to
    PoolHelper::Abandon(nullptr);
    EXPECT_TRUE(stray->IsDisposed());
}

TEST(Pool, ObjectsOutlivingTheirPoolStaySafeToDispose) {
    host::Ref<Record> survivor;
    {
        Pool<Record> pool;
        survivor = pool.Get();
    }
    // The handle alone keeps the object alive once its pool is gone, and Dispose still marks it
    // disposed.
    survivor->Dispose();
    EXPECT_TRUE(survivor->IsDisposed());
}

}  // namespace
