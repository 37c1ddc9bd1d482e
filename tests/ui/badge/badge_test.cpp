#include "ui/badge/badge.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "foundation/storage/player_prefs.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "support/ui_scene.h"

namespace {

using ui::BadgeManager;
using ui::BadgeType;

const BadgeType kRed = BadgeType::RedDot();
const BadgeType kGreen = BadgeType::GreenDot();

class BadgeTreeTest : public test::UiScene {
  protected:
    BadgeManager& badges = BadgeManager::Instance();
};

TEST_F(BadgeTreeTest, CountsLeavesAndPrunesWhatIsLeftEmpty) {
    badges.AddBadge(kRed, "inbox/heart/0");
    badges.AddBadge(kRed, "inbox/heart/1");
    badges.AddBadge(kGreen, "team/join_req/5");
    struct Count {
        BadgeType type;
        const char* path;
        int leaves;
    };
    for (const auto& [type, path, leaves] :
         {Count{kRed, "inbox", 2}, Count{kRed, "inbox/heart/0", 1}, Count{kRed, "team", 0},
          Count{kGreen, "team", 1}, Count{kGreen, "inbox", 0}, Count{kRed, "inbox/heart/2", 0}})
        EXPECT_EQ(badges.GetLastNodesCount(type, path), leaves) << type.ToString() << " " << path;
    EXPECT_TRUE(badges.HasBadge(kRed, "inbox/heart"));
    EXPECT_TRUE(badges.HasBadge(1, "inbox/heart"));  // a kind by its value

    badges.RemoveBadge(kRed, "inbox/heart/0");
    EXPECT_TRUE(badges.HasBadge(kRed, "inbox/heart"));
    badges.RemoveBadge(kRed, "inbox/heart/1");
    EXPECT_FALSE(badges.HasBadge(kRed, "inbox"));
    EXPECT_TRUE(badges.HasBadge(kGreen, "team/join_req/5"));
}

TEST_F(BadgeTreeTest, ClearingANodeLeavesItsParentAsALeaf) {
    badges.AddBadge(kRed, "inbox/heart/0");
    badges.AddBadge(kRed, "inbox/heart/1");
    badges.ClearAllBadge(kRed, "inbox/heart");
    EXPECT_FALSE(badges.HasBadge(kRed, "inbox/heart"));
    EXPECT_TRUE(badges.HasBadge(kRed, "inbox"));
    EXPECT_EQ(badges.GetLastNodesCount(kRed, "inbox"), 1);
}

TEST_F(BadgeTreeTest, PathsWithABlankSegmentNameNothing) {
    badges.AddBadge(kRed, "a/b");
    for (const char* path : {"a//b", " ", "", "a/ /b", "/a", "a/"}) {
        badges.AddBadge(kRed, path);
        badges.RemoveBadge(kRed, path);
        badges.ClearAllBadge(kRed, path);
        EXPECT_FALSE(badges.HasBadge(kRed, path)) << '"' << path << '"';
        EXPECT_EQ(badges.GetLastNodesCount(kRed, path), 0) << '"' << path << '"';
    }
    EXPECT_EQ(badges.GetLastNodesCount(kRed, "a"), 1);
}

TEST_F(BadgeTreeTest, SavesOnlyMarkedLeavesAndDropsKindsNoLongerSaved) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString("badgeSavedKeys", "0|x");
    prefs.SetString("badgePath_0", "old/leaf");
    badges.AddBadge(kRed, "inbox/heart/0", true);
    badges.AddBadge(kRed, "team/send_heart/x", false);
    badges.Save();
    EXPECT_EQ(prefs.GetString("badgePath_1"), "inbox/heart/0");
    EXPECT_EQ(prefs.GetString("badgeSavedKeys"), "1");
    EXPECT_FALSE(prefs.HasKey("badgePath_0"));

    // A later add without the mark clears it; with no kind left to save the key list stays.
    badges.AddBadge(kRed, "inbox/heart/0", false);
    badges.Save();
    EXPECT_EQ(prefs.GetString("badgeSavedKeys"), "1");
    EXPECT_FALSE(prefs.HasKey("badgePath_1"));
}

// A badge view on a button, drawn from its template once something is below its paths.
class BadgeViewTest : public test::UiScene {
  protected:
    ui::Badge& AddView(const char* name, std::vector<std::string> paths, bool showCount) {
        auto& button = Ui(name, *canvas, {120, 120});
        auto& view = button.AddComponent<ui::Badge>();
        view.SetBadgePath(BadgeType::RedDot(), ui::BadgeSize::Small(), showCount, std::move(paths));
        return view;
    }
    static std::string Shown(const ui::Badge& view) {
        if (!view.badgeNode || !view.badgeNode->IsActiveInHierarchy()) return "hidden";
        if (!view.numText->GetNode().IsActiveSelf()) return "dot";
        return view.numText->GetText();
    }
    BadgeManager& badges = BadgeManager::Instance();
};

TEST_F(BadgeViewTest, ShowsTheLeavesBelowAllItsPaths) {
    auto& counted = AddView("Inbox", {"inbox", "team/send_heart"}, true);
    auto& dot = AddView("Team", {"team"}, false);
    auto& idle = AddView("Shop", {"shop"}, true);
    EXPECT_FALSE(counted.badgeNode);  // nothing to show: the template is not even made

    badges.AddBadge(kRed, "inbox/heart/0");
    badges.AddBadge(kRed, "team/send_heart/a");
    badges.AddBadge(kRed, "team/send_heart/b");
    badges.UpdateAllBadges();
    EXPECT_EQ(Shown(counted), "3");
    EXPECT_EQ(Shown(dot), "dot");
    EXPECT_EQ(counted.badgeNode->name, "RedDot_Small");
    EXPECT_FALSE(idle.badgeNode);

    badges.RemoveBadge(kRed, "team/send_heart");
    badges.UpdateAllBadges();
    EXPECT_EQ(Shown(counted), "1");
    EXPECT_EQ(Shown(dot), "hidden");
    counted.Clear();
    EXPECT_EQ(Shown(counted), "hidden");

    counted.GetNode().Destroy();
    app.RunFrame();
    EXPECT_EQ(badges.ManagedBadgeCount(), 2u);
}

// Saved badges come back after the app quits and starts again on the same data.
TEST(BadgeRelaunchTest, SavedBadgesSurviveARelaunch) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gf-badges-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const host::AppOptions options{.dataDir = pattern, .virtualClock = true};
    {
        host::App app(options);
        auto& badges = BadgeManager::Instance();
        badges.AddBadge(kRed, "inbox/heart/0", true);
        badges.AddBadge(kRed, "inbox/heart/1", true);
        badges.AddBadge(kRed, "inbox/unsaved", false);
        badges.AddBadge(kGreen, "team/join_req/7", true, true);
        app.Quit();
    }
    {
        host::App app(options);
        auto& badges = BadgeManager::Instance();
        EXPECT_EQ(badges.GetLastNodesCount(kRed, "inbox"), 0);  // nothing until it loads
        badges.Initialize();
        EXPECT_EQ(badges.GetLastNodesCount(kRed, "inbox"), 2);
        EXPECT_FALSE(badges.HasBadge(kRed, "inbox/unsaved"));
        EXPECT_TRUE(badges.HasBadge(kGreen, "team/join_req/7"));

        auto& scenes = app.Service<host::SceneManager>();
        scenes.Register("Main", [](host::Scene&) {});
        host::Scene* scene = scenes.Load("Main")->GetScene();
        app.RunFrame();
        host::Ref<host::Node> canvas = host::Node::Create("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        scene->AddRoot(*canvas);
        host::Ref<host::Node> button = host::Node::Create("Inbox", canvas.Get());
        button->EnsureRect().sizeDelta = {120, 120};
        auto& view = button->AddComponent<ui::Badge>();
        view.SetBadgePath(BadgeType::RedDot(), ui::BadgeSize::Medium(), true, {"inbox"});
        ASSERT_TRUE(view.badgeNode);
        EXPECT_EQ(view.badgeNode->name, "RedDot_Medium");
        EXPECT_EQ(view.numText->GetText(), "2");
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

}  // namespace
