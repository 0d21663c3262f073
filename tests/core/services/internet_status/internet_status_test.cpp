/*
 * Tests the connection checks of the internet status service against a fake network and the
 * driver's controlled clock, then the game's real probe on loopback. The fake notes when and to
 * which address each probe starts, and a flag decides whether it answers. Tests read the service's
 * rhythm from the start times, and its verdict from the connected flag, the events and the log.
 * Listeners are added after Start, once the service can be fetched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/services/services_fixture.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Services::InternetStatusService;

constexpr const char* PREFIX = "[Vant.Games.Core.Services.InternetStatusService] ";

class InternetStatusTest : public ServicesTest {
  protected:
    InternetStatusService& Status() { return Get<InternetStatusService>(); }
    void Record() {
        Status().OnConnectionStatusChange().Subscribe([this](bool v) { _events.push_back(v); });
    }
    // Gives one gap fewer than there are starts: 0, 3, 6 becomes 3, 3. With no start or a single
    // one the result is empty, so the callers first assert that there are enough starts.
    std::vector<double> Gaps() const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < _network.starts.size(); ++i) {
            gaps.push_back(_network.starts[i] - _network.starts[i - 1]);
        }
        return gaps;
    }
    std::vector<bool> _events;
};

TEST_F(InternetStatusTest, ChecksStartEveryPoolingRateWhenProbesAnswerAndTwiceThatWhenTheyTimeOut) {
    WriteRecord("InternetStatusSettings", R"("PingAddress":"192.0.2.1","PoolingRate":3)");
    Start();
    // At a rate of 3 s, probes start near 0, 3, 6, 9 and 12 s, which is more than the four asked
    // for.
    Driver().AdvanceSeconds(12.5);
    ASSERT_GE(_network.starts.size(), 4u);
    for (double gap : Gaps()) {
        EXPECT_NEAR(gap, 3.0, 0.05);
    }
    EXPECT_EQ(_network.addresses.front(), "192.0.2.1");

    _network.answers = false;
    // Old starts are dropped so that no gap spans the change. The next ones come near 15, 21, 27
    // and 33 s, each 3 s of waiting for an answer plus 3 s of pause, and the test stops at 37.5 s.
    _network.starts.clear();
    Driver().AdvanceSeconds(25);
    ASSERT_GE(_network.starts.size(), 4u);
    for (double gap : Gaps()) {
        EXPECT_NEAR(gap, 6.0, 0.05);
    }
}

TEST_F(InternetStatusTest, OfflineAtStartChangesNothingVisible) {
    _network.answers = false;
    Start();
    Record();
    // The flag is false to begin with, so a failed check is no change and must raise and log
    // nothing.
    Driver().AdvanceSeconds(10);
    EXPECT_FALSE(Status().IsConnectedToInternet());
    EXPECT_TRUE(_events.empty());
    EXPECT_TRUE(LinesWith(PREFIX).empty());
}

TEST_F(InternetStatusTest, ANetworkLostWhileConnectedTurnsTheFlagOffOnceWithinTwoPeriods) {
    Start();
    Record();
    EXPECT_FALSE(Status().IsConnectedToInternet());  // the first check ends at the earliest a frame later
    StepFrames(2);
    EXPECT_TRUE(Status().IsConnectedToInternet());
    Driver().AdvanceSeconds(10);  // the same answer again and again raises nothing
    EXPECT_EQ(_events, std::vector<bool>{true});

    _network.answers = false;
    const double lost = GameTime();
    // The limit of 20 s ends the loop should the flag never turn off; the check below then fails
    // instead of the test hanging.
    while (Status().IsConnectedToInternet() && GameTime() - lost < 20) {
        StepFrame();
    }
    // In the worst case the network goes just after an answer: 3 s until the next check and 3 s
    // until it times out. The 0.05 allows for the length of frames.
    EXPECT_LE(GameTime() - lost, 2 * 3.0 + 0.05);
    Driver().AdvanceSeconds(15);
    EXPECT_EQ(_events, (std::vector<bool>{true, false}));
    EXPECT_EQ(LinesWith(PREFIX),
              (std::vector<std::string>{std::string(PREFIX) + "Connection Status Changed: True",
                                        std::string(PREFIX) + "Connection Status Changed: False"}));
}

TEST_F(InternetStatusTest, AnUnreachableNetworkEndsTheCheckAtOnce) {
    Start();
    StepFrames(2);
    ASSERT_TRUE(Status().IsConnectedToInternet());
    // The fake network would still answer, so the flag can only turn off because of this override,
    // without waiting for a probe to time out.
    engine::Application::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    Status().ForceCheckInternetConnection();
    StepFrame();  // the check begins at the end of this frame
    EXPECT_FALSE(Status().IsConnectedToInternet());
}

TEST_F(InternetStatusTest, AForcedCheckStartsAProbeAtTheEndOfTheFrame) {
    Start();
    // Moves past the check made at start, so that the single probe counted below is the forced
    // one.
    StepFrames(10);
    const std::size_t before = _network.starts.size();
    Status().ForceCheckInternetConnection();
    EXPECT_EQ(_network.starts.size(), before);
    StepFrame();
    EXPECT_EQ(_network.starts.size(), before + 1);
}

TEST_F(InternetStatusTest, APoolingRateOfZeroDoesNotCheckEveryFrame) {
    WriteRecord("InternetStatusSettings", R"("PoolingRate":0)");
    Start();
    Driver().AdvanceSeconds(1);
    // With the rate raised to 0.1 s, one second holds starts at 0, 0.1 and so on up to 1.0, at
    // most 11.
    EXPECT_LE(_network.starts.size(), 11u);
    EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning),
              std::vector<std::string>{std::string(PREFIX) + "PoolingRate 0 is too small; 0.1 s is used"});
}

}  // namespace
}  // namespace servicestest

namespace servicestest {
namespace {

using Vant::Games::Core::Services::StartEnginePing;

// The game's own probe on this machine's loopback: a refused connection is still an answer; an address
// that is not numeric (resolving would block the frame) never answers.
TEST(EnginePingProbe, AnswersFromLoopbackAndNeverForAHostName) {
    engine::ScopedLogCapture logs;
    auto loopback = StartEnginePing("127.0.0.1", 3);
    auto named = StartEnginePing("example.invalid", 3);
    bool answered = false;
    // Polls every 5 ms for about one second at most and stops at the first answer, so a quick
    // reply costs little time.
    for (int i = 0; i < 200 && !answered; ++i) {
        answered = loopback->HasAnswered();
        if (!answered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(answered);
    // Asked only after the loop, so this probe has had as long to answer as the loopback one.
    EXPECT_FALSE(named->HasAnswered());
    EXPECT_TRUE(logs.Contains("Ping: 'example.invalid' is not a numeric IP address"));
}

}  // namespace
}  // namespace servicestest
