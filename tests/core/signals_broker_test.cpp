/*
 * Pins down the order in which a signals broker calls its handlers, and what happens when handlers
 * change subscriptions, dispatch again or throw. Handlers sit in numbered slots that are walked
 * from the front; a removed one leaves a hole, and the hole emptied last is filled first. During a
 * walk of a type, removals count at once and additions wait until the walk is over. Most tests
 * have listeners write into a shared journal and compare it after each dispatch, with Take
 * emptying it in between.
 */
#include "core/signals_broker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Vant::Games::Core {
namespace {

// The value marks which dispatch a journal line comes from, which matters once dispatches are
// nested.
struct Ping {
    int value = 0;
};
struct Pong {};
struct Other {};

// Records every call as "<name>:<value>" so the order of the handlers is visible.
struct Listener {
    std::string name;
    // Not owned: the journal must outlive the listener.
    std::vector<std::string>* journal;
    void OnPing(const Ping& p) { journal->push_back(name + ":" + std::to_string(p.value)); }
    void OnPong(const Pong&) { journal->push_back(name + ":pong"); }
    // Builds a new action at each call, yet all of them compare equal, as identity is the object's
    // address plus the method. That is why Unsubscribe can be given a fresh one, and why a
    // listener must not be moved while subscribed.
    Action<Ping> PingHandler() { return Action<Ping>::Bind<&Listener::OnPing>(this); }
};

class SignalsBrokerTest : public ::testing::Test {
  protected:
    Listener Make(const std::string& name) { return Listener{name, &journal}; }
    // Empties the journal as it reads it, so the next comparison sees just what came after.
    std::vector<std::string> Take() {
        auto out = journal;
        journal.clear();
        return out;
    }

    SignalsBroker broker;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(SignalsBrokerTest, RemovedSlotIsTakenByTheNextSubscriber) {
    auto a = Make("A"), b = Make("B"), c = Make("C"), d = Make("D");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(b.PingHandler());
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Dispatch(Ping{1});
    EXPECT_EQ(Take(), (Journal{"A:1", "B:1", "C:1"}));

    broker.Unsubscribe<Ping>(b.PingHandler());
    broker.Subscribe<Ping>(d.PingHandler());
    broker.Dispatch(Ping{2});
    // D subscribed last but is called before C, because it took slot 1, which B had left.
    EXPECT_EQ(Take(), (Journal{"A:2", "D:2", "C:2"}));
}

TEST_F(SignalsBrokerTest, MostRecentlyEmptiedSlotIsTakenFirst) {
    auto a = Make("A"), b = Make("B"), c = Make("C"), d = Make("D"), e = Make("E"), f = Make("F");
    for (auto* l : {&a, &b, &c, &d}) {
        broker.Subscribe<Ping>(l->PingHandler());
    }
    broker.Unsubscribe<Ping>(b.PingHandler());  // hole at 1
    broker.Unsubscribe<Ping>(c.PingHandler());  // hole at 2, the most recent
    broker.Subscribe<Ping>(e.PingHandler());    // takes 2
    // The slots now hold A, a hole, E and D; the walk passes over the hole.
    broker.Dispatch(Ping{0});
    EXPECT_EQ(Take(), (Journal{"A:0", "E:0", "D:0"}));
    broker.Subscribe<Ping>(f.PingHandler());  // takes 1
    broker.Subscribe<Ping>(b.PingHandler());  // no hole left: at the end
    broker.Dispatch(Ping{1});
    EXPECT_EQ(Take(), (Journal{"A:1", "F:1", "E:1", "D:1", "B:1"}));
}

TEST_F(SignalsBrokerTest, RemovingTheLastEntryStartsTheSetAfresh) {
    auto a = Make("A"), b = Make("B"), c = Make("C");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(b.PingHandler());
    broker.Unsubscribe<Ping>(a.PingHandler());  // hole at 0
    broker.Unsubscribe<Ping>(b.PingHandler());  // empty: holes forgotten
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Dispatch(Ping{5});
    // Had the holes 0 and 1 been kept, C would have taken 1, the most recent, and A would have
    // taken 0, giving A before C. The order C, A proves that counting began again at 0.
    EXPECT_EQ(Take(), (Journal{"C:5", "A:5"}));
    // The set of the type stays in place even after it has become empty.
    EXPECT_TRUE(broker.HasSet(SignalType::Of<Ping>()));
}

TEST_F(SignalsBrokerTest, SameMethodOfSameObjectIsOneEntry) {
    auto a = Make("A");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(Action<Ping>::Bind<&Listener::OnPing>(&a));
    EXPECT_EQ(broker.SubscriberCount<Ping>(), 1u);
    broker.Dispatch(Ping{1});
    EXPECT_EQ(Take(), (Journal{"A:1"}));

    broker.Unsubscribe<Ping>(a.PingHandler());
    broker.Dispatch(Ping{2});
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(broker.SubscriberCount<Ping>(), 0u);
}

TEST_F(SignalsBrokerTest, TwoClosuresOverTheSameCodeAreTwoEntries) {
    int calls = 0;
    // Each call wraps a new closure. The actions share their code but not their identity, so
    // removing the first leaves the second: 2 calls, then 1 more, make 3.
    auto make = [&] { return Action<Ping>([&calls](const Ping&) { ++calls; }); };
    auto first = make();
    auto second = make();
    broker.Subscribe<Ping>(first);
    broker.Subscribe<Ping>(second);
    broker.Dispatch(Ping{});
    EXPECT_EQ(calls, 2);
    broker.Unsubscribe<Ping>(first);
    broker.Dispatch(Ping{});
    EXPECT_EQ(calls, 3);
}

TEST_F(SignalsBrokerTest, HandlersReceiveACopyOfTheRecord) {
    Ping source{1};
    auto c = Make("C");
    // Runs before C and overwrites the caller's own record. C still receives 1, so the walk works
    // on a copy taken before the first handler.
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping&) { source.value = 99; }));
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Dispatch(source);
    EXPECT_EQ(Take(), (Journal{"C:1"}));
}

TEST_F(SignalsBrokerTest, OnlyTheExactTypeSelectsTheReceivers) {
    auto a = Make("A");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Pong>(Action<Pong>::Bind<&Listener::OnPong>(&a));
    broker.Dispatch(Pong{});
    EXPECT_EQ(Take(), (Journal{"A:pong"}));
}

TEST_F(SignalsBrokerTest, DispatchWithNobodySubscribedDoesNothing) {
    EXPECT_NO_THROW(broker.Dispatch(Other{}));  // never subscribed
    // Dispatching does not create a set for the type; only subscribing does.
    EXPECT_FALSE(broker.HasSet(SignalType::Of<Other>()));
    auto a = Make("A");
    broker.Unsubscribe<Ping>(a.PingHandler());  // unknown type, unknown handler
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Unsubscribe<Ping>(a.PingHandler());
    EXPECT_NO_THROW(broker.Dispatch(Ping{}));
    EXPECT_TRUE(Take().empty());
}

TEST_F(SignalsBrokerTest, HandlerErrorStopsTheWalkAndReachesTheCaller) {
    auto a = Make("A"), c = Make("C");
    bool fail = true;
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        // Written before the throw, so the journal shows that the handler was reached.
        journal.push_back("B:" + std::to_string(p.value));
        if (fail) {
            throw std::runtime_error("handler failed");
        }
    }));
    broker.Subscribe<Ping>(c.PingHandler());

    EXPECT_THROW(broker.Dispatch(Ping{1}), std::runtime_error);
    // The handlers after the failing one are not called in this dispatch, hence no C.
    EXPECT_EQ(Take(), (Journal{"A:1", "B:1"}));

    // The lock was released and the set is intact: everyone is called next time.
    fail = false;
    broker.Dispatch(Ping{2});
    EXPECT_EQ(Take(), (Journal{"A:2", "B:2", "C:2"}));
}

TEST_F(SignalsBrokerTest, NestedDispatchCompletesBeforeTheOuterWalkGoesOn) {
    auto a = Make("A"), c = Make("C"), x = Make("X");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        journal.push_back("B:" + std::to_string(p.value));
        broker.Dispatch(Pong{});
        // Ends the recursion: Ping 1 sends Ping 2, which sends no further Ping.
        if (p.value < 2) {
            broker.Dispatch(Ping{p.value + 1});  // same type, re-entrant
        }
    }));
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Subscribe<Pong>(Action<Pong>::Bind<&Listener::OnPong>(&x));

    broker.Dispatch(Ping{1});
    // The inner walk for value 2 runs through to C:2 before the outer one gets to C:1, which is
    // why the values come out of order at the end.
    EXPECT_EQ(Take(), (Journal{"A:1", "B:1", "X:pong", "A:2", "B:2", "X:pong", "C:2", "C:1"}));
}

TEST_F(SignalsBrokerTest, HandlerMayChangeSubscriptionsOfOtherTypes) {
    auto x = Make("X");
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping&) {
        // Pong is not being walked at this point, so the subscription counts at once and the
        // dispatch on the next line already reaches X.
        broker.Subscribe<Pong>(Action<Pong>::Bind<&Listener::OnPong>(&x));
        broker.Dispatch(Pong{});
    }));
    broker.Dispatch(Ping{});
    EXPECT_EQ(Take(), (Journal{"X:pong"}));
}

// Subscription changes of the type being dispatched: removals take effect for the running walk at once,
// additions are first called by the next dispatch, and the order afterwards is as if the changes had been
// made after the dispatch.
TEST_F(SignalsBrokerTest, UnsubscribingALaterHandlerDuringTheWalkSkipsIt) {
    auto a = Make("A"), c = Make("C"), d = Make("D");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        journal.push_back("B:" + std::to_string(p.value));
        // Limits the changes to the first dispatch; the second one just shows the resulting order.
        if (p.value == 1) {
            broker.Unsubscribe<Ping>(c.PingHandler());
            broker.Subscribe<Ping>(d.PingHandler());
        }
    }));
    broker.Subscribe<Ping>(c.PingHandler());

    broker.Dispatch(Ping{1});
    EXPECT_EQ(Take(), (Journal{"A:1", "B:1"}));  // C removed, D not yet visited
    broker.Dispatch(Ping{2});
    EXPECT_EQ(Take(), (Journal{"A:2", "B:2", "D:2"}));  // D took C's slot
}

TEST_F(SignalsBrokerTest, HandlerUnsubscribingItselfKeepsRunningSafely) {
    // Declared before the closure so that the closure can capture it by reference. When the
    // dispatch runs, it holds the same action that was subscribed.
    Action<Ping> self;
    int calls = 0;
    std::string captured = "kept alive while it runs";
    self = Action<Ping>([&, captured](const Ping&) {
        broker.Unsubscribe<Ping>(self);
        ++calls;
        journal.push_back(captured);  // touches the closure's own copy after unsubscribing
    });
    auto c = Make("C");
    broker.Subscribe<Ping>(self);
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Dispatch(Ping{1});
    broker.Dispatch(Ping{2});
    EXPECT_EQ(calls, 1);
    // C:1 shows that the walk goes on to the next handler after one has removed itself.
    EXPECT_EQ(Take(), (Journal{"kept alive while it runs", "C:1", "C:2"}));
    EXPECT_EQ(broker.SubscriberCount<Ping>(), 1u);
}

TEST_F(SignalsBrokerTest, ChangesDuringTheWalkApplyInTheOrderTheyWereMade) {
    auto a = Make("A"), b = Make("B"), c = Make("C"), d = Make("D"), e = Make("E");
    // Sits in slot 0 and writes nothing to the journal; A, B and C follow in slots 1 to 3.
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        if (p.value == 1) {
            broker.Subscribe<Ping>(d.PingHandler());    // slot 4 at the end
            broker.Unsubscribe<Ping>(b.PingHandler());  // hole 2
            broker.Unsubscribe<Ping>(c.PingHandler());  // hole 3, most recent
            broker.Subscribe<Ping>(c.PingHandler());    // takes 3 again
            broker.Subscribe<Ping>(e.PingHandler());    // takes 2
            broker.Subscribe<Ping>(a.PingHandler());    // already there: nothing
        }
    }));
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(b.PingHandler());
    broker.Subscribe<Ping>(c.PingHandler());

    broker.Dispatch(Ping{1});
    // C was removed and added again within the walk. The new subscription counts as an addition,
    // so C is silent until the next dispatch.
    EXPECT_EQ(Take(), (Journal{"A:1"}));  // B and C muted, D, E and the new C wait
    broker.Dispatch(Ping{2});
    // The slots are now 1 for A, 2 for E, 3 for C and 4 for D.
    EXPECT_EQ(Take(), (Journal{"A:2", "E:2", "C:2", "D:2"}));
}

TEST_F(SignalsBrokerTest, ChangesDuringAFailedWalkAreStillApplied) {
    auto a = Make("A"), d = Make("D");
    broker.Subscribe<Ping>(a.PingHandler());
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        if (p.value == 1) {
            // A has already been called in this walk, so its removal first shows in the next
            // dispatch.
            broker.Unsubscribe<Ping>(a.PingHandler());
            broker.Subscribe<Ping>(d.PingHandler());
            throw std::runtime_error("late failure");
        }
    }));
    EXPECT_THROW(broker.Dispatch(Ping{1}), std::runtime_error);
    // Throws away the A:1 of the failed dispatch.
    Take();
    broker.Dispatch(Ping{2});
    EXPECT_EQ(Take(), (Journal{"D:2"}));  // D took A's slot
}

TEST_F(SignalsBrokerTest, NestedDispatchOfTheSameTypeSeesRemovalsNotAdditions) {
    auto c = Make("C"), d = Make("D");
    broker.Subscribe<Ping>(Action<Ping>([&](const Ping& p) {
        journal.push_back("B:" + std::to_string(p.value));
        if (p.value == 1) {
            broker.Unsubscribe<Ping>(c.PingHandler());
            broker.Subscribe<Ping>(d.PingHandler());
            // The outer walk is still open here, so D goes on waiting and the nested walk reaches
            // just this handler.
            broker.Dispatch(Ping{2});
        }
    }));
    broker.Subscribe<Ping>(c.PingHandler());
    broker.Dispatch(Ping{1});
    EXPECT_EQ(Take(), (Journal{"B:1", "B:2"}));
    // The outermost walk has ended and the waiting change has been applied: D now stands in the
    // slot that C left.
    broker.Dispatch(Ping{3});
    EXPECT_EQ(Take(), (Journal{"B:3", "D:3"}));
}

TEST_F(SignalsBrokerTest, WorksThroughTheInterface) {
    // The calls go through the base type, to show that subscribing, dispatching and removing also
    // work for code that knows only the interface.
    ISignalsBroker& shared = broker;
    auto a = Make("A");
    shared.Subscribe<Ping>(a.PingHandler());
    shared.Dispatch(Ping{7});
    shared.Unsubscribe<Ping>(a.PingHandler());
    shared.Dispatch(Ping{8});
    EXPECT_EQ(Take(), (Journal{"A:7"}));
}

TEST(Notifier, EqualityIsTypeAndHandlerIdentity) {
    std::vector<std::string> journal;
    Listener l{"L", &journal};
    Notifier<Ping> n1(Action<Ping>::Bind<&Listener::OnPing>(&l));
    // Built separately from the first, so equality must come from the object and the method, not
    // from a shared action.
    Notifier<Ping> n2(Action<Ping>::Bind<&Listener::OnPing>(&l));
    Notifier<Pong> other(Action<Pong>::Bind<&Listener::OnPong>(&l));
    EXPECT_TRUE(n1.Equals(n2));
    EXPECT_EQ(n1.Hash(), n2.Hash());
    EXPECT_EQ(n1.Hash(), n1.FireAction.Hash());
    // Same listener object, but another signal type and method.
    EXPECT_FALSE(n1.Equals(other));
    // Same signal type, but the handler is a closure and not the bound method.
    EXPECT_FALSE(n1.Equals(Notifier<Ping>(Action<Ping>([](const Ping&) {}))));

    Notifier<Ping> none;
    EXPECT_NO_THROW(none.Fire(Ping{}));  // no handler: nothing happens
    n1.Fire(Ping{4});
    EXPECT_EQ(journal, (std::vector<std::string>{"L:4"}));
}

}  // namespace
}  // namespace Vant::Games::Core
