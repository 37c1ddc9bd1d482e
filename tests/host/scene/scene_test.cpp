/*
 * Checks lookups on a small fixed tree, then loading, activating and unloading scenes through the
 * SceneManager, and last that the app's teardown frees the nodes. Builders are registered by name
 * and fill a new scene when it is loaded; a successful load takes effect in a later RunFrame, so
 * the tests step the app before reading the result. Probe components write their hooks and
 * messages to the log behind sceneTrace, which must be set before a Probe wakes.
 */
#include "host/scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/app.h"
#include "support/log_capture.h"

namespace {

using host::Node;
using host::Ref;
using host::SceneManager;

// ---- search

struct Clickable {
    virtual ~Clickable() = default;
    virtual void Click() = 0;
};
struct Shape : host::Component {};
// Clickable does not derive from Component, so finding a Circle through it means casting sideways
// across the object's bases.
struct Circle : Shape, Clickable {
    void Click() override {}
};
struct Label : host::Component {};

class Search : public ::testing::Test {
  protected:
    // root (Shape)
    //   A (Label)
    //     B
    //       C (Circle)
    //   D, inactive (Circle)
    //     E (Label)
    Search() {
        root->AddComponent<Shape>();
        a->AddComponent<Label>();
        c->AddComponent<Circle>();
        d->AddComponent<Circle>();
        e->AddComponent<Label>();
        // Switched off after its components were added. E's own flag stays on, but it is inactive
        // in the hierarchy through D.
        d->SetActive(false);
    }
    // Members are initialised in declaration order, so each parent has to be declared before the
    // children whose initialisers call Get() on it.
    Ref<Node> root = Node::Create("root");
    Ref<Node> a = Node::Create("A", root.Get());
    Ref<Node> b = Node::Create("B", a.Get());
    Ref<Node> c = Node::Create("C", b.Get());
    Ref<Node> d = Node::Create("D", root.Get());
    Ref<Node> e = Node::Create("E", d.Get());
};

TEST_F(Search, ByNameAndPath) {
    struct Case {
        const char* path;
        Node* expected;
    };
    // Each segment must name a direct child of the node before it, starting below root. "C" fails
    // because C lies deeper, and an empty segment matches nothing, which rules out "A//B", "A/B/"
    // and "/A".
    const Case byPath[] = {
        {"A", a.Get()},    {"A/B/C", c.Get()}, {"D/E", e.Get()},  // inactive nodes are found by name
        {"C", nullptr},    {"A//B", nullptr},  {"", nullptr},
        {"A/B/", nullptr}, {"/A", nullptr},    {"A/X", nullptr}};
    // Inside this loop c is the case, hiding the fixture's node C; after it, c is the node again.
    for (const Case& c : byPath)
        EXPECT_EQ(root->Find(c.path), c.expected) << c.path;

    EXPECT_EQ(root->FindChild("C"), nullptr);
    EXPECT_EQ(root->FindChild("C", true), c.Get());
    EXPECT_EQ(root->FindChild("E", true), e.Get());
    // Path starts with the topmost node's own name, whereas Find takes a path without it: "A/B/C"
    // from root reaches this same node.
    EXPECT_EQ(c->Path(), "root/A/B/C");
    EXPECT_EQ(d->SiblingIndex(), 1u);
    // Moving D to the front pushes A from index 0 to 1.
    d->SetAsFirstSibling();
    EXPECT_EQ(root->Child(0), d.Get());
    EXPECT_EQ(a->SiblingIndex(), 1u);
}

TEST_F(Search, ByClassAndInterface) {
    EXPECT_EQ(root->GetComponent<Circle>(), nullptr);
    EXPECT_NE(root->GetComponent<Shape>(), nullptr);
    // Depth first, this node included, inactive skipped unless asked.
    EXPECT_EQ(root->GetComponentInChildren<Clickable>(), c->GetComponent<Clickable>());
    EXPECT_EQ(root->GetComponentsInChildren<Shape>().size(), 2u);  // root's and C's
    EXPECT_EQ(root->GetComponentsInChildren<Shape>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentsInChildren<Label>(true).size(), 2u);
    // D itself is inactive, so a search that starts there without the flag finds nothing, not even
    // E's Label below it.
    EXPECT_EQ(d->GetComponentInChildren<Label>(), nullptr);
    // Upwards from C: its own Circle first, then root's Shape.
    const auto shapes = c->GetComponentsInParent<Shape>();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1], root->GetComponent<Shape>());
    EXPECT_EQ(c->GetComponentInParent<Label>(), a->GetComponent<Label>());
    EXPECT_EQ(c->GetComponent<Circle>()->GetComponentInParent<Label>(), a->GetComponent<Label>());

    // A destroyed node drops out of every search at once.
    b->DestroyImmediate();
    // C went with its parent B, although the fixture's Ref still holds the C object.
    EXPECT_EQ(root->Find("A/B/C"), nullptr);
    // With C gone, D's Circle is the next match, and it is reached only because inactive nodes are
    // included.
    EXPECT_EQ(root->GetComponentInChildren<Clickable>(true), d->GetComponent<Clickable>());
}

// ---- scenes

std::vector<std::string>* sceneTrace = nullptr;

// OnEnable, Start and Update are not recorded, so the scene traces show only waking, disabling,
// destroying and messages.
struct Probe : host::Component {
    static inline int alive = 0;
    explicit Probe(std::string probeTag) : tag(std::move(probeTag)) { ++alive; }
    ~Probe() override { --alive; }
    std::string tag;
    void Awake() override { sceneTrace->push_back(tag + ".Awake"); }
    void OnDisable() override { sceneTrace->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { sceneTrace->push_back(tag + ".OnDestroy"); }
    void OnMessage(std::string_view message) override {
        sceneTrace->push_back(tag + "." + std::string(message));
    }
};

class Scenes : public ::testing::Test {
  protected:
    Scenes() {
        sceneTrace = &log;
        scenes.Register("Title", [](host::Scene& scene) {
            auto root = scene.CreateRoot("Canvas");
            root->AddComponent<Probe>("title");
        });
        scenes.Register("Level", [](host::Scene& scene) {
            auto root = scene.CreateRoot("Board");
            // The temporary Ref to Tile ends with this statement; its parent keeps the node alive.
            Node::Create("Tile", root.Get())->AddComponent<Probe>("tile");
            scene.CreateRoot("Hidden")->SetActive(false);
        });
    }
    ~Scenes() override { sceneTrace = nullptr; }

    std::vector<std::string> log;
    host::App app{host::AppOptions{.virtualClock = true}};
    // Refers to a service inside app, so it must be declared after app.
    SceneManager& scenes = app.Service<SceneManager>();
};

TEST_F(Scenes, ActivationIsHeldBackUntilAllowed) {
    auto load = scenes.Load("Level");
    // Set before the first frame, because one RunFrame is otherwise enough to finish a load.
    load->allowActivation = false;
    for (int i = 0; i < 3; ++i)
        app.RunFrame();
    // Progress stays at 0.9 while the scene is built but not yet activated, and reaches 1.0 only
    // with activation.
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_TRUE(log.empty());  // nothing in the scene has woken
    ASSERT_NE(load->GetScene(), nullptr);
    // The held scene can already be searched, but its nodes count as inactive until the load is
    // allowed to finish.
    EXPECT_FALSE(load->GetScene()->Find("Board/Tile")->IsActiveInHierarchy());
    // Taken before activation, so it also shows that a wait already under way completes in the
    // activating frame.
    auto waiter = load->Wait();

    load->allowActivation = true;
    app.RunFrame();
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_FALSE(waiter.IsFaulted());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"tile.Awake"}));
    EXPECT_EQ(scenes.ActiveScene(), load->GetScene());
    EXPECT_TRUE(load->GetScene()->Find("Board/Tile")->IsActiveInHierarchy());
    // Counts the inactive Hidden root as well as Board.
    EXPECT_EQ(load->GetScene()->Roots().size(), 2u);
}

TEST_F(Scenes, SceneChangeKeepsSurvivingNodes) {
    scenes.Load("Title");
    app.RunFrame();
    host::Scene* title = scenes.ActiveScene();
    ASSERT_NE(title, nullptr);
    host::Handle<Node> canvas(title->Find("Canvas"));

    auto music = title->CreateRoot("Music");
    music->AddComponent<Probe>("music");
    // Moves the node to the persistent scene without disabling it, so the trace below has no
    // music.OnDisable.
    scenes.KeepAcrossLoads(*music);
    EXPECT_EQ(music->GetScene(), &scenes.PersistentScene());

    auto load = scenes.Load("Level");
    app.RunFrame();
    ASSERT_TRUE(load->IsDone());
    // The old scene is taken down completely before anything in the new one wakes.
    EXPECT_EQ(log, (std::vector<std::string>{"title.Awake", "music.Awake", "title.OnDisable",
                                             "title.OnDestroy", "tile.Awake"}));
    EXPECT_FALSE(canvas);
    // The persistent scene is not listed, though it still holds Music.
    EXPECT_EQ(scenes.LoadedScenes(), (std::vector<host::Scene*>{load->GetScene()}));
    EXPECT_TRUE(music->IsActiveInHierarchy());
    // Both tile and music exist here; loaded scenes are searched before the persistent one.
    // Broadcast below goes in the same order.
    EXPECT_EQ(scenes.FindComponent<Probe>()->tag, "tile");
    EXPECT_EQ(scenes.FindNode("Board/Tile"), load->GetScene()->Find("Board/Tile"));
    EXPECT_EQ(scenes.FindNode("Music"), music.Get());  // kept nodes are found too
    EXPECT_EQ(scenes.FindNode("Hidden"), nullptr);     // inactive
    EXPECT_EQ(scenes.FindNode("Canvas"), nullptr);     // gone with its scene

    // A message reaches every active node of the loaded scenes, the kept ones too.
    log.clear();
    scenes.Broadcast("OnLevelStart");
    EXPECT_EQ(log, (std::vector<std::string>{"tile.OnLevelStart", "music.OnLevelStart"}));
}

TEST_F(Scenes, AdditiveLoadAndUnload) {
    scenes.Load("Title");
    app.RunFrame();
    host::Scene* title = scenes.ActiveScene();
    auto level = scenes.Load("Level", host::LoadMode::Additive);
    app.RunFrame();
    EXPECT_EQ(scenes.LoadedScenes().size(), 2u);
    EXPECT_EQ(scenes.ActiveScene(), title);  // an additive load does not take over
    // Makes Level the active scene, so that unloading it has to hand the role back to Title.
    ASSERT_TRUE(scenes.SetActiveScene(*level->GetScene()));

    log.clear();
    host::Handle<Node> board(level->GetScene()->Find("Board"));
    scenes.Unload(*level->GetScene());
    EXPECT_FALSE(board);       // at once
    EXPECT_TRUE(log.empty());  // the callbacks come at the end of the frame
    EXPECT_EQ(scenes.ActiveScene(), title);
    app.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"tile.OnDisable", "tile.OnDestroy"}));
}

TEST_F(Scenes, LeavingAFreeTreeJoinsTheActiveScene) {
    scenes.Load("Title");
    app.RunFrame();
    auto tree = Node::Create("tree");
    Node* leaf = Node::Create("leaf", tree.Get()).Get();
    // No Ref holds leaf, yet leaving its parent is accepted because the active scene takes it
    // over.
    ASSERT_TRUE(leaf->SetParent(nullptr));
    // Frees the old tree. The checks below read leaf afterwards, so it must be the scene that
    // keeps it alive.
    tree.Reset();
    EXPECT_EQ(leaf->GetScene(), scenes.ActiveScene());
    EXPECT_EQ(scenes.ActiveScene()->Find("leaf"), leaf);
}

TEST_F(Scenes, UnknownOrFailingSceneFailsTheLoad) {
    test::LogCapture capture;
    // Throws after a node and a Probe already exist. The half-built scene must be dropped without
    // waking, which the empty log confirms.
    scenes.Register("Broken", [](host::Scene& scene) {
        scene.CreateRoot("Half")->AddComponent<Probe>("half");
        throw std::runtime_error("missing layout");
    });
    for (const char* name : {"Nowhere", "Broken"}) {
        auto load = scenes.Load(name);
        // Failure is known as soon as Load returns, with no frame in between; a Wait started
        // afterwards still delivers it as an exception.
        EXPECT_TRUE(load->IsFailed()) << name;
        auto waiter = load->Wait();
        EXPECT_THROW(waiter.Result(), std::runtime_error) << name;
    }
    app.RunFrame();
    EXPECT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(capture.Contains("missing layout"));
    EXPECT_TRUE(scenes.LoadedScenes().empty());
    EXPECT_TRUE(log.empty());
}

TEST(SceneLifetime, EverythingIsFreedWithTheApp) {
    std::vector<std::string> log;
    sceneTrace = &log;
    // Declared outside the app's scope so that it can be asked after the app is gone.
    host::Handle<Node> kept;
    {
        host::App app{host::AppOptions{.virtualClock = true}};
        auto& scenes = app.Service<SceneManager>();
        scenes.Register("Level",
                        [](host::Scene& scene) { scene.CreateRoot("Board")->AddComponent<Probe>("tile"); });
        scenes.Load("Level");
        app.RunFrame();
        auto node = Node::Create("Kept");
        node->AddComponent<Probe>("kept");
        scenes.KeepAcrossLoads(*node);
        kept = node;
        // Replaces the first Level, so its Probe goes and a new one comes: one tile plus the kept
        // one makes 2.
        scenes.Load("Level");
        app.RunFrame();
        EXPECT_EQ(Probe::alive, 2);
    }
    EXPECT_FALSE(kept);
    // The local Ref was released before the app, being declared after it, so the app's teardown
    // had to free what was left.
    EXPECT_EQ(Probe::alive, 0);
    sceneTrace = nullptr;
}

}  // namespace
