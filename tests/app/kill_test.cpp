// The game killed with SIGKILL at random moments while a script finds cats: a find whose "find_item" event
// reached the analytics export (at once, or from the persistent queue on the next start) is never missing
// from the store, and the store always passes SQLite's integrity check.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::ExportedEvent;
using apptest::GameSession;

// The kills run five games side by side; a small frame keeps the software renderer from dominating.
const std::vector<std::string> kSmallWindow{"--size", "270x480"};

int KillRuns() {
    const char* wanted = std::getenv("PEEKABOO_KILL_RUNS");
    return wanted != nullptr ? std::max(1, std::atoi(wanted)) : 200;
}

std::vector<ExportedEvent> Named(const std::vector<ExportedEvent>& events, const std::string& name) {
    std::vector<ExportedEvent> out;
    for (const auto& e : events) {
        if (e.event == name) {
            out.push_back(e);
        }
    }
    return out;
}

struct Outcome {
    std::string integrity;
    std::set<int> stored;
    std::vector<std::string> exportedFinds;
    std::string error;
};

TEST(KillTest, NoExportedFindIsEverLostAndTheStoreStaysWhole) {
    testsupport::TempDir root("peekaboo-kill");
    // One first launch: consent given, the level's items and where to tap them.
    GameSession first(root / "template");
    auto survey = first.Survey(GameSession::FirstLaunch());
    ASSERT_FALSE(survey.empty());
    std::vector<std::string> names;
    for (const auto& item : survey.front()) {
        names.push_back(item.name);
    }
    auto plan = GameSession::PlanTaps(survey);
    ASSERT_EQ(plan.size(), names.size());
    // Every cat but one, so the level never completes (completion clears the record).
    std::vector<std::string> taps(names.begin(), names.end() - 1);
    const std::string script =
        std::string(GameSession::LaterLaunch()) + GameSession::TapScript(plan, taps) + "quit\n";

    // Whole runs, uninterrupted and as many side by side as the kills will run, set the window the kills
    // fall in (the machine's speed and load vary).
    constexpr int kParallel = 5;
    std::vector<int> wholeRuns(kParallel, 0);
    {
        std::vector<std::thread> threads;
        for (int j = 0; j < kParallel; ++j) {
            threads.emplace_back([&, j] {
                auto folder = root / ("calibration-" + std::to_string(j));
                std::filesystem::create_directories(folder);
                std::filesystem::copy(root / "template" / "data", folder / "data",
                                      std::filesystem::copy_options::recursive);
                GameSession calibration(folder);
                calibration.SetExtraArgs(kSmallWindow);
                const auto began = std::chrono::steady_clock::now();
                calibration.Play(script);
                wholeRuns[j] = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - began)
                                                    .count());
                if (Named(calibration.Events(), "find_item").size() != taps.size()) {
                    wholeRuns[j] = -1;
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
    }
    int wholeMs = 0;
    for (int ms : wholeRuns) {
        ASSERT_GT(ms, 0) << "an uninterrupted run did not find every cat it tapped";
        wholeMs += ms / kParallel;
    }

    const int runs = KillRuns();
    std::mt19937 random(20261223);
    // From the middle of the start-up to the end of the finds.
    std::uniform_int_distribution<int> killAfterMs(wholeMs * 3 / 10, wholeMs);
    std::vector<int> delays;
    for (int i = 0; i < runs; ++i) {
        delays.push_back(killAfterMs(random));
    }

    auto runOne = [&](int i) {
        Outcome o;
        auto folder = root / ("run-" + std::to_string(i));
        std::filesystem::create_directories(folder);
        std::filesystem::copy(root / "template" / "data", folder / "data",
                              std::filesystem::copy_options::recursive);
        GameSession session(folder);
        session.SetExtraArgs(kSmallWindow);
        {
            auto process = session.Start(script);
            std::this_thread::sleep_for(std::chrono::milliseconds(delays[i]));
            process->Kill(SIGKILL);
            process->Wait(30);
        }
        o.integrity = session.IntegrityCheck();
        if (auto record = session.StoredProgress(1)) {
            for (int id : (*record)["sequence"]) {
                if (id != 0) {
                    o.stored.insert(id);
                }
            }
        }
        // The next start exports what the killed run had queued.
        session.Play("frames 30\nquit\n", 60);
        auto events = session.Events();
        // The killed run's events lie between the last two start-ups of the loader.
        std::vector<std::size_t> starts;
        for (std::size_t k = 0; k < events.size(); ++k) {
            if (events[k].event == "technical" && events[k].params["step_name"] == "01_StartGameLoader") {
                starts.push_back(k);
            }
        }
        if (starts.size() < 2) {
            o.error = "the exports hold fewer than two start-ups";
            return o;
        }
        // The template's own runs come first; the killed run starts at the second-to-last start-up.
        for (std::size_t k = starts[starts.size() - 2]; k < starts.back(); ++k) {
            if (events[k].event == "find_item") {
                o.exportedFinds.push_back(events[k].params["item_id"]);
            }
        }
        std::filesystem::remove_all(folder);
        return o;
    };

    int withFinds = 0;
    for (int base = 0; base < runs; base += kParallel) {
        std::vector<std::thread> threads;
        std::vector<Outcome> outcomes(kParallel);
        for (int j = 0; j < kParallel && base + j < runs; ++j) {
            threads.emplace_back([&, j] { outcomes[j] = runOne(base + j); });
        }
        for (auto& t : threads) {
            t.join();
        }
        for (int j = 0; j < kParallel && base + j < runs; ++j) {
            const Outcome& o = outcomes[j];
            const int i = base + j;
            ASSERT_TRUE(o.error.empty()) << "run " << i << ": " << o.error;
            ASSERT_EQ(o.integrity, "ok") << "run " << i << " killed after " << delays[i] << " ms";
            for (const std::string& name : o.exportedFinds) {
                auto at = std::find(names.begin(), names.end(), name);
                ASSERT_NE(at, names.end()) << name;
                const int id = static_cast<int>(at - names.begin()) + 1;
                ASSERT_TRUE(o.stored.count(id)) << "run " << i << " killed after " << delays[i] << " ms lost "
                                                << name << ", whose find_item was exported";
            }
            withFinds += !o.exportedFinds.empty();
            if (std::getenv("PEEKABOO_KILL_VERBOSE") != nullptr) {
                std::printf("run %d: killed after %d ms, %zu finds stored, %zu exported\n", i, delays[i],
                            o.stored.size(), o.exportedFinds.size());
            }
        }
    }
    // Most kills land among the finds, not before the first.
    RecordProperty("runs_with_exported_finds", withFinds);
    RecordProperty("uninterrupted_run_ms", wholeMs);
    EXPECT_GT(withFinds, runs / 4);
}

}  // namespace
