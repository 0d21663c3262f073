#include "engine/base/delegate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/event.h"

namespace engine {
namespace {

struct Counter {
    int value = 0;
    void Add(int v) { value += v; }
    void Sub(int v) { value -= v; }
};

int g_free = 0;
void FreeAdd(int v) {
    g_free += v;
}
void FreeSub(int v) {
    g_free -= v;
}

TEST(Delegate, SameMethodSameObjectIsEqualAndHashesEqual) {
    Counter a, b;
    auto d1 = Delegate<void(int)>::Bind<&Counter::Add>(&a);
    auto d2 = Delegate<void(int)>::Bind<&Counter::Add>(&a);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(d1.Hash(), d2.Hash());
    // Both the object and the method belong to the identity: changing either one makes the
    // delegates differ.
    EXPECT_NE(d1, (Delegate<void(int)>::Bind<&Counter::Add>(&b)));
    EXPECT_NE(d1, (Delegate<void(int)>::Bind<&Counter::Sub>(&a)));
    d1(3);
    EXPECT_EQ(a.value, 3);
    // The set merges d1 and d2 only because equal delegates also have equal hashes.
    std::unordered_set<Delegate<void(int)>> set{d1, d2};
    EXPECT_EQ(set.size(), 1u);
}

TEST(Delegate, ClosuresAreNewIdentitiesEachTime) {
    int x = 0;
    auto make = [&] { return Delegate<void(int)>([&x](int v) { x += v; }); };
    auto c1 = make();
    auto c2 = make();
    EXPECT_NE(c1, c2);
    EXPECT_EQ(c1, c1);
    // A copy keeps the identity of its source, so a stored closure can be used later to
    // unsubscribe.
    auto copy = c1;
    EXPECT_EQ(copy, c1);
    c1(2);
    c2(3);
    EXPECT_EQ(x, 5);
    // A capture-less lambda is a closure too, not a free function.
    Delegate<void(int)> n1([](int) {});
    Delegate<void(int)> n2([](int) {});
    EXPECT_NE(n1, n2);
}

TEST(Delegate, FreeFunctionsCompareByFunction) {
    Delegate<void(int)> p1(&FreeAdd), p2(&FreeAdd), p3(&FreeSub);
    EXPECT_EQ(p1, p2);
    EXPECT_NE(p1, p3);
    EXPECT_EQ(Delegate<void(int)>::Bind<&FreeAdd>(), Delegate<void(int)>::Bind<&FreeAdd>());
    // The counter is global to both functions, so it is zeroed first; then 4 is added and 1 taken
    // away, leaving 3.
    g_free = 0;
    p1(4);
    p3(1);
    EXPECT_EQ(g_free, 3);
    EXPECT_FALSE(Delegate<void(int)>());
}

TEST(Event, RaisesInSubscriptionOrderAndIgnoresDuplicates) {
    std::vector<int> order;
    struct Rec {
        std::vector<int>* out;
        int id;
        void On(int) { out->push_back(id); }
    };
    Rec r1{&order, 1}, r2{&order, 2}, r3{&order, 3};
    Event<int> e;
    e.Raise(0);  // nobody subscribed: nothing happens
    e.Subscribe(Delegate<void(int)>::Bind<&Rec::On>(&r2));
    e.Subscribe(Delegate<void(int)>::Bind<&Rec::On>(&r1));
    // Equal to the first subscription, so it adds no second call and does not move r2 behind r1.
    e.Subscribe(Delegate<void(int)>::Bind<&Rec::On>(&r2));
    e.Subscribe(Delegate<void(int)>::Bind<&Rec::On>(&r3));
    e.Raise(0);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    order.clear();
    e.Unsubscribe(Delegate<void(int)>::Bind<&Rec::On>(&r1));
    e.Raise(0);
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
}

TEST(Event, ChangesDuringARaise) {
    Event<> e;
    std::vector<std::string> calls;
    // Declared before the closure that refers to it and assigned afterwards; the closure reads it
    // when the raise runs.
    Event<>::Handler second;
    Event<>::Handler late([&] { calls.push_back("late"); });
    Event<>::Handler first([&] {
        calls.push_back("first");
        e.Unsubscribe(second);  // removed before its turn: not called
        e.Subscribe(late);      // added during the raise: first called by the next one
    });
    second = Event<>::Handler([&] { calls.push_back("second"); });
    e.Subscribe(first);
    e.Subscribe(second);
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(e.Count(), 2u);
    calls.clear();
    e.Raise();
    // In this raise, removing second finds nothing and adding late again is a duplicate, so each
    // remaining handler runs once.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));

    // A handler that throws ends the raise; the list stays usable.
    Event<int> t;
    // Clearing from inside drops the subscription that is being run, and the throw then leaves the
    // raise midway.
    Event<int>::Handler boom([&](int) {
        t.Clear();
        throw std::runtime_error("boom");
    });
    t.Subscribe(boom);
    EXPECT_THROW(t.Raise(1), std::runtime_error);
    EXPECT_TRUE(t.Empty());
    // A count of 1 right away shows that the event no longer believes it is in a raise.
    t.Subscribe(boom);
    EXPECT_EQ(t.Count(), 1u);
}

// A subscription ends with its owner, whichever of the two goes first.
TEST(Event, ASubscriptionEndsItselfAndOutlivesItsEventSafely) {
    int calls = 0;
    Event<>::Handler count([&calls] { ++calls; });
    Event<> e;
    {
        Subscription s = e.Connect(count);
        EXPECT_TRUE(s.Connected());
        e.Raise();
        Subscription moved = std::move(s);  // the moved-from one ends nothing
        e.Raise();
        EXPECT_EQ(e.Count(), 1u);
    }
    e.Raise();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(e.Empty());

    // The event dies first: the subscription says so and ends nothing.
    Subscription orphan;
    {
        Event<> shortLived;
        orphan = shortLived.Connect(count);
        EXPECT_TRUE(orphan.Connected());
    }
    EXPECT_FALSE(orphan.Connected());
    orphan.Reset();

    // Ended while the event is raised: not called after its end, the list closed afterwards.
    Subscription second;
    Event<>::Handler first([&] {
        second.Reset();
        ++calls;
    });
    Subscription firstSub = e.Connect(first);
    second = e.Connect(Event<>::Handler([&] { calls += 100; }));
    calls = 0;
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.Count(), 1u);

    // Assigning over a subscription ends the old one.
    firstSub = e.Connect(count);
    calls = 0;
    e.Raise();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
