/*
 * These tests cover what lies under the popup manager: the handlers that sort and hide a popup,
 * the policies that load and free it, and the mapping from a popup's name to its prefab path. Some
 * go through the manager with the fixture's probes, others build handlers or policies directly to
 * reach cases the manager would not show. Several keep a reference or pointer to a popup across a
 * close, which works only where that close leaves the popup alive. The path tests need no stage,
 * and one of them starts two apps in turn.
 */
#include "ui/popup/popup_handler.h"

#include <gtest/gtest.h>

#include "foundation/scene/asset_pool.h"
#include "host/scene/scene.h"
#include "popup_fixture.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/notice_popup.h"

namespace {

using host::Node;
using host::Ref;
using host::render::Canvas;
using host::render::SortingGroup;

using PopupHandlerTest = test::PopupFixture;

// The canvas must sit on the node itself, and the node must have one, because the result is
// dereferenced unchecked.
Canvas& CanvasOf(Node& node) {
    return *node.GetComponent<Canvas>();
}

// A probe whose root also holds a sorting group, with a canvas of its own deeper inside.
constexpr const char* kSortedProbe = R"(<prefab>
  <node name="ProbeSorted" anchors="stretch">
    <Canvas overrideSorting="true"/>
    <SortingGroup sortingLayer="Canvas"/>
    <node name="Root" size="400,400">
      <UiImage sprite="panel" type="sliced"/>
      <node name="Badge" size="80,80"><Canvas overrideSorting="true" sortingOrder="5"/><UiImage sprite="badge"/></node>
    </node>
    <ProbePopup/>
  </node>
</prefab>)";

TEST_F(PopupHandlerTest, SortingFollowsTheStackAndClosingRestoresThePrefabOrders) {
    app.Service<host::prefab::PrefabLibrary>().AddText(ui::PopupPrefabPath("ProbeSorted"), kSortedProbe);
    Manager().Show("ProbeA");
    Settle();
    Node& a = *Popup("ProbeA");
    // The first popup of the stack gets -4000 and each further one 1000 more, so the next is at
    // -3000 and the third at -2000 before any addition.
    EXPECT_EQ(CanvasOf(a).sortingOrder, -4000);

    Manager().Show("ProbeSorted");
    Settle();
    Node& sorted = *Popup("ProbeSorted");
    EXPECT_EQ(CanvasOf(sorted).sortingOrder, -3000);
    // The group on the root sorts one above the root's canvas: -3000 + 1.
    EXPECT_EQ(sorted.GetComponent<SortingGroup>()->sortingOrder, -2999);
    // The inner canvas keeps the manager's offset: the popup below reports 0, never less.
    EXPECT_EQ(CanvasOf(*sorted.Find("Root/Badge")).sortingOrder, 5 + 1);

    ui::BasePopupHandler::SetAdditionalSortingOrder(100);  // a tutorial lifted the next popups
    Manager().Show("ProbeB");
    Settle();
    EXPECT_EQ(CanvasOf(*Popup("ProbeB")).sortingOrder, -2000 + 100);

    // The popups must survive this close, because a and sorted are read again below.
    Manager().CloseAll({}, false);
    // Three popups have to close here, so this waits longer than the 0.6 s of Settle.
    driver.Seconds(2);
    // The prefabs give their root canvases no order, so restoring means 0 here, while the badge
    // goes back to its own 5.
    EXPECT_EQ(CanvasOf(a).sortingOrder, 0);
    EXPECT_EQ(CanvasOf(sorted).sortingOrder, 0);
    EXPECT_EQ(sorted.GetComponent<SortingGroup>()->sortingOrder, 0);
    EXPECT_EQ(CanvasOf(*sorted.Find("Root/Badge")).sortingOrder, 5);
}

TEST_F(PopupHandlerTest, TheSortingOrderIsTheHighestOfItsCanvasesAndNeverBelowZero) {
    struct Case {
        std::vector<int> orders;
        int expected;
    };
    // The highest of -10 and 3 is 3. The highest of -10 and -3 is -3, which is raised to 0, the
    // same answer as for a popup without canvases.
    for (const Case& c : std::vector<Case>{{{-10, 3}, 3}, {{-10, -3}, 0}, {{}, 0}}) {
        Ref<Node> root = Node::Create("Popup", &driver.Stage());
        auto& popup = root->AddComponent<ui::PopupHandler>();
        // The canvases arrive after the handler was added and must still count.
        for (int order : c.orders)
            Node::Create("Part", root.Get())->AddComponent<Canvas>().sortingOrder = order;
        EXPECT_EQ(popup.GetSortingOrder(), c.expected);
        root->DestroyImmediate();
    }

    // A canvas destroyed while the popup is stacked reports its first order and takes no offset.
    Ref<Node> root = Node::Create("Popup", &driver.Stage());
    auto& popup = root->AddComponent<ui::PopupHandler>();
    Ref<Node> part = Node::Create("Part", root.Get());
    part->AddComponent<Canvas>().sortingOrder = 7;
    // The offset is applied to the order the canvas had first: 7 + 5 = 12. Were it applied to the
    // current order, the second call would give 17.
    popup.AddSortingOrder(5);
    popup.AddSortingOrder(5);  // replaces, does not add up
    EXPECT_EQ(popup.GetSortingOrder(), 12);
    part->DestroyImmediate();
    // A living canvas would now report 7 + 50 = 57. The destroyed one is passed over, and the
    // recorded 7 remains the answer.
    popup.AddSortingOrder(50);
    EXPECT_EQ(popup.GetSortingOrder(), 7);
    // Nothing is checked afterwards: the call itself must cope with the destroyed canvas.
    popup.ResetSortingOrder();
    root->DestroyImmediate();
}

TEST_F(PopupHandlerTest, ACanvasPopupWithoutCanvasesNeverCountsAsOpenAndOneWithThemHidesThem) {
    Ref<Node> bare = Node::Create("Bare", &driver.Stage());
    auto& empty = bare->AddComponent<ui::CanvasPopupHandler>();
    // An active node is not enough: this kind of popup counts as open by its canvases, and here
    // there are none.
    EXPECT_FALSE(empty.IsActivePopup());

    Ref<Node> root = Node::Create("Layered", &driver.Stage());
    root->AddComponent<Canvas>().overrideSorting = true;
    Ref<Node> panel = Node::Create("Panel", root.Get());
    panel->EnsureRect().sizeDelta = {300, 300};
    panel->AddComponent<host::render::UiImage>();
    auto& popup = root->AddComponent<ui::CanvasPopupHandler>();
    popup.Hide();
    EXPECT_FALSE(popup.IsActivePopup());
    EXPECT_TRUE(root->IsActiveInHierarchy());  // its components keep running
    // The point is the centre of the 720 by 1280 screen, where the panel lies. The same pick after
    // Show must find the panel, which proves that this one did not simply miss it.
    EXPECT_NE(driver.GetApp().Service<host::input::InputSystem>().Pick({360, 640}), panel.Get());
    popup.Show();
    EXPECT_TRUE(popup.IsActivePopup());
    EXPECT_EQ(driver.GetApp().Service<host::input::InputSystem>().Pick({360, 640}), panel.Get());
}

TEST_F(PopupHandlerTest, AScenesReadyMadePopupsAreHiddenRegisteredAndKeptAcrossCloses) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    Ref<Node> parent = Node::Create("Popups");
    // Kept inactive until the notice is inside and the tree belongs to the scene, so that
    // everything is in place when the parent comes up.
    parent->SetActive(false);
    parent->AddComponent<Canvas>();
    library.Instantiate(ui::PopupPrefabPath(ui::NoticePopup::kName), parent.Get());
    parent->AddComponent<ui::PopupParent>();
    driver.GetApp().Service<host::SceneManager>().ActiveScene()->AddRoot(*parent);
    parent->SetActive(true);  // the scene comes up
    Node& notice = *parent->Find(ui::NoticePopup::kName);
    // The parent is active by now, so the notice itself must have been switched off.
    EXPECT_FALSE(notice.IsActiveSelf());
    ASSERT_TRUE(Manager().Contains(ui::NoticePopup::kName));

    Manager().Show(ui::NoticePopup::kName);
    Settle();
    // Reads the scene's own node, so a second copy loaded by the manager would not satisfy this.
    EXPECT_TRUE(notice.IsActiveInHierarchy());
    Manager().Close();  // with destroy: not the policy's to free
    Settle();
    EXPECT_TRUE(Manager().Contains(ui::NoticePopup::kName));
    Manager().Show(ui::NoticePopup::kName);
    Settle();
    EXPECT_TRUE(notice.IsActiveInHierarchy());
    Manager().CloseImmediate();

    parent->Destroy();  // the scene goes
    // Destroy, unlike DestroyImmediate, is given a frame to take effect before the manager is
    // asked.
    driver.Frame();
    EXPECT_FALSE(Manager().Contains(ui::NoticePopup::kName));
}

TEST_F(PopupHandlerTest, TheInstantiatePolicyOwnsOneInactiveCopyPerNameUntilFreed) {
    auto owned = host::MakeRef<ui::PopupInstantiatePolicy>();
    ui::PopupInstantiatePolicy& policy = *owned;
    host::Task<host::Handle<ui::PopupHandler>> first = policy.LoadPopup(ui::NoticePopup::kName);
    // Loading finishes within the call, so the Result() calls below need no frames in between.
    ASSERT_TRUE(first.IsDone());
    ui::PopupHandler* popup = first.Result().Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetName(), ui::NoticePopup::kName);
    EXPECT_FALSE(popup->IsActivePopup());
    // A second load of the same name returns the copy already held instead of building another.
    EXPECT_EQ(policy.LoadPopup(ui::NoticePopup::kName).Result().Get(), popup);

    EXPECT_TRUE(policy.DestroyPopup(ui::NoticePopup::kName));
    // Nothing is held under the name any more, so the second call reports false.
    EXPECT_FALSE(policy.DestroyPopup(ui::NoticePopup::kName));
    driver.Frame();
    ui::PopupHandler* fresh = policy.LoadPopup(ui::NoticePopup::kName).Result().Get();
    ASSERT_NE(fresh, nullptr);
    // Checks that the copy is alive instead of comparing it with the old pointer, because a new
    // object may be given the address of the destroyed one.
    EXPECT_NE(dynamic_cast<host::Component*>(fresh)->IsExpired(), true);

    // A missing prefab gives a null handler and a log line naming the path that was tried, and so
    // does not throw.
    EXPECT_EQ(policy.LoadPopup("NoSuchPopup").Result().Get(), nullptr);
    EXPECT_TRUE(log.Contains("no prefab \"popups/no_such_popup\""));
    // This prefab exists and builds, but its root carries no handler, so the load must still
    // answer null.
    app.Service<host::prefab::PrefabLibrary>().AddText("popups/not_a_popup",
                                                       R"(<prefab><node name="NotAPopup"/></prefab>)");
    EXPECT_EQ(policy.LoadPopup("NotAPopup").Result().Get(), nullptr);
    EXPECT_TRUE(log.Contains("its root has no popup handler"));

    // Put under the scene's own popup parent when asked to.
    Ref<Node> parent = Node::Create("Popups");
    parent->AddComponent<ui::PopupParent>();
    driver.GetApp().Service<host::SceneManager>().ActiveScene()->AddRoot(*parent);
    // With true the policy uses the parent just added to the active scene.
    auto scenePolicy = host::MakeRef<ui::PopupInstantiatePolicy>(true);
    EXPECT_EQ(scenePolicy->Parent(), parent.Get());
}

TEST_F(PopupHandlerTest, ThePoolPolicyTakesPopupsFromThePoolInactiveAndGivesThemBack) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    // The pool builds its items through this factory, from the same probe prefab the manager would
    // load.
    foundation::Pool::RegisterPool(
        "ProbeA", {"ProbeA", [&library] { return library.Instantiate(ui::PopupPrefabPath("ProbeA")); }});
    auto owned = host::MakeRef<ui::PopupPoolPolicy>();
    ui::PopupPoolPolicy& policy = *owned;
    ui::PopupHandler* popup = policy.LoadPopup("ProbeA").Result().Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsActivePopup());  // so that the manager will show it
    // The policy hands out the item it already took, so one name never draws two items from the
    // pool.
    EXPECT_EQ(policy.LoadPopup("ProbeA").Result().Get(), popup);
    EXPECT_TRUE(policy.DestroyPopup("ProbeA"));
    EXPECT_FALSE(policy.DestroyPopup("ProbeA"));
    // A count of 1 means that the popup was returned rather than destroyed, and that the refused
    // second call did not return it again.
    EXPECT_EQ(foundation::Pool::GetPreparedItemCount("ProbeA"), 1);
}

TEST(PopupPrefabPath, NamesThePrefabInSnakeCase) {
    // A run of capitals stays one word up to the capital that begins the next, so ABTest becomes
    // ab_test. A digit starts no word, and a slash starts a folder without adding an underscore.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NoticePopup", "popups/notice_popup"},
        {"ABTestPopup", "popups/ab_test_popup"},
        {"Level2Popup", "popups/level2_popup"},
        {"Shop/BundlePopup", "popups/shop/bundle_popup"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ui::PopupPrefabPath(name), path) << name;
}

// A feature's own folder holds for the popups it was set for, and for that app only.
TEST(PopupPrefabPath, AFeatureFolderHoldsForItsPopupsInItsApp) {
    {
        host::App app;
        // Only the folder is replaced: the file name is still derived from the popup's name.
        ui::SetPopupPrefabFolder("ReadyPopup", "popups/play");
        EXPECT_EQ(ui::PopupPrefabPath("ReadyPopup"), "popups/play/ready_popup");
        EXPECT_EQ(ui::PopupPrefabPath("NoticePopup"), "popups/notice_popup");
    }
    // The first app is gone at the end of the block above. A setting kept for the whole process
    // would still answer with popups/play here.
    host::App relaunched;
    EXPECT_EQ(ui::PopupPrefabPath("ReadyPopup"), "popups/ready_popup");
}

}  // namespace
