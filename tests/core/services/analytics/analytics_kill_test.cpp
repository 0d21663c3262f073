// A run of the host killed with SIGKILL loses no event it reported: the child process boots a host with
// the analytics service over the real stand-in SDK, sends the game's events through the service and
// confirms each one after the call returned; the parent kills it at some point, and the next run (here,
// the queue opened again in the same data folder) exports every confirmed event, once, in order.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/app.h"
#include "core/services/analytics/analytic_service.h"
#include "core/services/analytics/app_metrica_ext.h"
#include "engine/app/application.h"
#include "engine/backends/headless/headless_driver.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "sdk/analytics/analytics_queue.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Services;
using sdk::analytics::AnalyticsChannel;
using sdk::analytics::AnalyticsQueue;

[[noreturn]] void ReportUntilKilled(const fs::path& assets, const fs::path& data, int pipeOut) {
    engine::Log::SetTerminalEnabled(false);
    engine::Resources::Shared().SetRoot(assets);
    engine::Application::SetDataFolder(data);
    auto* runtime = new engine::Runtime();  // never torn down: the kill ends it
    auto* driver = new engine::HeadlessDriver(*runtime);
    runtime->RegisterScene(0, "Preloader", nullptr);
    App::SetServiceRegistry({ServiceRegistration::Of<AnalyticService>("AnalyticService")});
    App::InstallAutoStart();
    runtime->Boot(0);
    driver->StepFrames(2);
    auto* service =
        App::Initialized() ? dynamic_cast<IAnalyticService*>(App::Instance()->Services().at(0)) : nullptr;
    if (!service) {
        _exit(2);
    }
    service->SetDefaultParam(DefaultParamDelegate([] { return ParameterMap{{"playtime", 7}}; }));
    for (int i = 0;; ++i) {
        ParameterMap param{{"item_id", i}, {"found", i % 2 == 0}};
        if (i % 10 == 9) {
            service->LevelFinish(param, AnalyticSendType::AppMetrica);  // sent at once: a flush
        } else {
            service->CustomEvent("find_item", param, false, AnalyticSendType::AppMetrica);
        }
        if (write(pipeOut, &i, sizeof i) != sizeof i) {
            _exit(3);
        }
        if (i % 3 == 0) {
            driver->StepFrame();
        }
    }
}

TEST(AnalyticsKillTest, AKilledRunLosesNoReportedEvent) {
    testsupport::TempDir assets("peekaboo-kill-assets");
    testsupport::TempDir data("peekaboo-kill-data");
    fs::create_directories(assets / "Settings");
    std::ofstream(assets / "Settings/CoreSettings.json")
        << R"({"class":"CoreSettings","CoreSettingsList":["Settings/AnalyticSettings"]})";
    std::ofstream(assets / "Settings/AnalyticSettings.json")
        << R"({"class":"AnalyticSettings","appMetricaEnabled":true,"appMetricaApiKey":"k"})";

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        ReportUntilKilled(assets.Path(), data.Path(), fds[1]);
    }
    close(fds[1]);
    std::set<int> confirmed;
    int id = 0;
    while (confirmed.size() < 400 && read(fds[0], &id, sizeof id) == sizeof id) {
        confirmed.insert(id);
    }
    kill(pid, SIGKILL);
    while (read(fds[0], &id, sizeof id) == sizeof id) {
        confirmed.insert(id);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(confirmed.size(), 400u);

    {
        engine::ScopedLogCapture quiet;
        AnalyticsQueue next(data.Path());
        next.FlushNow();
    }
    std::ifstream in(AnalyticsQueue::ExportPath(data.Path(), AnalyticsChannel::AppMetrica));
    std::vector<int> exported;
    std::int64_t seq = 0;
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::ordered_json::parse(line);
        ASSERT_EQ(e["seq"], ++seq);
        const int item = e["params"]["item_id"];
        ASSERT_EQ(e["event"], item % 10 == 9 ? "level_finish" : "find_item");
        ASSERT_EQ(e["params"].dump(), "{\"item_id\":" + std::to_string(item) + ",\"found\":" +
                                          (item % 2 == 0 ? "true" : "false") + ",\"playtime\":7}");
        exported.push_back(item);
    }
    // Exactly the reported events, in report order (the last may have been committed but not confirmed).
    ASSERT_GE(exported.size(), confirmed.size());
    for (std::size_t k = 0; k < exported.size(); ++k) {
        ASSERT_EQ(exported[k], static_cast<int>(k));
    }
    EXPECT_LE(exported.size(), confirmed.size() + 1);
}

}  // namespace
