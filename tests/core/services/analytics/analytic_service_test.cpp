// The analytics facade, its adapters and the first SDK's launcher on a real host and main loop.

#include "core/services/analytics/analytic_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/services/analytics/app_metrica_adapter.h"
#include "core/services/analytics/app_metrica_ext.h"
#include "core/services/analytics/apps_flyer_adapter.h"
#include "core/services/contracts/analytic_operations.h"
#include "engine/app/application.h"
#include "engine/scene/scene_object.h"
#include "sdk/analytics/analytics_queue.h"
#include "sdk/analytics/apps_flyer.h"

namespace analyticstest {
namespace {

namespace fs = std::filesystem;
using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Services;
using sdk::analytics::AnalyticsChannel;
using sdk::analytics::AnalyticsQueue;

// Put before a message, it gives the full log line, so the tests can compare whole lines and not
// just fragments.
const std::string PREFIX = "[Vant.Games.Core.Services.AnalyticService] ";

// Stands in for the SDK behind the launcher and the adapter. Calls are counted or kept, and
// nothing is sent or queued, so tests that read the export file need a different instance.
class RecordingAppMetrica final : public sdk::analytics::IAppMetrica {
  public:
    void ActivateWithConfiguration(const sdk::analytics::AppMetricaConfig& c) override {
        config = c;
        ++activations;
    }
    void ResumeSession() override { ++resumes; }
    void PauseSession() override { ++pauses; }
    // Names pile up for the whole test, but only the latest event's parameters are kept, so check
    // lastParams before sending another event.
    void ReportEvent(const std::string& name, const sdk::analytics::EventParams& params) override {
        events.push_back(name);
        lastParams = params;
    }
    void SendEventsBuffer() override { ++sends; }
    void SetUserProfileID(const std::string& id) override { userProfileId = id; }
    void ReportErrorFromLogCallback(const std::string& condition, const std::string&) override {
        errors.push_back(condition);
    }

    sdk::analytics::AppMetricaConfig config;
    int activations = 0, resumes = 0, pauses = 0, sends = 0;
    std::vector<std::string> events, errors;
    sdk::analytics::EventParams lastParams;
    std::string userProfileId;
};

// An adapter that notes what it received, for selection and merging.
class NotingAdapter final : public IAnalyticAdapter {
  public:
    // Both adapters of a test write to the same log through this reference, which is what makes
    // the order between them visible.
    NotingAdapter(Services::AnalyticSendType type, std::vector<std::string>& log) : _type(type), _log(log) {}
    Services::AnalyticSendType AnalyticSendType() const override { return _type; }
    void Initialize(const Settings::AnalyticSettings&) override { _log.push_back(Name() + ".Initialize"); }
// Uses the adapter's name for the operation, which can differ from the service's: a
// VideoAdsStarted call is noted as VideoAdsStared, and the selection test expects that spelling.
#define NOTE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void AdapterOperation(ParameterMap& p) override {                     \
        Note(#AdapterOperation, p);                                       \
    }
    VANT_ANALYTIC_OPERATIONS(NOTE)
#undef NOTE
    void CustomEvent(const std::string& name, ParameterMap& p, bool instant) override {
        Note("CustomEvent:" + name + (instant ? ":instant" : ""), p);
    }
    ParameterMap last;

  private:
    std::string Name() const {
        return _type == Services::AnalyticSendType::AppMetrica ? "metrica" : "flyer";
    }
    void Note(const std::string& op, ParameterMap& p) {
        _log.push_back(Name() + "." + op);
        last = p;
    }
    Services::AnalyticSendType _type;
    std::vector<std::string>& _log;
};

// Replaces the process-wide analytics objects for each test, so that no event, activation or
// session state carries over from one test to the next.
class AnalyticsTest : public hosttest::HostTest {
  protected:
    AnalyticsTest() {
        auto metrica = std::make_unique<RecordingAppMetrica>();
        // Taken before the move empties the unique_ptr. It is meaningful only while the recorder
        // is the shared instance, so a test that calls ResetShared itself must not use Metrica()
        // afterwards.
        _metrica = metrica.get();
        AppMetricaExt::ResetShared(std::move(metrica));
        // The queue works in this test's own data folder, the same one ExportFile builds its path
        // from, so a test reads back only its own events.
        AnalyticsQueue::InstallShared(std::make_unique<AnalyticsQueue>(DataDir()));
        sdk::analytics::AppsFlyer::ResetInstance();
        engine::Application::SetDataFolder(DataDir());
    }
    // All of these are global. The queue and the data folder point into this test's directory, so
    // they must not stay installed for the next one.
    ~AnalyticsTest() override {
        sdk::analytics::AppsFlyer::ResetInstance();
        AnalyticsQueue::InstallShared(nullptr);
        AppMetricaExt::ResetShared();
        engine::Application::SetDataFolder(std::nullopt);
    }

    // The flags decide which SDKs the record enables. With both false the service starts without
    // adapters, and a test can add its own.
    void Start(bool metrica = true, bool flyer = true) {
        App::SetServiceRegistry({ServiceRegistration::Of<AnalyticService>("AnalyticService")});
        WriteAsset(
            "Settings/AnalyticSettings.json",
            std::string(R"({"class":"AnalyticSettings","appMetricaApiKey":"metrica-key",)") +
                R"("appsFlyerDevKey":"dev-key","appsFlyerAppId":"app.id","appsFlyerSessionTimeoutSec":42,)" +
                R"("appMetricaEnabled":)" + (metrica ? "true" : "false") + R"(,"appsFlyerEnabled":)" +
                (flyer ? "true" : "false") + "}");
        WriteCoreSettings(R"("CoreSettingsList":["Settings/AnalyticSettings"])");
        Boot();
        StepFrame();
        ASSERT_TRUE(App::Initialized());
        StepFrame();  // the launchers' first run
        // The registry holds a single service, so index 0 is the one under test; at() throws if
        // the app created none.
        _service = dynamic_cast<AnalyticService*>(App::Instance()->Services().at(0));
        ASSERT_NE(_service, nullptr);
    }
    AnalyticService& Service() { return *_service; }
    RecordingAppMetrica& Metrica() { return *_metrica; }
    fs::path ExportFile(AnalyticsChannel c) const { return AnalyticsQueue::ExportPath(DataDir(), c); }
    std::vector<nlohmann::ordered_json> Exported(AnalyticsChannel c) {
        // Writes out what is still queued, so the file is complete before it is read. Without
        // this, recent events could be missing from the result.
        AnalyticsQueue::Shared().FlushNow();
        // The ordered variant keeps keys as they stand in the file, so dump() can be compared with
        // exact text. One line is one event; if the file does not exist, the loop does not run and
        // the result is empty.
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(ExportFile(c));
        for (std::string line; std::getline(in, line);) {
            out.push_back(nlohmann::ordered_json::parse(line));
        }
        return out;
    }

  private:
    AnalyticService* _service = nullptr;
    RecordingAppMetrica* _metrica = nullptr;
};

TEST_F(AnalyticsTest, RunSetsUpTheFirstSdksLauncherAndAdapter) {
    Start();
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ANALYTICS] -> Service run"));
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ANALYTICS] -> Add AppMetrica Launcher"));
    auto* launcher = Rt().FindFirst<AppMetricaExt>();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->Object().Name(), "AppMetricaLauncher");
    // The launcher hangs under the service's own object, so it belongs to that branch of the
    // scene.
    EXPECT_EQ(launcher->Object().Parent(), &Service().Object());
    EXPECT_EQ(Metrica().activations, 1);
    EXPECT_EQ(Metrica().config.apiKey, "metrica-key");
    // The record written by Start has no such field, so 300 does not come from the test's
    // settings.
    EXPECT_EQ(Metrica().config.sessionTimeout, 300u);
    EXPECT_EQ(Metrica().resumes, 1);  // the launcher's first run
    EXPECT_EQ(Metrica().userProfileId, engine::Application::DeviceUniqueIdentifier());
    // AppsFlyer is enabled too, but its adapter is added only by RunServiceManual, so one adapter
    // is right at this point.
    ASSERT_EQ(Service().Adapters().size(), 1u);
    EXPECT_EQ(Service().Adapters()[0]->AnalyticSendType(), AnalyticSendType::AppMetrica);
}

TEST_F(AnalyticsTest, DefaultParametersGoIntoTheCallersOwnMapInTheSuppliersOrder) {
    Start();
    ParameterMap plain{{"level_number", 1}};
    Service().LevelStart(plain, AnalyticSendType::AppMetrica);
    EXPECT_EQ(plain, (ParameterMap{{"level_number", 1}}));  // none set yet: only the caller's

    // The keys are deliberately not in alphabetical order: sorted, level_count would come before
    // playtime, and the comparison below would show it.
    Service().SetDefaultParam(DefaultParamDelegate([] {
        return ParameterMap{{"hint_show_balance", 5}, {"playtime", 61}, {"level_count", 2}};
    }));
    ParameterMap param{{"level_number", 1}, {"level_name", std::string("Kitchen")}};
    Service().LevelStart(param, AnalyticSendType::AppMetrica);
    EXPECT_EQ(param, (ParameterMap{{"level_number", 1},
                                   {"level_name", std::string("Kitchen")},
                                   {"hint_show_balance", 5},
                                   {"playtime", 61},
                                   {"level_count", 2}}));
    // Two parameters of the caller and three defaults make five. The defaults are appended, so the
    // first of them is at index 2.
    ASSERT_EQ(Metrica().lastParams.size(), 5u);
    EXPECT_EQ(Metrica().lastParams[2].first, "hint_show_balance");

    // A caller that already holds a default key keeps its value, and the event still goes out.
    ParameterMap clash{{"playtime", 1}};
    Service().CustomEvent("settings", clash, false, AnalyticSendType::AppMetrica);
    // The supplier offers 61 for this key; reading back 1 shows that the merge did not overwrite
    // it.
    EXPECT_EQ(*clash.Find("playtime"), ParameterValue(1));
    EXPECT_EQ(Metrica().events.back(), "settings");
    EXPECT_TRUE(Logs().Contains(
        PREFIX +
        "[ANALYTICS] -> the event already holds the default parameter 'playtime'; its own value is kept"));
}

TEST_F(AnalyticsTest, TheSendTypeSelectsAdaptersInSetUpOrder) {
    // With both SDKs disabled, the only adapters are the two added here, so the log holds nothing
    // else.
    Start(false, false);
    std::vector<std::string> log;
    Service().AddAdapter(std::make_unique<NotingAdapter>(AnalyticSendType::AppMetrica, log));
    Service().AddAdapter(std::make_unique<NotingAdapter>(AnalyticSendType::AppsFlyer, log));
    // Adding an adapter initializes it at once. The log is then cleared so that the last check
    // sees only events.
    EXPECT_EQ(log, (std::vector<std::string>{"metrica.Initialize", "flyer.Initialize"}));
    log.clear();
    ParameterMap p;
    // None matches no adapter, not even as a default choice.
    Service().RateUs(p, AnalyticSendType::None);
    EXPECT_TRUE(log.empty());
    Service().VideoAdsStarted(p, AnalyticSendType::All);
    Service().Tutorial(p, AnalyticSendType::AppsFlyer);
    Service().CustomEvent("pop_up", p, true, AnalyticSendType::AppMetrica);
    // All gives two lines, in the order the adapters were added, and each single type gives one,
    // so three calls make four lines. The ":instant" ending shows that the flag reaches the
    // adapter.
    EXPECT_EQ(log, (std::vector<std::string>{"metrica.VideoAdsStared", "flyer.VideoAdsStared",
                                             "flyer.Tutorial", "metrica.CustomEvent:pop_up:instant"}));
}

TEST_F(AnalyticsTest, EveryOperationLogsItsLine) {
    Start(false, false);
    using Op = std::function<void(ParameterMap&)>;
    auto& s = Service();
    const AnalyticSendType t = AnalyticSendType::AppMetrica;
    // The lambdas capture s and t by reference, so both must stay declared above the table and
    // outlive it. The expected text is not always the method name: VideoAdsWatch logs "try
    // VideoAdsWatch", and "{0}" in a custom name is logged as it stands.
    const std::vector<std::pair<Op, std::string>> cases = {
        {[&](ParameterMap& p) { s.VideoAdsAvailable(p, t); }, "VideoAdsAvailable"},
        {[&](ParameterMap& p) { s.VideoAdsStarted(p, t); }, "VideoAdsStarted"},
        {[&](ParameterMap& p) { s.VideoAdsWatch(p, t); }, "try VideoAdsWatch"},
        {[&](ParameterMap& p) { s.RateUs(p, t); }, "RateUs"},
        {[&](ParameterMap& p) { s.LevelStart(p, t); }, "LevelStart"},
        {[&](ParameterMap& p) { s.LevelFinish(p, t); }, "LevelFinish"},
        {[&](ParameterMap& p) { s.StageStart(p, t); }, "StageStart"},
        {[&](ParameterMap& p) { s.StageFinish(p, t); }, "StageFinish"},
        {[&](ParameterMap& p) { s.Tutorial(p, t); }, "Tutorial"},
        {[&](ParameterMap& p) { s.Technical(p, t); }, "Technical"},
        {[&](ParameterMap& p) { s.LevelUp(p, t); }, "LevelUp"},
        {[&](ParameterMap& p) { s.Errors(p, t); }, "Errors"},
        {[&](ParameterMap& p) { s.SkinUnlock(p, t); }, "SkinUnlock"},
        {[&](ParameterMap& p) { s.AbGroup(p, t); }, "AbGroup"},
        {[&](ParameterMap& p) { s.CustomEvent("find_{0}_item", p, false, t); },
         "CustomEvent - action: find_{0}_item"},
    };
    for (const auto& [op, line] : cases) {
        // Cleared before each call, so comparing all lines proves that the operation logs its own
        // line and nothing more.
        Logs().Clear();
        ParameterMap p;
        op(p);
        EXPECT_EQ(Logs().Lines(), std::vector<std::string>{PREFIX + "[ANALYTICS] -> " + line});
    }
    // With the first SDK disabled there is no adapter: every event is logged and dropped.
    EXPECT_TRUE(Service().Adapters().empty());
    // The recorder is still the shared instance, so an empty list after fifteen calls shows that
    // none of them got past the service.
    EXPECT_TRUE(Metrica().events.empty());
}

TEST_F(AnalyticsTest, TheFirstSdkGetsEveryKindUnderItsNameAndSomeAtOnce) {
    Start(true, false);
    using Op = std::function<void(ParameterMap&)>;
    auto& s = Service();
    const AnalyticSendType t = AnalyticSendType::AppMetrica;
    // atOnce says whether the event must also empty the SDK's send buffer. For the named kinds
    // this is fixed by the kind; for custom events it follows the bool argument, as the last two
    // rows show.
    struct Case {
        Op op;
        const char* name;
        bool atOnce;
    };
    const std::vector<Case> cases = {
        {[&](ParameterMap& p) { s.VideoAdsAvailable(p, t); }, "video_ads_available", false},
        {[&](ParameterMap& p) { s.VideoAdsStarted(p, t); }, "video_ads_started", false},
        {[&](ParameterMap& p) { s.VideoAdsWatch(p, t); }, "video_ads_watch", false},
        {[&](ParameterMap& p) { s.RateUs(p, t); }, "rate_us", false},
        {[&](ParameterMap& p) { s.LevelStart(p, t); }, "level_start", true},
        {[&](ParameterMap& p) { s.LevelFinish(p, t); }, "level_finish", true},
        {[&](ParameterMap& p) { s.StageStart(p, t); }, "stage_start", true},
        {[&](ParameterMap& p) { s.StageFinish(p, t); }, "stage_finish", true},
        {[&](ParameterMap& p) { s.Tutorial(p, t); }, "tutorial", true},
        {[&](ParameterMap& p) { s.Technical(p, t); }, "technical", true},
        {[&](ParameterMap& p) { s.LevelUp(p, t); }, "level_up", false},
        {[&](ParameterMap& p) { s.Errors(p, t); }, "errors", true},
        {[&](ParameterMap& p) { s.SkinUnlock(p, t); }, "skin_unlock", false},
        {[&](ParameterMap& p) { s.AbGroup(p, t); }, "ab_group", true},
        {[&](ParameterMap& p) { s.CustomEvent("find_item", p, false, t); }, "find_item", false},
        {[&](ParameterMap& p) { s.CustomEvent("pop_up", p, true, t); }, "pop_up", true},
    };
    for (const auto& c : cases) {
        // Adds the event name to a failure message, since every row fails on the same lines of
        // this loop.
        SCOPED_TRACE(c.name);
        // The counter grows through the whole loop, so only the difference belongs to this row:
        // exactly 1 for an event sent at once, 0 for one left in the buffer.
        const int sendsBefore = Metrica().sends;
        ParameterMap p{{"k", std::string("v")}};
        c.op(p);
        EXPECT_EQ(Metrica().events.back(), c.name);
        EXPECT_EQ(Metrica().sends - sendsBefore, c.atOnce ? 1 : 0);
    }
}

TEST_F(AnalyticsTest, TheSecondSdkStartsOnTheManualStartAndTakesCustomEventsAsText) {
    Start(false, true);
    ParameterMap early{{"a", 1}};
    Service().CustomEvent("early", early, false, AnalyticSendType::AppsFlyer);  // no adapter yet: dropped
    Service().RunServiceManual();
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ANALYTICS] -> Add AppsFlyer Launcher"));
    auto& flyer = sdk::analytics::AppsFlyer::Instance();
    EXPECT_TRUE(flyer.IsStarted());
    EXPECT_EQ(flyer.DevKey(), "dev-key");
    EXPECT_EQ(flyer.AppId(), "app.id");
    EXPECT_TRUE(flyer.GetConversionData());
    // The value of appsFlyerSessionTimeoutSec in the record, passed on unchanged.
    EXPECT_EQ(flyer.MinTimeBetweenSessions(), 42);
    auto* launcher = Rt().FindFirst<sdk::analytics::AppsFlyerLauncher>();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->Object().Name(), "AppsFlyerLauncher");

    ParameterMap kinds{{"x", 1}};
    Service().LevelStart(kinds, AnalyticSendType::AppsFlyer);  // reaches the adapter, which drops it
    // One value of each kind, because this adapter turns them all into text: true becomes "True",
    // 7 becomes "7". 0.25 has an exact binary form, so its text has no rounding digits.
    ParameterMap param{
        {"first_start", true}, {"off", false}, {"level", 7}, {"ratio", 0.25f}, {"name", std::string("cat")}};
    Service().CustomEvent("hint_use", param, false, AnalyticSendType::AppsFlyer);
    auto events = Exported(AnalyticsChannel::AppsFlyer);
    // Three events were sent but one is exported: the early one found no adapter and the level
    // start was dropped by it. The "seq":1 below shows that neither used up a number.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dump(),
              R"({"seq":1,"event":"hint_use","params":{"first_start":"True","off":"False","level":"7",)"
              R"("ratio":"0.25","name":"cat"}})");
}

TEST_F(AnalyticsTest, ARunsEventsReachTheFirstExportInOrderWithTheirParameters) {
    AppMetricaExt::ResetShared();  // the real stand-in, over this test's queue
    // Must come after the reset above, because the launcher activates the shared instance during
    // Start. The recorder is gone from here on, so the checks read the export file.
    Start(true, false);
    Service().SetDefaultParam(DefaultParamDelegate([] {
        return ParameterMap{{"hint_show_balance", 3}, {"playtime", 12}, {"level_count", 1}};
    }));
    ParameterMap start{
        {"level_number", 1}, {"level_name", std::string("Attic")}, {"start_type", std::string("new")}};
    Service().LevelStart(start, AnalyticSendType::AppMetrica);
    // Here numbers stay numbers in the export, unlike the text the second SDK gets. 2.5 is exact
    // in a float and so prints without extra digits.
    ParameterMap find{
        {"level_number", 1}, {"item_id", 4}, {"time", 2.5f}, {"remaining_items_ids", std::string("1,2")}};
    Service().CustomEvent("find_item", find, false, AnalyticSendType::AppMetrica);
    auto events = Exported(AnalyticsChannel::AppMetrica);
    ASSERT_EQ(events.size(), 2u);
    // Three parameters of the caller come first, then the three defaults in the supplier's order;
    // the second event has four and three.
    EXPECT_EQ(
        events[0].dump(),
        R"({"seq":1,"event":"level_start","params":{"level_number":1,"level_name":"Attic","start_type":"new",)"
        R"("hint_show_balance":3,"playtime":12,"level_count":1}})");
    EXPECT_EQ(events[1].dump(),
              R"({"seq":2,"event":"find_item","params":{"level_number":1,"item_id":4,"time":2.5,)"
              R"("remaining_items_ids":"1,2","hint_show_balance":3,"playtime":12,"level_count":1}})");
}

TEST_F(AnalyticsTest, TheLauncherFollowsPauseOnceAndReportsLoggedExceptions) {
    Start(true, false);
    auto* launcher = Rt().FindFirst<AppMetricaExt>();
    ASSERT_NE(launcher, nullptr);
    // Called directly and twice, to show that the launcher remembers its state: the repeated pause
    // does not reach the SDK.
    launcher->OnApplicationPause(true);
    launcher->OnApplicationPause(true);
    EXPECT_EQ(Metrica().pauses, 1);
    Driver().GoToBackground();  // already paused: nothing new
    EXPECT_EQ(Metrica().pauses, 1);
    Driver().ReturnToForeground();
    // The first resume came from the launcher's first run, so this one makes two, although three
    // pause requests came before it.
    EXPECT_EQ(Metrica().resumes, 2);
    Driver().GoToBackground();
    EXPECT_EQ(Metrica().pauses, 2);
    // Brings the app back to the foreground, so the logging checks and the later frame do not run
    // while paused.
    Driver().ReturnToForeground();

    engine::Log::Error("an error line");
    engine::Log::Exception("std::runtime_error: boom");
    // Both lines were logged, but only the exception is reported; an ordinary error line is not
    // passed to the SDK.
    EXPECT_EQ(Metrica().errors, std::vector<std::string>{"std::runtime_error: boom"});
    // join waits until the worker has logged, so the unchanged count below means the report is
    // being held back, not that it has yet to arrive.
    std::thread([] { engine::Log::Exception("from a worker"); }).join();
    EXPECT_EQ(Metrica().errors.size(), 1u);  // never the SDK from another thread
    // The held exception is delivered by the next frame on the main thread, after the one reported
    // earlier.
    StepFrame();
    EXPECT_EQ(Metrica().errors, (std::vector<std::string>{"std::runtime_error: boom", "from a worker"}));
}

TEST_F(AnalyticsTest, ASecondLauncherDestroysItselfAndActivatesNothing) {
    Start(true, false);
    auto& other = engine::SceneObject::Create("AppMetricaLauncher");
    // The key differs from the configured one and is set before the next frame, so the component
    // is fully set up when its first run comes and still must not activate.
    other.AddComponent<AppMetricaExt>().ApiKey = "other";
    StepFrame();
    // The single activation is the one from Start. After the frame only one launcher is left in
    // the scene, so the extra one has been removed and not just switched off.
    EXPECT_EQ(Metrica().activations, 1);
    EXPECT_EQ(Rt().FindAll<AppMetricaExt>().size(), 1u);
}

}  // namespace
}  // namespace analyticstest
