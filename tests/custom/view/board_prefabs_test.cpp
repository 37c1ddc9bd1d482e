#include <gtest/gtest.h>

#include <set>
#include <string>

#include "custom/view/view_setup.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/components.h"

namespace {

// Every board prefab builds with its tags, sprites, particle settings and bindings resolved.
TEST(BoardPrefabs, EveryShippedBoardPrefabLoads) {
    host::App app{host::AppOptions{.virtualClock = true}};
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(library.GetRegistry());
    custom::view::RegisterComponents(library.GetRegistry());
    std::set<std::string> checked;
    for (const auto& name : library.List()) {
        if (!name.starts_with("board/")) continue;
        checked.insert(name);
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node && errors.empty())
            << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
    }
    // Every view the pool is told of has its prefab.
    int views = 0;
    const auto* rows = custom::view::ViewPrefabs(views);
    for (int i = 0; i < views; ++i)
        EXPECT_TRUE(checked.contains(rows[i].prefab)) << rows[i].entityClass;
}

}  // namespace
