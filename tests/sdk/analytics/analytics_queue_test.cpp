// The stand-in analytics SDKs' persistent queue: export form and order, exactly-once delivery across
// reopening, a cut last line, an export that wrote but did not delete, and processes killed with SIGKILL
// while reporting and flushing.

#include "sdk/analytics/analytics_queue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "sdk/analytics/event_params.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using sdk::analytics::AnalyticsChannel;
using sdk::analytics::AnalyticsQueue;
using sdk::analytics::EventParams;
using sdk::analytics::ParamsToJson;

// Returns the lines without their newlines. A last line that lacks its newline still counts as a
// line, so a cut tail would show up here. A missing file gives an empty list, because the first
// read fails.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Parses each line on its own and throws on one that is not whole JSON, so every test that reads
// events this way also checks that no cut line was left in the export.
std::vector<nlohmann::ordered_json> ReadEvents(const fs::path& path) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& line : ReadLines(path)) {
        out.push_back(nlohmann::ordered_json::parse(line));
    }
    return out;
}

// Without a worker, exporting happens inside the calls the test makes, so the counts checked
// between two calls cannot change by themselves.
AnalyticsQueue::Options Unthreaded() {
    AnalyticsQueue::Options o;
    o.threaded = false;
    return o;
}

// Each test gets its own folder, so numbering starts afresh. Queues are locals of the test body
// and are therefore closed before _dir goes away.
class AnalyticsQueueTest : public ::testing::Test {
  protected:
    fs::path MetricaFile() const {
        return AnalyticsQueue::ExportPath(_dir.Path(), AnalyticsChannel::AppMetrica);
    }
    fs::path FlyerFile() const {
        return AnalyticsQueue::ExportPath(_dir.Path(), AnalyticsChannel::AppsFlyer);
    }
    const fs::path& Dir() const { return _dir.Path(); }

    engine::ScopedLogCapture _logs;
    testsupport::TempDir _dir{"peekaboo-analytics"};
};

// The two channels number their events separately: the AppsFlyer event reported between the two
// AppMetrica ones gets seq 1, and the next AppMetrica event still gets 2.
TEST_F(AnalyticsQueueTest, ExportsEachChannelInReportOrderWithTypedParamsAndSeqFromOne) {
    {
        AnalyticsQueue queue(Dir());
        ASSERT_TRUE(queue.IsExporter());
        // The explicit types choose how each value is stored. The 0.1f matters: widened to a
        // double it would print as 0.10000000149011612, while the export must say 0.1.
        EventParams params{{"level_number", std::int32_t{3}},
                           {"level_name", std::string("Kitchen \"A\"")},
                           {"time", 1.5f},
                           {"first_start", true},
                           {"ratio", 0.1f}};
        EXPECT_EQ(queue.Enqueue(AnalyticsChannel::AppMetrica, "find_item", ParamsToJson(params)), 1);
        EXPECT_EQ(queue.Enqueue(AnalyticsChannel::AppsFlyer, "find_item", R"({"ok":"True"})"), 1);
        EXPECT_EQ(queue.Enqueue(AnalyticsChannel::AppMetrica, "level_start", "{}"), 2);
        EXPECT_TRUE(queue.FlushNow());
        EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
        EXPECT_EQ(queue.PendingCount(AnalyticsChannel::AppMetrica), 0);
    }
    auto lines = ReadLines(MetricaFile());
    ASSERT_EQ(lines.size(), 2u);
    // The raw text is compared, not parsed JSON, so key order, spacing and the escaped quotes are
    // all part of what is checked.
    EXPECT_EQ(lines[0],
              R"({"seq":1,"event":"find_item","params":{"level_number":3,"level_name":"Kitchen \"A\"",)"
              R"("time":1.5,"first_start":true,"ratio":0.1}})");
    EXPECT_EQ(lines[1], R"({"seq":2,"event":"level_start","params":{}})");
    EXPECT_EQ(ReadLines(FlyerFile()),
              std::vector<std::string>{R"({"seq":1,"event":"find_item","params":{"ok":"True"}})"});
}

// Built with append: GCC 12's optimiser warns (-Wrestrict, falsely) on "e" + std::to_string(n).
std::string EventName(int run) {
    std::string name("e");
    name.append(std::to_string(run));
    return name;
}

// Three queues in turn use the same folder with four events each. Runs 0 and 2 rely on the
// destructor to export, run 1 flushes by hand and then closes, so both ways must continue one
// numbering.
TEST_F(AnalyticsQueueTest, SeqGoesOnAcrossRunsAndNothingIsExportedTwice) {
    for (int run = 0; run < 3; ++run) {
        AnalyticsQueue queue(Dir(), Unthreaded());
        for (int i = 0; i < 4; ++i) {
            queue.Enqueue(AnalyticsChannel::AppMetrica, EventName(run), ParamsToJson({{"i", i}}));
        }
        if (run == 1) {
            queue.FlushNow();
            queue.FlushNow();  // a second flush finds nothing new
        }
    }  // the others export when closed
    auto events = ReadEvents(MetricaFile());
    ASSERT_EQ(events.size(), 12u);
    // The position in the file gives every expected value: k = 6 is seq 7, run 6 / 4 = 1 (so "e1")
    // and i = 6 % 4 = 2. A repeated or missing event would shift all that follow.
    for (std::size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k]["seq"], k + 1);
        EXPECT_EQ(events[k]["event"], EventName(static_cast<int>(k / 4)));
        EXPECT_EQ(events[k]["params"]["i"], k % 4);
    }
}

TEST_F(AnalyticsQueueTest, NumberingFollowsTheExportWhenTheQueueFileIsLost) {
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        queue.Enqueue(AnalyticsChannel::AppMetrica, "a", "{}");
        queue.Enqueue(AnalyticsChannel::AppMetrica, "b", "{}");
    }
    // The database goes together with its write-ahead log and shared memory file, so no trace of
    // the old numbering stays on the queue's side. Removing a file that does not exist is no error
    // here.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(Dir() / "analytics" / (std::string("queue.db") + suffix));
    }
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        // The export's last line carries seq 2, which is the only place left to learn the number
        // from, so the new event must become 3 and not 1.
        EXPECT_EQ(queue.Enqueue(AnalyticsChannel::AppMetrica, "c", "{}"), 3);
    }
    auto events = ReadEvents(MetricaFile());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["seq"], 3);
    EXPECT_EQ(events[2]["event"], "c");
}

// A process that queues events and dies without closing anything, as a kill would leave it.
void QueueAndDie(const fs::path& dir, int count) {
    // The child opens the queue itself after the fork, because an SQLite connection must not be
    // carried across one.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        engine::Log::SetTerminalEnabled(false);
        auto* queue = new AnalyticsQueue(dir, Unthreaded());  // never closed
        for (int i = 0; i < count; ++i) {
            queue->Enqueue(AnalyticsChannel::AppMetrica, "find_item", ParamsToJson({{"n", i}}));
        }
        // _exit skips destructors and exit handlers. A normal return would close the queue and
        // export the events, which is just what this process must leave undone.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Tells a child that ended by itself from one that crashed. An ASSERT here leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(WIFEXITED(status));
}

// Builds the state a kill between writing and deleting leaves: four events in the database and an
// export that already holds some of them. Opening the queue must reconcile the two before anything
// is written.
TEST_F(AnalyticsQueueTest, AnExportKilledBeforeItsDeleteIsNotRepeatedAndACutLineIsWrittenAgain) {
    QueueAndDie(Dir(), 4);
    // The killed export had written seq 1 and 2 whole and seq 3 in part; nothing was deleted.
    fs::create_directories(MetricaFile().parent_path());
    {
        std::ofstream out(MetricaFile(), std::ios::binary);
        // The last piece has no newline and stops inside the event name. Those 25 bytes are the
        // length the log message checked below must report.
        out << R"({"seq":1,"event":"find_item","params":{"n":0}})" << '\n'
            << R"({"seq":2,"event":"find_item","params":{"n":1}})" << '\n'
            << R"({"seq":3,"event":"find_it)";
    }
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        // Only whole lines count as exported, so the cut seq 3 does not. Of the four queued
        // events, 3 and 4 remain pending.
        EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
        EXPECT_EQ(queue.PendingCount(AnalyticsChannel::AppMetrica), 2);  // the file says 1 and 2 went out
        queue.FlushNow();
        EXPECT_EQ(queue.PendingCount(AnalyticsChannel::AppMetrica), 0);
    }
    // Had the cut piece stayed in front of the new seq 3, parsing would throw here; four clean
    // events show that it was removed first.
    auto events = ReadEvents(MetricaFile());
    ASSERT_EQ(events.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(events[k]["seq"], k + 1);
        EXPECT_EQ(events[k]["params"]["n"], k);
    }
    EXPECT_TRUE(_logs.Sink().Contains("AnalyticsQueue: '" + MetricaFile().string() +
                                      "' ended in a cut line (25 bytes); it is written again"));
}

// With a last line that is not an event, the queue cannot tell what was exported. It then must
// leave the file alone, yet still accept events and keep them for a later run.
TEST_F(AnalyticsQueueTest, AForeignLastLineStopsTheExportButKeepsQueueing) {
    fs::create_directories(MetricaFile().parent_path());
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the queue opens the file.
    std::ofstream(MetricaFile()) << "not an event\n";
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        EXPECT_FALSE(queue.IsExporter());
        EXPECT_GT(queue.Enqueue(AnalyticsChannel::AppMetrica, "kept", "{}"), 0);
        EXPECT_FALSE(queue.FlushNow());
    }
    EXPECT_FALSE(_logs.Lines(engine::LogLevel::Error).empty());
    // Checked after the queue was closed, so the export on closing must have left the file alone
    // as well.
    EXPECT_EQ(ReadLines(MetricaFile()), std::vector<std::string>{"not an event"});
    fs::remove(MetricaFile());  // the player moves the file away: the kept event goes out
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        EXPECT_TRUE(queue.FlushNow());
    }
    auto events = ReadEvents(MetricaFile());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "kept");
}

// Two queues on one folder share the stored events, but only the first one opened may write the
// export. The second one's event is therefore exported by the owner, and ahead of the owner's own
// because it was queued earlier.
TEST_F(AnalyticsQueueTest, ASecondInstanceQueuesForTheOwner) {
    AnalyticsQueue owner(Dir(), Unthreaded());
    {
        AnalyticsQueue second(Dir(), Unthreaded());
        EXPECT_FALSE(second.IsExporter());
        EXPECT_GT(second.Enqueue(AnalyticsChannel::AppMetrica, "from_second", "{}"), 0);
        // Only the exporter can flush, so this reports false and the event stays queued when the
        // second instance closes.
        EXPECT_FALSE(second.FlushNow());
    }
    owner.Enqueue(AnalyticsChannel::AppMetrica, "from_owner", "{}");
    owner.FlushNow();
    auto events = ReadEvents(MetricaFile());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "from_second");
    EXPECT_EQ(events[1]["event"], "from_owner");
}

TEST_F(AnalyticsQueueTest, WithoutAWorkerAFlushGoesOnABatchAtATime) {
    auto options = Unthreaded();
    // With batches of 2 the last exported seq goes 0, 2, 2, 4, 7: the request writes 1 and 2, an
    // enqueue right after it writes nothing, one after the pause writes 3 and 4, and FlushNow
    // writes the remaining three at once.
    options.batchSize = 2;
    AnalyticsQueue queue(Dir(), options);
    for (int i = 0; i < 5; ++i) {
        queue.Enqueue(AnalyticsChannel::AppMetrica, "e", "{}");
    }
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 0);
    queue.RequestFlush();
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "e", "{}");  // too soon after the last step
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
    // 110 ms is long enough for the next step to be due. The flush goes on only inside a later
    // call, so the sleep alone exports nothing.
    usleep(110000);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "e", "{}");
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 4);
    queue.FlushNow();
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 7);
    EXPECT_EQ(ReadLines(MetricaFile()).size(), 7u);
}

// As a browser build runs it: no worker, so the reports themselves export once an interval has passed.
TEST_F(AnalyticsQueueTest, WithoutAWorkerReportsFlushOnceAnIntervalHasPassed) {
    auto options = Unthreaded();
    // The sleep below is 20 ms longer than this interval, so the next report is surely past it.
    options.flushIntervalSeconds = 0.2;
    AnalyticsQueue queue(Dir(), options);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "first", "{}");
    queue.Enqueue(AnalyticsChannel::AppsFlyer, "first", "{}");
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 0);
    usleep(220000);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "second", "{}");  // its own insert, then the flush
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
    // The flush set off by an AppMetrica report covers the other channel too.
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppsFlyer), 1);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "third", "{}");  // the next interval has not passed
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 2);
    // Read while the queue is still open, so the third event, still pending, is not in the file
    // yet.
    EXPECT_EQ(ReadLines(MetricaFile()).size(), 2u);
}

TEST_F(AnalyticsQueueTest, TheWorkerFlushesOnItsOwnEveryInterval) {
    AnalyticsQueue::Options options;
    options.flushIntervalSeconds = 0.02;
    AnalyticsQueue queue(Dir(), options);
    queue.Enqueue(AnalyticsChannel::AppMetrica, "tick", "{}");
    // Polls for at least a second in all (500 times 2 ms) and stops as soon as the export shows
    // up, so a slow machine does not fail the test and a fast one does not wait.
    for (int i = 0; i < 500 && queue.LastExportedSeq(AnalyticsChannel::AppMetrica) == 0; ++i) {
        usleep(2000);
    }
    EXPECT_EQ(queue.LastExportedSeq(AnalyticsChannel::AppMetrica), 1);
}

// Children report and flush as fast as they can and are killed at some point; each confirms an event
// through a pipe only after Enqueue returned. After all of them, one clean run exports the rest: every
// confirmed event is in the file exactly once and the seqs run 1, 2, 3... without a gap.
TEST_F(AnalyticsQueueTest, ProcessesKilledWhileReportingAndFlushingLoseAndRepeatNothing) {
    std::set<int> confirmed;
    const int ROUNDS = 6;
    for (int round = 0; round < ROUNDS; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            engine::Log::SetTerminalEnabled(false);
            AnalyticsQueue::Options options;
            // A flush every millisecond in batches of 7 makes it likely that the kill lands in the
            // middle of an export or a delete.
            options.flushIntervalSeconds = 0.001;
            options.batchSize = 7;
            auto* queue = new AnalyticsQueue(Dir(), options);
            for (int i = 0;; ++i) {
                // The id holds both the round and the place in it: round 2, i = 5 gives 2000005,
                // and dividing by 1000000 gives the round back.
                int id = round * 1000000 + i;
                if (queue->Enqueue(AnalyticsChannel::AppMetrica, "find_item", ParamsToJson({{"id", id}})) >
                    0) {
                    if (write(fds[1], &id, sizeof id) != sizeof id) {
                        _exit(3);
                    }
                }
                if (i % 5 == 0) {
                    queue->RequestFlush();
                }
            }
        }
        // The parent must drop its own write end, or the draining read below would wait forever
        // instead of seeing the end of the pipe once the child is dead.
        close(fds[1]);
        // Each round kills after a different number of confirmed events, from 150 in the first to
        // 635 in the last.
        const int wanted = 150 + round * 97;
        int got = 0;
        int id = 0;
        while (got < wanted && read(fds[0], &id, sizeof id) == sizeof id) {
            confirmed.insert(id);
            ++got;
        }
        kill(pid, SIGKILL);
        while (read(fds[0], &id, sizeof id) == sizeof id) {
            confirmed.insert(id);  // written before the kill landed
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that stopped by itself, for example with the exit code 3 of a failed pipe write,
        // fails here.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(got, wanted);
    }
    {
        AnalyticsQueue queue(Dir(), Unthreaded());
        queue.FlushNow();
    }
    auto events = ReadEvents(MetricaFile());
    // May hold more ids than confirmed: a child killed between Enqueue and the write to the pipe
    // has stored an event nobody confirmed. So the check below goes one way only.
    std::set<int> seen;
    for (std::size_t k = 0; k < events.size(); ++k) {
        ASSERT_EQ(events[k]["seq"], k + 1);
        int id = events[k]["params"]["id"];
        ASSERT_TRUE(seen.insert(id).second) << "event " << id << " exported twice";
    }
    for (int id : confirmed) {
        EXPECT_TRUE(seen.count(id)) << "event " << id << " was reported but never exported";
    }
    // Within one process, events keep their report order.
    int last = -1;
    // Only neighbours from the same round are compared. The starting -1 divides to 0, so the first
    // event of round 0 is compared with it and passes, as its id is at least 0.
    for (const auto& e : events) {
        int id = e["params"]["id"];
        if (last / 1000000 == id / 1000000) {
            EXPECT_LT(last, id);
        }
        last = id;
    }
}

// Covers the values JSON has no direct form for: NaN becomes null, a byte that is not valid UTF-8
// becomes the replacement character (EF BF BD), and of two equal keys the first value stays.
TEST(EventParamsTest, JsonFormOfValues) {
    using sdk::analytics::StringParams;
    EXPECT_EQ(ParamsToJson(EventParams{{"a", std::int32_t{-7}}, {"b", 1e-7f}, {"c", std::string("x\ny")}}),
              R"({"a":-7,"b":1e-07,"c":"x\ny"})");
    EXPECT_EQ(ParamsToJson(EventParams{{"nan", std::numeric_limits<float>::quiet_NaN()}, {"f", false}}),
              R"({"nan":null,"f":false})");
    EXPECT_EQ(ParamsToJson(StringParams{{"k", "True"}, {"k", "again"}}), R"({"k":"True"})");
    EXPECT_EQ(ParamsToJson(EventParams{{"bad", std::string("\xff")}}), "{\"bad\":\"\xEF\xBF\xBD\"}");
}

}  // namespace
