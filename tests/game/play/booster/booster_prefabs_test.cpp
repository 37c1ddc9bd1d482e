/*
 * Builds each prefab in the library whose name begins with "booster/" and reports the first error
 * of any that fails, after registering the component types the prefabs may use.
 */
#include <gtest/gtest.h>

#include "custom/view/view_setup.h"
#include "game/play/booster/booster_setup.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/components.h"

namespace {

// Every booster prefab builds with its tags, sprites, animators and bindings resolved.
TEST(BoosterPrefabs, EveryBoosterPrefabLoads) {
    host::App app{host::AppOptions{.virtualClock = true}};
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(library.GetRegistry());
    custom::view::RegisterComponents(library.GetRegistry());
    game::RegisterBoosterComponents(library.GetRegistry());
    int checked = 0;
    for (const auto& name : library.List()) {
        if (!name.starts_with("booster/")) continue;
        ++checked;
        // A fresh list for each prefab, so that one failure is not reported again for the next.
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node && errors.empty())
            << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
    }
    // Without a lower bound the test would pass with nothing checked, for instance if the prefix
    // changed.
    EXPECT_GE(checked, 11);
}

}  // namespace
