// The two stand-in analytics SDKs over a queue of their own: activation and sessions, what they drop,
// and what reaches the export files.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/log.h"
#include "sdk/analytics/analytics_queue.h"
#include "sdk/analytics/app_metrica.h"
#include "sdk/analytics/apps_flyer.h"
#include "support/test_env.h"

namespace {

using sdk::analytics::AnalyticsChannel;
using sdk::analytics::AnalyticsQueue;

// A file that was never written reads as an empty list, so a missing export shows up as a failed
// comparison and not as an error.
std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// The order of the members matters: the queue is built from the folder's path, so it comes after
// dir, and being last it is closed before the folder is destroyed.
class StandInTest : public ::testing::Test {
  protected:
    AnalyticsQueue::Options Unthreaded() {
        AnalyticsQueue::Options o;
        o.threaded = false;
        return o;
    }
    engine::ScopedLogCapture logs;
    testsupport::TempDir dir{"peekaboo-stand-ins"};
    AnalyticsQueue queue{dir.Path(), Unthreaded()};
};

TEST_F(StandInTest, FirstSdkKeepsEventsOnceActivatedAndCountsSessions) {
    sdk::analytics::AppMetricaStandIn metrica(&queue);
    // The dropped event must not use up a number either: level_start below still gets seq 1.
    metrica.ReportEvent("too_early", {});
    EXPECT_TRUE(logs.Contains("AppMetrica: event 'too_early' before activation is dropped"));
    sdk::analytics::AppMetricaConfig config;
    config.apiKey = "k";
    // With a zero time-out any pause ends the session, so the test needs no waiting.
    config.sessionTimeout = 0;
    metrica.ActivateWithConfiguration(config);
    metrica.ResumeSession();
    metrica.ResumeSession();  // already running
    EXPECT_EQ(metrica.SessionCount(), 1);
    metrica.ReportEvent("level_start", {{"level_number", 2}});
    // An error travels as an ordinary event named "$error" on the same channel, which is why it
    // takes the next seq.
    metrica.ReportErrorFromLogCallback("boom", "");
    metrica.PauseSession();  // sends what is buffered
    // The queue is still open and nobody called FlushNow, so these lines are there because the
    // pause flushed.
    EXPECT_EQ(Lines(AnalyticsQueue::ExportPath(dir.Path(), AnalyticsChannel::AppMetrica)),
              (std::vector<std::string>{
                  R"({"seq":1,"event":"level_start","params":{"level_number":2}})",
                  R"({"seq":2,"event":"$error","params":{"message":"boom","stack_trace":""}})"}));
    metrica.ResumeSession();  // after the (zero) time-out: a new session
    EXPECT_EQ(metrica.SessionCount(), 2);
}

TEST_F(StandInTest, FirstSdkWithStatisticsOffSendsNothing) {
    sdk::analytics::AppMetricaStandIn metrica(&queue);
    sdk::analytics::AppMetricaConfig config;
    config.apiKey = "k";
    config.statisticsSending = false;
    metrica.ActivateWithConfiguration(config);
    metrica.ReportEvent("level_start", {});
    // Looks at the queue and not at the file, so an event stored but not yet exported would be
    // noticed.
    EXPECT_EQ(queue.PendingCount(AnalyticsChannel::AppMetrica), 0);
}

TEST_F(StandInTest, SecondSdkSendsOnlyOnceStartedAndFollowsTheAppInAndOut) {
    sdk::analytics::AppsFlyer flyer(&queue);
    flyer.SendEvent("early", {});
    EXPECT_TRUE(logs.Contains("AppsFlyer: event 'early' before the start is dropped"));
    flyer.InitSDK("dev", "app", true);
    // As in the first SDK's test, zero lets even an instant return count as a new session.
    flyer.SetMinTimeBetweenSessions(0);
    flyer.StartSDK();
    EXPECT_EQ(flyer.SessionCount(), 1);
    flyer.SendEvent("hint_use", {{"first_start", "True"}});
    flyer.OnApplicationPause(true);
    // A second pause in a row must change nothing: one return follows, and the count goes from 1
    // to 2 only.
    flyer.OnApplicationPause(true);
    flyer.OnApplicationPause(false);
    EXPECT_EQ(flyer.SessionCount(), 2);
    // The early event is missing and took no number. The test flushes nothing itself, so the line
    // was written by the SDK's own calls.
    EXPECT_EQ(Lines(AnalyticsQueue::ExportPath(dir.Path(), AnalyticsChannel::AppsFlyer)),
              std::vector<std::string>{R"({"seq":1,"event":"hint_use","params":{"first_start":"True"}})"});
}

}  // namespace
