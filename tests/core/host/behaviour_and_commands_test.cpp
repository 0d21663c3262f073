/*
 * Boots a headless host and checks two things: how components on scene objects receive signals and
 * injected members, and how command sequences run their steps. Signal handlers and command steps
 * append to one shared list, so a test reads the order of calls from it. The fixture clears that
 * list, boots the app and steps a frame before the test body, which then works through the live
 * app instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/commands.h"
#include "core/di_behaviour.h"
#include "core/host/host_fixture.h"
#include "core/injection/inject.h"
#include "engine/base/type_name.h"

namespace hosttest {
namespace {

using namespace Vant::Games::Core;

std::vector<std::string> g_seen;

struct A {};
struct B {};
struct C {};

class Listener : public DIBehaviour {
  public:
    bool appInitialized = false;

  protected:
    // Runs inside AddComponent when the app is already up: the test reads the flag right after
    // adding the component, with no frame in between.
    void OnAppInitialized() override {
        appInitialized = true;
        Subscribe<A>(Action<A>::Bind<&Listener::OnA>(this));
        Subscribe<B>(Action<B>::Bind<&Listener::OnB>(this));
        Subscribe<C>(Action<C>::Bind<&Listener::OnC>(this));
    }

  public:
    void OnA(const A&) { g_seen.push_back("a"); }
    void OnB(const B&) { g_seen.push_back("b"); }
    void OnC(const C&) { g_seen.push_back("c"); }
};

class IMissing : public virtual IService {};
// No implementation of IMissing is registered, so injection fails. The two flags then show how far
// creation got before it stopped.
class NeedsMissing : public DIBehaviour {
    VANT_INJECT(NeedsMissing, DIBehaviour, &NeedsMissing::_missing);

  public:
    IMissing* _missing = nullptr;
    bool appInitialized = false;
    bool Started() const { return _started; }

  protected:
    void OnAppInitialized() override { appInitialized = true; }
};

class BehaviourTest : public HostTest {
  protected:
    // The settings record has to be on disk before Boot(), and the frame after it lets the app
    // finish initializing.
    BehaviourTest() {
        g_seen.clear();
        WriteCoreSettings();
        Boot();
        StepFrame();
    }
};

TEST_F(BehaviourTest, DestroyedBehaviourNoLongerReceivesItsSignals) {
    ASSERT_TRUE(App::Initialized());
    auto& obj = engine::SceneObject::Create("listener");
    auto& l = obj.AddComponent<Listener>();
    EXPECT_TRUE(l.appInitialized);
    App::Instance()->Dispatch(A{});
    App::Instance()->Dispatch(B{});
    App::Instance()->Dispatch(C{});
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a", "b", "c"}));
    // Unsubscribing one itself first is fine: the recorded unsubscription runs again harmlessly.
    l.Unsubscribe<B>(Action<B>::Bind<&Listener::OnB>(&l));
    // Destruction has to take effect at once, since the dispatches below follow without another
    // frame.
    engine::SceneObject::Destroy(&obj);
    g_seen.clear();
    App::Instance()->Dispatch(A{});
    App::Instance()->Dispatch(B{});
    App::Instance()->Dispatch(C{});
    EXPECT_TRUE(g_seen.empty());
    // The empty list shows that no handler ran; the count also shows that no entry for A stayed
    // behind in the broker.
    EXPECT_EQ(App::Instance()->Broker().SubscriberCount<A>(), 0u);
}

TEST_F(BehaviourTest, InjectionErrorAbortsTheCreationStep) {
    auto& obj = engine::SceneObject::Create("needy");
    auto& n = obj.AddComponent<NeedsMissing>();
    EXPECT_FALSE(n.appInitialized);
    EXPECT_FALSE(n.Started());
    // The error ends up as exactly one exception line in the log instead of being thrown out of
    // AddComponent.
    auto ex = Logs().Lines(engine::LogLevel::Exception);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_NE(ex[0].find("Injection Error: Can't inject"), std::string::npos);
}

// Commands
class Step : public BaseCommand {
  public:
    Step(std::string name, bool ok) : _name(std::move(name)), _ok(ok) {}
    // Records itself before DispatchComplete, because completing may run the next step at once and
    // the events would then come out in reverse.
    void Execute() override {
        g_seen.push_back("exec " + _name);
        DispatchComplete(_ok);
    }
    std::string ToString() const override { return _name; }

  private:
    std::string _name;
    bool _ok;
};

class ThreeSteps : public SequenceCommand {
  public:
    ThreeSteps() {
        AddCommand(std::make_shared<Step>("one", true));
        AddCommand(std::make_shared<Step>("two", true));
        AddCommand(std::make_shared<Step>("three", true));
    }
};
class FailsSecond : public SequenceCommand {
  public:
    FailsSecond() {
        AddCommand(std::make_shared<Step>("one", true));
        AddCommand(std::make_shared<Step>("two", false));
        AddCommand(std::make_shared<Step>("three", true));
    }
};
class Empty : public SequenceCommand {};

class Plain : public BaseCommand {};
ENGINE_TYPE_NAME(Plain, "Vant.Games.Tests.Plain");

int SequenceObjects(engine::Runtime& rt) {
    int n = 0;
    for (auto* o : rt.AllObjects()) {
        // The comparison adds 1 for each matching object, so 0 means that no sequence object is
        // left in the scene.
        n += o->Name() == "SequenceCommand";
    }
    return n;
}

TEST_F(BehaviourTest, SequencesRunInOrderStopAtFailureAndRemoveThemselves) {
    struct Case {
        void (*create)();
        std::vector<std::string> events;
        std::vector<std::string> logs;
    };
    Case cases[] = {
        {&SequenceCommand::Create<ThreeSteps>,
         {"exec one", "exec two", "exec three"},
         {"Next command => one", "Next command => two", "Next command => three"}},
        {&SequenceCommand::Create<FailsSecond>,
         {"exec one", "exec two"},
         {"Next command => one", "Next command => two"}},
        {&SequenceCommand::Create<Empty>, {}, {}},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        Logs().Clear();
        c.create();
        EXPECT_EQ(g_seen, c.events);
        EXPECT_EQ(Logs().Lines(), c.logs);
        EXPECT_EQ(SequenceObjects(Rt()), 0);
    }
    // Plain has no ToString of its own, so the base answers with the name registered above.
    EXPECT_EQ(Plain().ToString(), "Vant.Games.Tests.Plain");
}

}  // namespace
}  // namespace hosttest
