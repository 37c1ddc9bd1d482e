// The team tab's row of tab buttons: each tab can be chosen, and an index that is none of them is
// refused aloud and changes nothing.
#include "game/team/team_tab.h"

#include <gtest/gtest.h>

#include "../economy/economy_run.h"
#include "host/scene/node.h"
#include "support/log_capture.h"

namespace {

using game::team::TabIndex;
using game::team::TeamTopNodeHandler;

TEST(TeamTopNodeHandler, ChoosesEachTabAndRefusesAnIndexThatIsNoneOfThem) {
    test::EconomyRun run;
    host::Ref<host::Node> node = host::Node::Create("Top");
    auto& row = node->AddComponent<TeamTopNodeHandler>();
    for (const TabIndex tab : {TabIndex::Search, TabIndex::Create, TabIndex::Join}) {
        row.SetCurrentTab(tab);
        EXPECT_EQ(row.CurrentTab(), tab);
    }
    row.SetCurrentTab(TabIndex::Search);
    test::LogCapture log;
    row.SetCurrentTab(static_cast<TabIndex>(3));
    row.OnClickTab(-1);
    EXPECT_EQ(row.CurrentTab(), TabIndex::Search);
    EXPECT_TRUE(log.Contains("there is no tab 3"));
    EXPECT_TRUE(log.Contains("there is no tab -1"));
    node->DestroyImmediate();
}

}  // namespace
