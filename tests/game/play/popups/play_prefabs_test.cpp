// Every prefab of the level's popups and of the play scene's settings builds with its tags,
// sprites and bindings resolved.

#include <gtest/gtest.h>

#include "level_popups_fixture.h"

namespace {

using PlayPrefabsTest = popups_test::LevelPopupsTest;

TEST_F(PlayPrefabsTest, EveryPlayPopupPrefabLoads) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    int checked = 0;
    for (const auto& name : library.List()) {
        if (!name.starts_with("popups/play/")) continue;
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node && errors.empty())
            << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

}  // namespace
