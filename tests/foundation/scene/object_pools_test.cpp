#include "foundation/scene/object_pools.h"

#include <gtest/gtest.h>

#include "foundation/scene/scene_fixture.h"
#include "support/log_capture.h"

namespace {

using foundation::ObjectPoolManager;
using foundation::PoolObject;
using foundation::PoolTemplate;

class ObjectPoolsTest : public test::SceneFixture {
  protected:
    PoolTemplate Template(std::string name) {
        return {std::move(name), [this] {
                    ++made;
                    return host::Node::Create("Piece");
                }};
    }
    int made = 0;
};

TEST_F(ObjectPoolsTest, QueuedObjectsComeOutOldestFirstAndGoBackOnce) {
    foundation::ObjectPoolingPresets::Instance().presets.push_back({"", Template("Mask"), 3});
    auto& pools = *ObjectPoolManager::Instance();
    ASSERT_TRUE(pools.Contains("Mask")) << "a preset without a name takes its template's";
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pools.QueuedCount("Mask"), 3u);

    host::Ref<host::Node> board = host::Node::Create("Board");
    scene->AddRoot(*board);
    std::vector<host::Node*> out;
    for (int i = 0; i < 4; ++i) {
        auto object = pools.GetObject("Mask", board.Get());
        EXPECT_TRUE(object->GetNode().IsActiveSelf());
        EXPECT_EQ(object->GetNode().Parent(), board.Get());
        out.push_back(&object->GetNode());
    }
    EXPECT_EQ(made, 4) << "three queued ones before a new one";

    test::LogCapture log;
    auto lease = host::Lease<PoolObject>(out[0]->GetComponent<PoolObject>());
    pools.ReturnObject(out[0]);
    EXPECT_FALSE(lease);
    pools.ReturnObject(out[0]);
    EXPECT_TRUE(log.Contains("Cannot add already pooled object!"));
    EXPECT_EQ(pools.QueuedCount("Mask"), 1u);
    EXPECT_FALSE(out[0]->IsActiveSelf());
    EXPECT_EQ(&pools.GetObject("Mask")->GetNode(), out[0]);

    EXPECT_FALSE(pools.RegisterPool("Mask", Template("Other")));
    EXPECT_TRUE(log.Contains("Already registered pool."));
    EXPECT_FALSE(pools.GetObject("Nope"));
    EXPECT_TRUE(log.Contains("Unregistered pool. Nope"));
}

TEST_F(ObjectPoolsTest, StrayObjectsAndClearedPoolsDestroyWhatComesBack) {
    auto& pools = *ObjectPoolManager::Instance();
    pools.RegisterPool("Dash", Template("Dash"));
    pools.PreparePool("Dash", 5);
    EXPECT_EQ(pools.QueuedCount("Dash"), 1u) << "one object cycled five times";
    EXPECT_EQ(made, 1);

    test::LogCapture log;
    host::Ref<host::Node> stray = host::Node::Create("Stray");
    scene->AddRoot(*stray);
    pools.ReturnObject(stray.Get());
    EXPECT_TRUE(log.Contains("Stray Object is not pooling object"));
    EXPECT_TRUE(stray->IsExpired());

    host::Ref<host::Node> handedOut = host::RefOf(pools.GetObject("Dash")->GetNode());
    pools.GetObject("Dash");
    pools.ReturnObject(nullptr);  // nothing happens
    pools.ClearAllPooledObjects();
    EXPECT_TRUE(pools.Contains("Dash"));
    pools.ClearAllPools();
    EXPECT_FALSE(pools.Contains("Dash"));
    pools.ReturnObject(handedOut.Get());
    EXPECT_TRUE(log.Contains("Dash(Clone) has not pool"));
    EXPECT_TRUE(handedOut->IsExpired());
}

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};

TEST_F(ObjectPoolsTest, SimplePoolFilesByTheTypeArgumentAndTheRecyclerReusesInactiveCopies) {
    auto& simple = foundation::SimplePool::Instance();
    auto object = std::make_shared<Derived>();
    simple.ReturnObject<Base>(object);
    EXPECT_NE(simple.GetObject<Derived>(), object) << "filed under Base";
    EXPECT_EQ(simple.GetObject<Base>(), object);

    foundation::ObjectRecycler recycler(Template("Cell"), 2);
    std::vector<std::pair<int, int>> events;
    auto subscription =
        recycler.onObjectRecyclerChanged.Connect([&](int a, int t) { events.emplace_back(a, t); });
    host::Node& first = recycler.NextFree();
    host::Node& second = recycler.NextFree();
    host::Node& third = recycler.NextFree();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(recycler.Objects().size(), 3u);
    second.SetActive(false);  // freed by other means
    EXPECT_EQ(&recycler.NextFree(), &second);
    recycler.FreeObject(third);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{1, 2}, {0, 2}, {0, 3}, {0, 3}, {1, 3}}));
}

}  // namespace
