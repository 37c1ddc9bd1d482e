/*
 * Records each component lifecycle call as a string in one shared log and compares the whole log
 * with an exact expected sequence, so both missing and extra calls fail. The fixture points the
 * global trace at its log and owns an app with a virtual clock; the table cases run against a new
 * fixture and push their own markers into the same log. The routine tests count live coroutine
 * frames instead, to show when a stopped routine is really destroyed. The last test works without
 * an app, sets the trace itself and checks that no Recorder is left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/core/app.h"
#include "host/core/handle.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "support/log_capture.h"

namespace {

using host::Node;
using host::Ref;

// Must point at a live vector whenever a Recorder hook can run, because Note dereferences it
// without a check.
std::vector<std::string>* trace = nullptr;

// Writes "tag.Hook" for every lifecycle call and runs the action set for that hook, if any.
struct Recorder : host::Component {
    // Constructed minus destroyed instances, shared by the whole test binary.
    static inline int alive = 0;
    explicit Recorder(std::string recorderTag) : tag(std::move(recorderTag)) { ++alive; }
    ~Recorder() override { --alive; }

    std::string tag;
    // Keys are the names passed to Note, so LateUpdate is keyed "Late". A key that matches no hook
    // is never run and raises no error.
    std::map<std::string, std::function<void()>> on;

    void Note(const char* hook) {
        // Written before the action runs, so whatever the action triggers lands after this entry:
        // "a.Awake" comes before the "b.Awake" it causes.
        trace->push_back(tag + "." + hook);
        if (auto it = on.find(hook); it != on.end()) {
            // Runs a copy because an action may erase its own map entry, as DestroyDuringUpdate
            // does. Calling it->second in place would destroy the function while it is still
            // executing.
            auto action = it->second;
            action();
        }
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("Late"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Members are public because the case lambdas are not members of the fixture, yet call Frame on
// it.
class Lifecycle : public ::testing::Test {
  public:
    Lifecycle() { trace = &log; }
    ~Lifecycle() override { trace = nullptr; }

    void Frame() {
        // The marker goes in first, so everything after a "|" happened during or after that frame.
        log.push_back("|");
        app.RunFrame();
    }

    std::vector<std::string> log;
    host::App app{host::AppOptions{.virtualClock = true}};
};

// The name becomes part of the gtest test name, so it must be unique in the table and hold only
// characters gtest accepts there.
struct LifecycleCase {
    const char* name;
    std::function<void(Lifecycle&, std::vector<std::string>&)> run;
    std::vector<std::string> expected;
};

class LifecycleOrder : public Lifecycle, public ::testing::WithParamInterface<LifecycleCase> {};

// Frames are written as "|" in the traces.
const LifecycleCase kLifecycleCases[] = {
    {"AddedToActiveNode",
     [](Lifecycle& t, auto&) {
         auto node = Node::Create("n");
         // Awake and OnEnable run inside AddComponent, while Start waits for the next frame and
         // comes right before the first Update. The second frame therefore shows only Update and
         // Late.
         node->AddComponent<Recorder>("a");
         t.Frame();
         t.Frame();
         node->DestroyImmediate();
     },
     {"a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "a.Late", "|", "a.Update", "a.Late", "a.OnDisable",
      "a.OnDestroy"}},
    {"AddedToInactiveNodeWaitsForActivation",
     [](Lifecycle& t, auto& log) {
         auto node = Node::Create("n");
         node->SetActive(false);
         auto& a = node->AddComponent<Recorder>("a");
         // Neither the node nor the component is on at this point and the component has not woken,
         // so this logs nothing and the trace opens with the frame marker.
         a.SetEnabled(false);
         t.Frame();
         log.push_back("activate");
         node->SetActive(true);  // wakes, but stays disabled
         t.Frame();
         log.push_back("enable");
         // The component woke earlier, so enabling it gives OnEnable alone; the Start it still
         // owes comes in the next frame.
         a.SetEnabled(true);
         t.Frame();
         node->SetActive(false);
         node->SetActive(true);  // no second Awake or Start
         t.Frame();
     },
     {"|", "activate", "a.Awake", "|", "enable", "a.OnEnable", "|", "a.Start", "a.Update", "a.Late",
      "a.OnDisable", "a.OnEnable", "|", "a.Update", "a.Late"}},
    {"SubtreeActivatesAndDeactivatesInOrder",
     [](Lifecycle&, auto& log) {
         auto root = Node::Create("root");
         root->SetActive(false);
         auto child = Node::Create("child", root.Get());
         auto grandchild = Node::Create("grandchild", child.Get());
         root->AddComponent<Recorder>("a");
         child->AddComponent<Recorder>("b");
         grandchild->AddComponent<Recorder>("c");
         // Added after the children's components, yet a2 wakes before b: a node goes through its
         // own components in the order added, then descends into its children. Deactivation
         // follows the same order, not the reverse.
         root->AddComponent<Recorder>("a2");
         root->SetActive(true);
         log.push_back("off");
         root->SetActive(false);
     },
     {"a.Awake", "a.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable",
      "off", "a.OnDisable", "a2.OnDisable", "b.OnDisable", "c.OnDisable"}},
    {"DeactivatingInsideTheActivatingCall",
     [](Lifecycle&, auto& log) {
         auto root = Node::Create("root");
         root->SetActive(false);
         auto child = Node::Create("child", root.Get());
         auto& a = root->AddComponent<Recorder>("a");
         child->AddComponent<Recorder>("b");
         auto& a2 = root->AddComponent<Recorder>("a2");
         // a's OnEnable switches the child off: b never wakes. a2 disables itself while waking.
         a.on["OnEnable"] = [child] { child->SetActive(false); };
         // Disabled inside its own Awake, a2 gets no OnEnable afterwards, and so no OnDisable
         // either.
         a2.on["Awake"] = [&a2] { a2.SetEnabled(false); };
         root->SetActive(true);
         log.push_back("child on");
         // The activation of root passed b over, so b's first Awake happens here and not earlier.
         child->SetActive(true);
     },
     {"a.Awake", "a.OnEnable", "a2.Awake", "child on", "b.Awake", "b.OnEnable"}},
    {"EnablingAnotherInsideTheActivatingCall",
     [](Lifecycle&, auto&) {
         auto root = Node::Create("root");
         root->SetActive(false);
         auto other = Node::Create("other");
         other->SetActive(false);
         auto& a = root->AddComponent<Recorder>("a");
         other->AddComponent<Recorder>("b");
         a.on["Awake"] = [other] { other->SetActive(true); };  // nested, runs to completion first
         root->SetActive(true);
     },
     {"a.Awake", "b.Awake", "b.OnEnable", "a.OnEnable"}},
    {"DisabledBeforeFirstFrameStartsWhenEnabled",
     [](Lifecycle& t, auto&) {
         auto node = Node::Create("n");
         auto& a = node->AddComponent<Recorder>("a");
         // Disabling before the first frame postpones Start rather than dropping it: the next
         // frame runs nothing, and Start comes in the first frame that finds the component
         // enabled.
         a.SetEnabled(false);
         t.Frame();
         a.SetEnabled(true);
         t.Frame();
         node->DestroyImmediate();
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "|", "a.OnEnable", "|", "a.Start", "a.Update", "a.Late",
      "a.OnDisable", "a.OnDestroy"}},
    {"DestroyDuringUpdate",
     [](Lifecycle& t, auto& log) {
         // Both components start before either one updates, which gives a.Start, b.Start,
         // a.Update.
         auto first = Node::Create("first");
         auto second = Node::Create("second");
         auto& a = first->AddComponent<Recorder>("a");
         // A Ref keeps the component object alive past its node's destruction, so HasNode can
         // still be read at the end.
         auto b = host::RefOf(second->AddComponent<Recorder>("b"));
         host::Handle<Node> secondHandle(second);
         host::Handle<Recorder> bHandle(b);
         a.on["Update"] = [&] {
             second->Destroy();
             // Handles turn false as soon as Destroy is called, although the Refs still hold the
             // objects and OnDisable and OnDestroy have yet to run.
             log.push_back(secondHandle || bHandle ? "still alive" : "dead at once");
             // Makes the action one-shot. Left in place, it would log "dead at once" again in the
             // second frame.
             a.on.erase("Update");
         };
         t.Frame();  // b does not update once destroyed; it goes at the end of the frame
         t.Frame();
         EXPECT_EQ(second->ChildCount(), 0u);
         EXPECT_FALSE(b->HasNode());
         first->DestroyImmediate();
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "|", "a.Start", "b.Start", "a.Update", "dead at once",
      "a.Late", "b.OnDisable", "b.OnDestroy", "|", "a.Update", "a.Late", "a.OnDisable", "a.OnDestroy"}},
    {"NeverWokenComponentGetsNoDestroyCalls",
     [](Lifecycle& t, auto&) {
         auto node = Node::Create("n");
         node->SetActive(false);
         node->AddComponent<Recorder>("a");
         // OnDestroy pairs with Awake. This component never woke, so the frame that removes it
         // adds only its marker.
         node->Destroy();
         t.Frame();
     },
     {"|"}},
    {"ReparentingUnderAnInactiveParent",
     [](Lifecycle&, auto& log) {
         auto off = Node::Create("off");
         off->SetActive(false);
         auto node = Node::Create("n");
         node->AddComponent<Recorder>("a");
         // Moving under an inactive parent acts like a deactivation. Moving back out gives
         // OnEnable alone, since Awake has already run.
         node->SetParent(off.Get());
         log.push_back("back");
         node->SetParent(nullptr);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "back", "a.OnEnable"}},
    {"DestroyingOneComponent",
     [](Lifecycle& t, auto& log) {
         auto node = Node::Create("n");
         auto& a = node->AddComponent<Recorder>("a");
         node->AddComponent<Recorder>("b");
         // Lookups skip the component from here on and it never starts or updates, but its
         // OnDisable and OnDestroy wait until after b.Late. The node itself stays, with one
         // component left.
         a.Destroy();
         log.push_back(a.IsExpired() && node->GetComponent<Recorder>()->tag == "b" ? "skipped" : "found");
         t.Frame();
         log.push_back(std::to_string(node->Components().size()));
         node->DestroyImmediate();
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "skipped", "|", "b.Start", "b.Update", "b.Late",
      "a.OnDisable", "a.OnDestroy", "1", "b.OnDisable", "b.OnDestroy"}},
};

TEST_P(LifecycleOrder, Trace) {
    const LifecycleCase& c = GetParam();
    c.run(*this, log);
    // The nodes local to the case have been released by now, so a hook fired by that release would
    // show up as an extra entry.
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleOrder, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, FailingHookIsLoggedAndTheOthersStillRun) {
    test::LogCapture capture;
    auto node = Node::Create("n");
    node->SetActive(false);
    auto& a = node->AddComponent<Recorder>("a");
    node->AddComponent<Recorder>("b");
    // The exception must not leave SetActive: it is logged, a still gets its OnEnable, and b wakes
    // as usual.
    a.on["Awake"] = [] { throw std::runtime_error("broken"); };
    node->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    // Asserted rather than expected, because the next line indexes the first error.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].message.find("broken"), std::string::npos);
    node->DestroyImmediate();
}

// ---- routines

struct Lock {
    // Falls only when a coroutine frame is destroyed along with its locals, so zero proves the
    // routine is gone and not merely suspended.
    static inline int held = 0;
    Lock() { ++held; }
    ~Lock() { --held; }
    // A copy would lower the count on destruction without having raised it.
    Lock(const Lock&) = delete;
};

struct Ticker : host::Component {
    int ticks = 0;
    void OnEnable() override { StartRoutine(Run()); }
    host::Task<> Run() {
        Lock lock;
        // The loop has no exit, so the routine ends only when its frame is destroyed while
        // suspended at the wait.
        for (;;) {
            co_await host::NextFrame();
            ++ticks;
        }
    }
};

TEST_F(Lifecycle, RoutinesStopWhenTheNodeIsDisabledOrDestroyed) {
    auto parent = Node::Create("parent");
    auto node = Node::Create("n", parent.Get());
    auto ticker = host::RefOf(node->AddComponent<Ticker>());  // read after the node is gone
    app.RunFrame();
    app.RunFrame();
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_EQ(Lock::held, 1);

    parent->SetActive(false);  // an ancestor switched off stops the routine
    EXPECT_EQ(Lock::held, 0);
    EXPECT_TRUE(ticker->Tasks().IsEmpty());
    app.RunFrame();
    EXPECT_EQ(ticker->ticks, 2);

    // The count goes on from 2 to 3 because ticks belongs to the component, not to the routine
    // that was stopped.
    parent->SetActive(true);  // OnEnable starts a new one
    app.RunFrame();
    EXPECT_EQ(ticker->ticks, 3);
    node->Destroy();
    EXPECT_EQ(Lock::held, 0);  // at once, not at the end of the frame
    app.RunFrame();
    EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(Lifecycle, RoutineOnADisabledOrDestroyedComponentIsRefused) {
    for (const bool destroyed : {false, true}) {
        test::LogCapture capture;
        auto node = Node::Create("n");
        // The flag picks the reason for refusal: the first pass has an inactive node, the second
        // an active node whose component gets destroyed.
        node->SetActive(destroyed);
        auto& ticker = node->AddComponent<Ticker>();
        if (destroyed) ticker.Destroy();  // still live until the end of the frame
        // In the second pass OnEnable had already started a routine, which Destroy stopped, so
        // this call accounts for the single error in either pass. The refused task must leave no
        // Lock held.
        ticker.StartRoutine(ticker.Run());
        EXPECT_TRUE(ticker.Tasks().IsEmpty());
        EXPECT_EQ(Lock::held, 0);
        EXPECT_EQ(capture.Errors().size(), 1u);
        app.RunFrame();
    }
}

TEST_F(Lifecycle, ANodePlacedUnderADestroyedOneGoesWithIt) {
    auto doomed = Node::Create("doomed");
    doomed->Destroy();
    auto moved = Node::Create("moved");
    moved->AddComponent<Recorder>("m");
    // m had already woken, so it gets OnDisable and OnDestroy at the end of the frame even though
    // it joined after Destroy was called.
    moved->SetParent(doomed.Get(), false);
    auto made = Node::Create("made", doomed.Get());
    made->AddComponent<Recorder>("n");  // never wakes
    EXPECT_FALSE(host::Handle<Node>(moved).IsAlive());
    EXPECT_FALSE(host::Handle<Node>(made).IsAlive());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"m.Awake", "m.OnEnable", "|", "m.OnDisable", "m.OnDestroy"}));
}

TEST_F(Lifecycle, ComponentMayOutliveItsNodeInATask) {
    Ref<Recorder> kept;
    {
        auto node = Node::Create("n");
        kept = host::RefOf(node->AddComponent<Recorder>("a"));
        node->Destroy();
        app.RunFrame();
    }
    EXPECT_FALSE(kept->HasNode());
    EXPECT_THROW((void)kept->GetNode(), host::DeadReference);
    EXPECT_FALSE(kept->IsActiveAndEnabled());
}

TEST(LifecycleWithoutApp, DestroyIsImmediateAndFreeTreesAreFreed) {
    std::vector<std::string> log;
    trace = &log;
    {
        auto node = Node::Create("n");
        auto child = Node::Create("c", node.Get());
        child->AddComponent<Recorder>("a");
        // With no app there is no end of frame to wait for, so the hooks run before Destroy
        // returns.
        node->Destroy();
        EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
        EXPECT_EQ(node->ChildCount(), 0u);
        // A free tree dropped without Destroy ends quietly.
        auto other = Node::Create("o");
        other->AddComponent<Recorder>("b");
    }
    // The counter spans the whole run, so a Recorder leaked by an earlier test in the same process
    // fails here too.
    EXPECT_EQ(Recorder::alive, 0);
    trace = nullptr;
}

}  // namespace
