/*
 * Drives the delayed-call service on the driver's controlled clock and checks which callbacks run,
 * in which frame and in what order. Callbacks append a name to one shared list, which the
 * expectations read as a timeline. Each test starts the services, queues its calls and then steps
 * frames or advances time, as queued calls run during a frame's scan.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/services_fixture.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Services::Callback;
using Vant::Games::Core::Services::DelayedCallService;

// Global so that Target, which knows nothing of the fixture, can write to it; the fixture's
// constructor empties it before each test.
std::vector<std::string> g_calls;

struct Target {
    std::string name;
    void Call() { g_calls.push_back(name); }
};

class DelayedCallTest : public ServicesTest {
  protected:
    DelayedCallTest() { g_calls.clear(); }
    DelayedCallService& Calls() { return Get<DelayedCallService>(); }
    static Callback Named(const std::string& name) {
        return Callback([name] { g_calls.push_back(name); });
    }
};

TEST_F(DelayedCallTest, ACallRunsOnceAfterItsDelayOfRealTime) {
    Start();
    Calls().DelayedCall(0.5f, Named("a"));
    // The two advances bracket the delay of 0.5 s: at 0.45 s nothing has run, at 0.55 s the call
    // has.
    Driver().AdvanceSeconds(0.45);
    EXPECT_TRUE(g_calls.empty());
    Driver().AdvanceSeconds(0.1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"a"});
    Driver().AdvanceSeconds(1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Calls().PendingCount(), 0u);
}

TEST_F(DelayedCallTest, AZeroDelayCallMadeByADueCallbackRunsInTheSameScan) {
    Start();
    Calls().DoInMainThread(Callback([this] {
        g_calls.push_back("outer");
        Calls().DelayedCall(0, Named("inner"));
    }));
    // One frame is enough for both names, so the scan must also reach entries appended while it is
    // running.
    StepFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DelayedCallTest, CallsDueInOneFrameRunInTheOrderTheyWereAdded) {
    Start();
    Calls().DelayedCall(0.3f, Named("first, due last"));
    Calls().DelayedCall(0.1f, Named("second, due first"));
    Calls().DoInMainThread(Named("third"));
    // A single frame of 0.5 s makes the 0.3 s and 0.1 s calls due together, so the order of adding
    // decides and not the due time.
    Driver().SetFrameSeconds(0.5);
    StepFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first, due last", "second, due first", "third"}));
}

TEST_F(DelayedCallTest, AThrowingCallbackIsLoggedOnceAndTheRestStillRun) {
    Start();
    int thrown = 0;
    Calls().DoInMainThread(Named("before"));
    Calls().DoInMainThread(Callback([&] {
        ++thrown;
        throw std::runtime_error("target gone");
    }));
    Calls().DoInMainThread(Named("after"));
    // The two extra frames show that the call that threw is dropped and not tried again.
    StepFrames(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(LinesWith("Missed Object"),
              std::vector<std::string>{"[Vant.Games.Core.Services.DelayedCallService] Missed Object"});
}

TEST_F(DelayedCallTest, RemovingCancelsEveryPendingCallOfThatCallbackAndNoOther) {
    Start();
    Target a{"a"}, b{"b"};
    Calls().DelayedCall(0.2f, Callback::Bind<&Target::Call>(&a));
    Calls().DelayedCall(0.1f, Callback::Bind<&Target::Call>(&b));
    Calls().DoInMainThread(Callback::Bind<&Target::Call>(&a));
    // A callback is matched by method and object together: b shares the method and keeps its call,
    // while both calls to a go, whatever their delay.
    Calls().RemoveDelayedCallsTo(Callback::Bind<&Target::Call>(&a));
    Driver().AdvanceSeconds(1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"b"});
}

TEST_F(DelayedCallTest, RemovingDuringAScanSkipsNothingElse) {
    Start();
    Target a{"a"};
    Calls().DoInMainThread(Callback::Bind<&Target::Call>(&a));
    // When this runs, the first call to a has already been made, so only the one due in 5 s is
    // left to cancel. Removing entries in mid-scan must not shift "next" out of the scan's path.
    Calls().DoInMainThread(
        Callback([this, &a] { Calls().RemoveDelayedCallsTo(Callback::Bind<&Target::Call>(&a)); }));
    Calls().DoInMainThread(Named("next"));
    Calls().DelayedCall(5, Callback::Bind<&Target::Call>(&a));
    StepFrame();
    Driver().AdvanceSeconds(6);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "next"}));
}

TEST_F(DelayedCallTest, CallsThatFellDueInTheBackgroundRunInTheFirstFrameBack) {
    Start();
    Calls().DelayedCall(2, Named("late"));
    Driver().GoToBackground();
    Driver().PassBackgroundTime(10);
    StepFrame();  // no frames run in the background
    EXPECT_TRUE(g_calls.empty());
    Driver().ReturnToForeground();
    StepFrame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"late"});
}

TEST_F(DelayedCallTest, ACallbackThatReArmsItselfWithNoDelayDoesNotHoldTheFrame) {
    Start();
    int runs = 0;
    // A named std::function is needed because the lambda queues itself again; it is captured by
    // reference and must outlive both frames.
    std::function<void()> again = [&] {
        ++runs;
        Calls().DoInMainThread(Callback(again));
    };
    Calls().DoInMainThread(Callback(again));
    StepFrame();
    // The one extra run is the call queued before the scan; the others were added during it, up to
    // the limit. What is left over waits for the next frame.
    EXPECT_EQ(runs, static_cast<int>(DelayedCallService::MAX_ADDED_PER_SCAN) + 1);
    StepFrame();
    EXPECT_GT(runs, static_cast<int>(DelayedCallService::MAX_ADDED_PER_SCAN) + 1);
    // One warning for each of the two frames that hit the limit, not one for each call.
    EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning).size(), 2u);
}

}  // namespace
}  // namespace servicestest
