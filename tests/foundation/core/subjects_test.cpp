/*
 * Tests the observer table that files listeners by event interface, along with the transition
 * events and the per-run singleton. SubscribeSubjects puts a listener under every interface its
 * SubjectListener base names, and Notify hands each one under a given interface to a callback. The
 * order of places, removal during a walk and lists kept across growth are checked because callers
 * can see their effects. The final tests show that publishing logs before it raises and that a
 * singleton lasts as long as its app.
 */
#include "foundation/core/subjects.h"

#include <gtest/gtest.h>

#include <utility>

#include "foundation/core/singleton.h"
#include "support/log_capture.h"

namespace {

// Inherited virtually, so a listener with several event interfaces has one ISubjectEvent base and
// converts to it without ambiguity.
struct IHitEvent : virtual foundation::ISubjectEvent {
    virtual void OnHit(int amount) = 0;
};
struct ICascadeEvent : virtual foundation::ISubjectEvent {
    virtual void OnCascade() = 0;
};

struct Both : foundation::SubjectListener<IHitEvent, ICascadeEvent> {
    int hits = 0;
    int cascades = 0;
    void OnHit(int amount) override { hits += amount; }
    void OnCascade() override { ++cascades; }
};
struct Hits : foundation::SubjectListener<IHitEvent> {
    explicit Hits(std::string name) : name(std::move(name)) {}
    std::string name;
    void OnHit(int) override {}
};

std::vector<std::string> Names(foundation::SubjectManager& manager) {
    std::vector<std::string> names;
    // The cast holds only while Hits objects are the sole listeners in the manager, so don't use
    // this helper where a Both is subscribed.
    for (auto* hit : manager.GetSubject<IHitEvent>())
        names.push_back(static_cast<Hits*>(hit)->name);
    return names;
}

TEST(SubjectManager, FilesAListenerUnderEverySubjectItImplements) {
    foundation::SubjectManager manager;
    Both both;
    manager.SubscribeSubjects(both);
    manager.SubscribeSubjects(both);  // twice is once
    manager.Notify<IHitEvent>([](IHitEvent& e) { e.OnHit(3); });
    manager.Notify<ICascadeEvent>([](ICascadeEvent& e) { e.OnCascade(); });
    EXPECT_EQ(both.hits, 3);
    EXPECT_EQ(both.cascades, 1);

    manager.UnsubscribeSubjects(both);
    EXPECT_TRUE(manager.GetSubject<IHitEvent>().empty());
    EXPECT_TRUE(manager.GetSubject<ICascadeEvent>().empty());
}

TEST(SubjectManager, UnknownSubjectsAndTheMarkerItselfAreNoOps) {
    foundation::SubjectManager manager;
    EXPECT_TRUE(manager.GetSubject<IHitEvent>().empty());
    Both both;
    // Filing under the marker interface leaves no entry, as the counts below show, and removing a
    // listener that was never filed does no harm.
    manager.SubscribeSubjectSpecific<foundation::ISubjectEvent>(both);
    manager.UnsubscribeSubjects(both);
    EXPECT_EQ(manager.Count<IHitEvent>(), 0u);
    EXPECT_EQ(manager.Count<foundation::ISubjectEvent>(), 0u);
}

TEST(SubjectManager, ANewSubscriberTakesTheMostRecentlyFreedPlace) {
    foundation::SubjectManager manager;
    Hits a("a"), b("b"), c("c"), d("d"), e("e");
    for (auto* hits : {&a, &b, &c})
        manager.SubscribeSubjects(*hits);
    // The middle place is freed, so d lands between a and c instead of at the end.
    manager.UnsubscribeSubjects(b);
    manager.SubscribeSubjects(d);
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"a", "d", "c"}));

    // Places are reused last freed first: c's goes to e and then a's goes to b, which gives b, d,
    // e.
    manager.UnsubscribeSubjects(a);
    manager.UnsubscribeSubjects(c);
    manager.SubscribeSubjects(e);
    manager.SubscribeSubjects(b);
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"b", "d", "e"}));
}

TEST(SubjectManager, ListenerRemovedDuringANotificationIsNotCalled) {
    foundation::SubjectManager manager;
    Both first, second;
    manager.SubscribeSubjects(first);
    manager.SubscribeSubjects(second);
    // The first callback removes the second listener before its turn, so the walk has to notice
    // removals as it goes and not work from a copy taken at the start.
    manager.Notify<IHitEvent>([&](IHitEvent& e) {
        e.OnHit(1);
        manager.UnsubscribeSubjects(second);
    });
    EXPECT_EQ(first.hits, 1);
    EXPECT_EQ(second.hits, 0);
}

// Each number makes a separate interface type, and so a separate subject in the manager.
template <int N>
struct IOtherEvent : virtual foundation::ISubjectEvent {};
template <class Numbers>
struct ListensToOthers;
// Unpacks the numbers into one SubjectListener with an interface for each, so a single object can
// be filed under 40 subjects.
template <int... N>
struct ListensToOthers<std::integer_sequence<int, N...>> : foundation::SubjectListener<IOtherEvent<N>...> {};

TEST(SubjectManager, AKeptListHearsWhoeverIsFiledLaterAndOutlivesTheTableGrowing) {
    foundation::SubjectManager manager;
    // Kept while nobody is filed under the event, so the list has to pick up later subscribers by
    // itself.
    const auto kept = manager.Keep<IHitEvent>();
    Both first, second;
    manager.SubscribeSubjects(first);
    // Enough other subjects that the manager's table grows several times under the kept list.
    ListensToOthers<std::make_integer_sequence<int, 40>> others;
    manager.SubscribeSubjects(others);
    manager.SubscribeSubjects(second);
    kept.Notify([](IHitEvent& e) { e.OnHit(2); });
    EXPECT_EQ(first.hits, 2);
    EXPECT_EQ(second.hits, 2);

    // With first gone, the call with 1 takes second from 2 to 3. The call with 5 comes after both
    // have left and reaches nobody.
    manager.UnsubscribeSubjects(first);
    kept.Notify([](IHitEvent& e) { e.OnHit(1); });
    manager.UnsubscribeSubjects(second);
    kept.Notify([](IHitEvent& e) { e.OnHit(5); });
    EXPECT_EQ(first.hits, 2);
    EXPECT_EQ(second.hits, 3);
    EXPECT_EQ(manager.Count<IHitEvent>(), 0u) << "a kept list of nobody counts as none";
}

TEST(TransitionEvents, PublishLogsThenRaises) {
    test::LogCapture capture;
    foundation::PopupEvent popups;
    popups.PublishOnDidLeave();  // no handler: only the line
    int raised = 0;
    auto subscription = popups.onDidLeave.Connect([&] { ++raised; });
    popups.PublishOnDidLeave();
    EXPECT_EQ(raised, 1);
    // Two publishes give two lines but one raise, since the handler was connected between them.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].level, host::LogLevel::Verbose);
    EXPECT_EQ(capture.Lines()[0].message, "PopupEvent.PublishOnDidLeave START");
}

struct Counter : foundation::Singleton<Counter> {
    int value = 0;
};

TEST(Singleton, OneInstancePerAppRun) {
    {
        host::App app({.virtualClock = true});
        // Find only looks and gives null before first use; Instance is what creates the object.
        EXPECT_EQ(Counter::Find(), nullptr);
        Counter::Instance().value = 5;
        EXPECT_EQ(&Counter::Instance(), Counter::Find());
        EXPECT_EQ(Counter::Instance().value, 5);
    }
    // The first app ended with the block above and took its counter along, so this one starts from
    // 0 instead of 5.
    host::App relaunched({.virtualClock = true});
    EXPECT_EQ(Counter::Instance().value, 0);
}

}  // namespace
