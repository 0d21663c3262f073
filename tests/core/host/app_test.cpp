#include "core/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host/host_fixture.h"
#include "core/i_game_loader.h"
#include "core/injection/inject.h"
#include "core/settings/settings_registry.h"
#include "engine/base/type_name.h"

namespace hosttest {
namespace {

using namespace Vant::Games::Core;
using engine::LogLevel;

// Shared by the services, the loader and the signal handlers, so it shows their order relative to
// one another. AppTest's constructor empties it, otherwise entries of an earlier test would
// remain.
std::vector<std::string> g_events;

struct Ping {
    int value = 0;
};

// The inheritance is virtual so that a class with several such interfaces has one IService and
// converts to it without ambiguity.
class IClock : public virtual IService {
  public:
    virtual int Now() const = 0;
};

class TestSettings : public ISettings {
  public:
    int answer = 0;
};
// The JSON library finds this by argument-dependent lookup, so it must stay in the namespace of
// TestSettings. A missing "answer" gives 0; one of the wrong type throws.
void from_json(const nlohmann::json& j, TestSettings& s) {
    s.answer = j.value("answer", 0);
}
VANT_SETTINGS_RECORD(TestSettings, "TestSettings");

class ClockService : public Service, public IClock {
    VANT_INJECTION_ALIAS(IClock);
    VANT_INJECT(ClockService, void);

  public:
    int Now() const override { return 42; }
    void Run() override {
        g_events.push_back("clock.run");
        Log("started at {0}", Now());
        // The base call is what reports the service as running. It comes last, after the service's
        // own work; ForgetfulService shows what happens without it.
        Service::Run();
    }
};
// This name, not the C++ one, is the prefix of the service's log lines:
// "[Vant.Games.Core.Services.ClockService] started at 42".
ENGINE_TYPE_NAME(ClockService, "Vant.Games.Core.Services.ClockService");

class IUser : public virtual IService {};
class UserService : public Service, public IUser {
    VANT_INJECTION_ALIAS(IUser);
    // Lists the members to be filled before Run: the clock through its IClock alias, the settings
    // from the loaded records.
    VANT_INJECT(UserService, void, &UserService::_clock, &UserService::_settings);

  public:
    IClock* _clock = nullptr;
    TestSettings* _settings = nullptr;
    void Run() override {
        // Writes what was injected into the event, "user.run:42:7" when both are there. A null
        // pointer shows up as -1 in the comparison and does not crash the test.
        g_events.push_back("user.run:" + std::to_string(_clock ? _clock->Now() : -1) + ":" +
                           std::to_string(_settings ? _settings->answer : -1));
        Subscribe<Ping>(Action<Ping>::Bind<&UserService::OnPing>(this));
        Service::Run();
    }
    void OnPing(const Ping& p) { g_events.push_back("ping:" + std::to_string(p.value)); }
};

// Forgets the base Run: start-up must hold at the Running wait.
class ForgetfulService : public Service, public IUser {
    VANT_INJECTION_ALIAS(IUser);
    VANT_INJECT(ForgetfulService, void);

  public:
    void Run() override { g_events.push_back("forgetful.run"); }
};

// Needs something nobody provides.
class INobody : public virtual IService {};
class NeedyService : public Service, public IUser {
    VANT_INJECTION_ALIAS(IUser);
    VANT_INJECT(NeedyService, void, &NeedyService::_missing);

  public:
    INobody* _missing = nullptr;
};

class Loader : public engine::Component, public IGameLoader {
  public:
    engine::SceneObject* Load() override {
        g_events.push_back("loader.load");
        return &Object();
    }
};

class AppTest : public HostTest {
  protected:
    AppTest() { g_events.clear(); }
    // Must be called before Boot. The file it writes is loaded only if the core settings name
    // "Settings/Test" in CoreSettingsList, which the tests using it do.
    void UseClockAndUser() {
        App::SetServiceRegistry({ServiceRegistration::Of<ClockService>("ClockService"),
                                 ServiceRegistration::Of<UserService>("UserService")});
        WriteAsset("Settings/Test.json", R"({"class":"TestSettings","answer":7})");
    }
};

TEST_F(AppTest, StartsEveryServiceInOrderAndCreatesTheLoader) {
    UseClockAndUser();
    Rt().GetTemplates().Register("GameLoader",
                                 [](engine::SceneObject& root) { root.AddComponent<Loader>(); });
    WriteCoreSettings(R"("gameLoader":"GameLoader","CoreSettingsList":["Settings/Test"])");
    Boot();
    ASSERT_NE(App::Instance(), nullptr);
    EXPECT_EQ(App::Instance()->Object().Name(), "App");
    EXPECT_EQ(App::Instance()->Object().GetHideFlags(), 63u);
    EXPECT_TRUE(App::Instance()->Object().SurvivesSceneChange());
    EXPECT_EQ(App::Instance()->Services().size(), 2u);
    // Boot has created the services but run none of them. The single StepFrame below is enough for
    // the whole start-up, as no service here keeps it waiting.
    for (IService* s : App::Instance()->Services()) {
        EXPECT_EQ(s->GetStatus(), ServiceStatus::Offline);
    }
    EXPECT_FALSE(App::Initialized());
    StepFrame();
    EXPECT_TRUE(App::Initialized());
    EXPECT_EQ(g_events, (std::vector<std::string>{"clock.run", "user.run:42:7", "loader.load"}));
    EXPECT_NE(App::Instance()->GameRoot(), nullptr);
    EXPECT_TRUE(Logs().Contains("[Vant.Games.Core.Services.ClockService] started at 42"));
    App::Instance()->Dispatch(Ping{3});
    EXPECT_EQ(g_events.back(), "ping:3");
}

TEST_F(AppTest, ConfigurationFailuresEndTheStartQuietly) {
    struct Case {
        const char* name;
        const char* coreSettings;  // nullptr: no file
        const char* error;
    };
    Case cases[] = {
        {"missing", nullptr, "Can't Find Core Settings"},
        {"malformed", R"({"class":)", "Can't Find Core Settings"},
        {"unknown class", R"({"class":"NoSuchSettings"})", "Can't Find Core Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start is attempted on this local runtime and not through the fixture's Boot, so the
        // scene and the auto-start have to be set up by hand for each case.
        engine::Runtime rt;  // a fresh process for each case
        rt.RegisterScene(0, "Preloader", nullptr);
        Logs().Clear();
        if (c.coreSettings) {
            WriteAsset("Settings/CoreSettings.json", c.coreSettings);
        } else {
            // Deleting the file is not enough by itself: a copy loaded earlier could still be
            // served from the cache.
            std::filesystem::remove(engine::Resources::Shared().Root() / "Settings/CoreSettings.json");
            engine::Resources::Shared().ClearCache();
        }
        App::InstallAutoStart();
        rt.Boot(0);
        rt.Step(1.0 / 60);
        EXPECT_EQ(App::Instance(), nullptr);
        auto errors = Logs().Lines(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        // The general message is the last error in every case. Where a file exists, a more
        // specific error comes before it.
        EXPECT_EQ(errors.back(), c.error);
        if (c.coreSettings) {
            // The first error names the file.
            EXPECT_NE(errors.front().find("Settings/CoreSettings"), std::string::npos) << errors.front();
        }
    }
}

TEST_F(AppTest, NoLoaderTemplateLeavesServicesRunning) {
    UseClockAndUser();
    WriteCoreSettings(R"("gameLoader":"Missing","CoreSettingsList":["Settings/Test"])");
    Boot();
    StepFrame();
    EXPECT_TRUE(App::Initialized());
    EXPECT_EQ(Logs().Lines(LogLevel::Error), (std::vector<std::string>{"Failed to find GameLoader"}));
    // A template without a loader component fails the same way.
    Rt().GetTemplates().Register("Empty", [](engine::SceneObject&) {});
    // Changes the loaded settings in place and calls the loader step again directly, without a new
    // start. The log is not cleared in between, so the count goes from 1 to 2.
    App::GetSettings()->gameLoader = "Empty";
    App::Instance()->CreateGameLoader();
    EXPECT_EQ(Logs().Lines(LogLevel::Error).size(), 2u);
}

TEST_F(AppTest, AutoStartFalseWaitsForAnExplicitInitialize) {
    UseClockAndUser();
    WriteCoreSettings(R"("AutoStart":false,"CoreSettingsList":["Settings/Test"])");
    Boot();
    StepFrames(2);
    EXPECT_EQ(App::Instance(), nullptr);
    App::Initialize();
    ASSERT_NE(App::Instance(), nullptr);
    // Initialize creates the host at once, but the services still run only in the next frame.
    StepFrame();
    EXPECT_TRUE(App::Initialized());
}

TEST_F(AppTest, ASecondInitializeLeavesTheRunningHostAlone) {
    UseClockAndUser();
    WriteCoreSettings(R"("CoreSettingsList":["Settings/Test"])");
    Boot();
    App* host = App::Instance();
    ASSERT_NE(host, nullptr);
    App::Initialize();
    StepFrames(2);
    // Counts the objects by name, since App::Instance() alone would not reveal a second host left
    // in the scene.
    int hosts = 0;
    for (auto* o : Rt().AllObjects()) {
        hosts += o->Name() == "App";
    }
    EXPECT_EQ(hosts, 1);
    EXPECT_EQ(App::Instance(), host);
    EXPECT_EQ(host->Services().size(), 2u);
    EXPECT_TRUE(App::Initialized());
    EXPECT_EQ(g_events, (std::vector<std::string>{"clock.run", "user.run:42:7"}));
    EXPECT_EQ(Logs().Lines(LogLevel::Warning).size(), 1u);
}

TEST_F(AppTest, SwitchesToTheFirstSceneOnlyWhenAnotherIsActive) {
    UseClockAndUser();
    WriteCoreSettings(R"("CoreSettingsList":["Settings/Test"])");
    Boot(1);
    // The switch to scene 0 has already happened when Boot returns, before any frame is stepped.
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 0);
    ASSERT_NE(App::Instance(), nullptr);
    StepFrame();
    EXPECT_TRUE(App::Initialized());
}

TEST_F(AppTest, ARunWithoutTheBaseCallHoldsStartUpAtTheRunningWait) {
    App::SetServiceRegistry({ServiceRegistration::Of<ClockService>("ClockService"),
                             ServiceRegistration::Of<ForgetfulService>("ForgetfulService")});
    WriteCoreSettings();
    Boot();
    // One frame is enough in the other tests, so 30 show that start-up is held and not just slow.
    StepFrames(30);
    EXPECT_FALSE(App::Initialized());
    EXPECT_EQ(g_events, (std::vector<std::string>{"clock.run", "forgetful.run"}));
    // Completing the status by hand lets it continue in the next frame.
    App::Instance()->Services()[1]->SetStatus(ServiceStatus::Running);
    StepFrame();
    EXPECT_TRUE(App::Initialized());
}

TEST_F(AppTest, AnInjectionErrorEndsStartUpBeforeAnyServiceIsInitialised) {
    App::SetServiceRegistry({ServiceRegistration::Of<ClockService>("ClockService"),
                             ServiceRegistration::Of<NeedyService>("NeedyService")});
    WriteCoreSettings();
    Boot();
    StepFrames(3);
    EXPECT_FALSE(App::Initialized());
    // ClockService needs nothing itself, yet it stays offline too: all injections are done before
    // the first service is initialised.
    for (IService* s : App::Instance()->Services()) {
        EXPECT_EQ(s->GetStatus(), ServiceStatus::Offline);
    }
    auto ex = Logs().Lines(LogLevel::Exception);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_NE(ex[0].find("Injection Error: Can't inject"), std::string::npos) << ex[0];
}

TEST_F(AppTest, PauseReachesEveryServiceEvenBeforeStartUp) {
    UseClockAndUser();
    WriteCoreSettings(R"("CoreSettingsList":["Settings/Test"])");
    Boot();
    // No frame has been stepped since Boot, so the services are still offline when the pause
    // reaches them.
    Driver().GoToBackground();
    for (IService* s : App::Instance()->Services()) {
        EXPECT_TRUE(s->IsPaused());
    }
    Driver().ReturnToForeground();
    for (IService* s : App::Instance()->Services()) {
        EXPECT_FALSE(s->IsPaused());
    }
}

TEST_F(AppTest, ServiceSignalsBeforeInitializeGoNowhere) {
    ClockService& lone = engine::SceneObject::Create("lone").AddComponent<ClockService>();
    lone.Dispatch(Ping{1});  // no broker yet: nothing happens, no error
    // A subscription made before Initialize is dropped and not kept for later: the Ping sent
    // through the broker below does not reach this handler.
    lone.Subscribe<Ping>(Action<Ping>([](const Ping&) { g_events.push_back("never"); }));
    SignalsBroker broker;
    lone.Initialize(&broker);
    EXPECT_EQ(lone.GetStatus(), ServiceStatus::Ready);
    broker.Dispatch(Ping{2});
    EXPECT_TRUE(g_events.empty());
}

}  // namespace
}  // namespace hosttest
