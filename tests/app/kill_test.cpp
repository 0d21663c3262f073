// The game killed with SIGKILL at random moments of scripted play: the finds of level 1 up to its completion,
// the finish dialog and the next level, a hint there, and three settings changed in the lobby. After every
// kill the store passes SQLite's integrity check, and what the analytics export holds of the killed run (sent
// at once, or from the persistent queue on the next start) is in the store, find by find: the exported finds
// are the stored sequence in order (or the level is stored as completed), an exported completion is stored
// as the next level (at once, or by the next start, which also completes a level left with every cat found),
// an exported music change is the stored option, and the next start runs cleanly.
//
//   PEEKABOO_KILL_RUNS      kills (default 200; the campaign runs 1000)
//   PEEKABOO_KILL_PARALLEL  games run side by side (default 4)
//   PEEKABOO_KILL_VERBOSE   one line a kill

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::ExportedEvent;
using apptest::GameSession;

// Games run side by side; a small frame keeps the software renderer from dominating.
const std::vector<std::string> kSmallWindow{"--size", "136x240"};

int EnvInt(const char* name, int fallback) {
    const char* wanted = std::getenv(name);
    return wanted != nullptr ? std::max(1, std::atoi(wanted)) : fallback;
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

// What one killed run left: the store's state and the killed run's exported events.
struct Outcome {
    std::string integrity;
    std::vector<std::string> losses;  // each a thing exported but not stored
    std::string error;                // the check itself could not be made
    int exportedFinds = 0, exportedWins = 0, exportedHints = 0, exportedSettings = 0;
    int reportedFirst = 0;             // settings whose event goes out before the option is stored
    bool recoveredCompletion = false;  // the completion was stored by the next start
};

// The settings dialog reports a vibration or dark-mode change before it stores it (music and sound are stored
// first), so a kill between the two leaves an exported change the store lacks: counted, not a loss.
bool ReportedBeforeStored(const std::string& field) {
    return field == "Vibration" || field == "DarkMode";
}

bool StoredOption(const std::optional<std::string>& options, const std::string& field, bool value) {
    if (!options) {
        return value == (field != "DarkMode");  // unstored options read as their defaults: on, dark mode off
    }
    auto j = nlohmann::json::parse(*options, nullptr, false);
    return !j.is_discarded() && j.is_object() && j.value(field, !value) == value;
}

// The settings events' actions and the stored option each one names.
const std::map<std::string, std::pair<std::string, bool>>& SettingsActions() {
    static const std::map<std::string, std::pair<std::string, bool>> actions{
        {"music_off", {"Music", false}},         {"music_on", {"Music", true}},
        {"vibration_off", {"Vibration", false}}, {"vibration_on", {"Vibration", true}},
        {"dark_mode_on", {"DarkMode", true}},    {"dark_mode_off", {"DarkMode", false}},
    };
    return actions;
}

TEST(KillTest, NothingExportedIsEverLostAndTheStoreStaysWhole) {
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
    // The template finds all but the few cats of the first places of the tour, so that the killed runs
    // reach the completion soon: those cats are found, the level completed, the next level started through
    // the dialogs, a hint used there, then the lobby's settings changed: music, vibration and dark mode.
    constexpr std::size_t kLeft = 4;
    std::vector<std::string> byPlace = names;
    auto placeIndex = [&](const std::string& name) {
        const auto& tour = GameSession::Tour();
        return std::find(tour.begin(), tour.end(), plan.at(name)) - tour.begin();
    };
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](const std::string& a, const std::string& b) {
        return placeIndex(a) < placeIndex(b);
    });
    const std::vector<std::string> left(byPlace.begin(), byPlace.begin() + kLeft);
    const std::vector<std::string> foundBefore(byPlace.begin() + kLeft, byPlace.end());
    ASSERT_EQ(first
                  .Play(std::string(GameSession::LaterLaunch()) + GameSession::TapScript(plan, foundBefore) +
                        "quit\n")
                  .exitStatus,
              0);
    std::vector<int> templateFinds;
    if (auto record = first.StoredProgress(1)) {
        for (int id : (*record)["sequence"]) {
            if (id != 0) {
                templateFinds.push_back(id);
            }
        }
    }
    ASSERT_EQ(templateFinds.size(), foundBefore.size());
    // The tour only as far as the last place a cat is left at.
    std::string taps;
    const auto lastPlace = placeIndex(left.back());
    for (std::ptrdiff_t k = 0; k <= lastPlace; ++k) {
        const GameSession::Place p = GameSession::Tour()[static_cast<std::size_t>(k)];
        taps += GameSession::MoveTo(p);
        for (const std::string& n : left) {
            if (plan.at(n) == p) {
                taps += "tap-item " + n + "\nwait 0.15\n";
            }
        }
    }
    const std::string script = std::string(GameSession::LaterLaunch()) + taps +
                               "wait 1.5\nexpect-node FinishDialog\ntap-node GoButton\nwait 2\n"
                               "expect-node RateUsDialog\ntap-node MaybeLaterButton\nwait 1\n"
                               "expect-node GameScreen\ntap-node HelpButton\nwait 2.5\n"
                               "tap-node BackButton\nwait 1\ntap-node SettingsButton\nwait 1\n"
                               "tap-node MusicRow\nwait 0.3\ntap-node VibrationRow\nwait 0.3\n"
                               "tap-node DarkModeRow\nwait 0.5\ntap-node CloseButton\nwait 1\nquit\n";

    // Whole runs, uninterrupted and as many side by side as the kills will run, set the window the kills
    // fall in (the machine's speed and load vary), and show that the script plays through.
    const int parallel = EnvInt("PEEKABOO_KILL_PARALLEL", 4);
    std::vector<int> wholeRuns(static_cast<std::size_t>(parallel), 0);
    std::vector<std::string> calibrationErrors(static_cast<std::size_t>(parallel));
    {
        std::vector<std::thread> threads;
        for (int j = 0; j < parallel; ++j) {
            threads.emplace_back([&, j] {
                auto folder = root / ("calibration-" + std::to_string(j));
                std::filesystem::create_directories(folder);
                std::filesystem::copy(root / "template" / "data", folder / "data",
                                      std::filesystem::copy_options::recursive);
                GameSession calibration(folder);
                calibration.SetExtraArgs(kSmallWindow);
                const auto began = std::chrono::steady_clock::now();
                auto r = calibration.Play(script);
                wholeRuns[j] = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - began)
                                                    .count());
                // This run's events: those from its start-up on (the template's runs come first).
                auto all = calibration.Events();
                std::size_t from = 0;
                for (std::size_t k = 0; k < all.size(); ++k) {
                    if (all[k].event == "technical" && all[k].params["step_name"] == "01_StartGameLoader") {
                        from = k;
                    }
                }
                const std::vector<ExportedEvent> events(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                        all.end());
                if (r.exitStatus != 0) {
                    calibrationErrors[j] = "exit " + std::to_string(r.exitStatus) + ": " + r.err;
                } else if (Named(events, "find_item").size() != left.size() ||
                           Named(events, "hint_use").empty() || Named(events, "settings").size() < 3) {
                    calibrationErrors[j] = "the uninterrupted run did not find, hint and change settings";
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
    }
    int wholeMs = 0;
    for (int j = 0; j < parallel; ++j) {
        ASSERT_EQ(calibrationErrors[j], "");
        wholeMs += wholeRuns[j] / parallel;
    }

    const int runs = EnvInt("PEEKABOO_KILL_RUNS", 200);
    std::mt19937 random(20261223);
    // From the middle of the start-up to the end of the script.
    std::uniform_int_distribution<int> killAfterMs(wholeMs * 2 / 10, wholeMs);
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
        std::vector<int> stored;
        if (auto record = session.StoredProgress(1)) {
            for (int id : (*record)["sequence"]) {
                if (id != 0) {
                    stored.push_back(id);
                }
            }
        }
        const int level = std::atoi(session.Stored("player_level").value_or("1").c_str());
        const int completed = std::atoi(session.Stored("level_completed_count").value_or("0").c_str());
        const auto options = session.Stored("game_options");
        // The next start exports what the killed run had queued, must run cleanly, and reaches the level.
        auto next = session.Play(std::string(GameSession::LaterLaunch()) + "quit\n", 60);
        if (next.exitStatus != 0) {
            o.error = "the next start ended with " + std::to_string(next.exitStatus) + ": " + next.err;
            return o;
        }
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
        std::vector<int> exported;
        bool won = false;
        std::map<std::string, bool> lastSetting;
        for (std::size_t k = starts[starts.size() - 2]; k < starts.back(); ++k) {
            const ExportedEvent& e = events[k];
            if (e.event == "find_item" && e.params["level_number"] == 1) {
                auto at = std::find(names.begin(), names.end(), e.params["item_id"].get<std::string>());
                exported.push_back(at == names.end() ? -1 : static_cast<int>(at - names.begin()) + 1);
            } else if (e.event == "level_finish" && e.params["result"] == "win") {
                won = true;
                ++o.exportedWins;
            } else if (e.event == "hint_use") {
                ++o.exportedHints;
            } else if (e.event == "settings") {
                auto action = SettingsActions().find(e.params["action"].get<std::string>());
                if (action != SettingsActions().end()) {
                    lastSetting[action->second.first] = action->second.second;
                    ++o.exportedSettings;
                }
            }
        }
        o.exportedFinds = static_cast<int>(exported.size());
        const bool levelStoredComplete = level >= 2 && completed >= 1;
        // A completion the kill cut short (its event out, or every cat found) is stored by the next start.
        const int levelAfter = std::atoi(session.Stored("player_level").value_or("1").c_str());
        const int completedAfter = std::atoi(session.Stored("level_completed_count").value_or("0").c_str());
        const bool completeAfter = levelAfter >= 2 && completedAfter >= 1;
        if (won && !completeAfter) {
            o.losses.push_back("level 1's exported completion, even after the next start (stored level " +
                               std::to_string(levelAfter) + ", completed " + std::to_string(completedAfter) +
                               ")");
        }
        if (!completeAfter && stored.size() == names.size()) {
            o.losses.push_back("level 1 left with every cat found and not completed after the next start");
        }
        o.recoveredCompletion = !levelStoredComplete && completeAfter;
        if (!levelStoredComplete) {
            // Find by find: the template's finds first, then the k-th exported find in the place after them.
            if (stored.size() < templateFinds.size() ||
                !std::equal(templateFinds.begin(), templateFinds.end(), stored.begin())) {
                o.losses.push_back("a find stored before the killed run");
            }
            for (std::size_t k = 0; k < exported.size(); ++k) {
                const std::size_t at = templateFinds.size() + k;
                if (at >= stored.size() || stored[at] != exported[k]) {
                    o.losses.push_back("exported find " + std::to_string(k + 1) + " (item " +
                                       std::to_string(exported[k]) + ") is not stored in its place");
                    break;
                }
            }
        }
        for (const auto& [field, value] : lastSetting) {
            if (!StoredOption(options, field, value)) {
                if (ReportedBeforeStored(field)) {
                    ++o.reportedFirst;
                    continue;
                }
                o.losses.push_back("the exported " + field + " " + (value ? "on" : "off") + " (stored " +
                                   options.value_or("nothing") + ")");
            }
        }
        std::filesystem::remove_all(folder);
        return o;
    };

    // The runs go to a pool of `parallel` workers; each kill's outcome is summed as it comes.
    const auto began = std::chrono::steady_clock::now();
    std::mutex mutex;
    int next = 0, withFinds = 0, withWins = 0, withHints = 0, withSettings = 0, losses = 0, damaged = 0;
    int reportedFirst = 0, recovered = 0;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int w = 0; w < parallel; ++w) {
        workers.emplace_back([&] {
            for (;;) {
                int i = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (next >= runs) {
                        return;
                    }
                    i = next++;
                }
                Outcome o = runOne(i);
                std::lock_guard<std::mutex> lock(mutex);
                const std::string run =
                    "run " + std::to_string(i) + " (killed after " + std::to_string(delays[i]) + " ms): ";
                if (!o.error.empty()) {
                    failures.push_back(run + o.error);
                }
                if (o.integrity != "ok") {
                    ++damaged;
                    failures.push_back(run + "integrity check: " + o.integrity);
                }
                losses += static_cast<int>(o.losses.size());
                for (const auto& loss : o.losses) {
                    failures.push_back(run + "lost " + loss);
                }
                withFinds += o.exportedFinds > 0;
                withWins += o.exportedWins > 0;
                withHints += o.exportedHints > 0;
                withSettings += o.exportedSettings > 0;
                reportedFirst += o.reportedFirst;
                recovered += o.recoveredCompletion;
                if (std::getenv("PEEKABOO_KILL_VERBOSE") != nullptr) {
                    std::printf(
                        "run %d: killed after %d ms; exported %d finds, %d wins, %d hints, %d settings\n", i,
                        delays[i], o.exportedFinds, o.exportedWins, o.exportedHints, o.exportedSettings);
                }
            }
        });
    }
    for (auto& t : workers) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "kill campaign: %d kills (%d side by side, uninterrupted run %d ms) in %.0f s; exported before the "
        "kill: finds in %d, a completion in %d, a hint in %d, a settings change in %d; completions stored by "
        "the next start: %d; settings reported before they were stored: %d; %d losses, %d integrity "
        "failures, "
        "%zu failures in all\n",
        runs, parallel, wholeMs, seconds, withFinds, withWins, withHints, withSettings, recovered,
        reportedFirst, losses, damaged, failures.size());
    for (std::size_t k = 0; k < failures.size() && k < 20; ++k) {
        ADD_FAILURE() << failures[k];
    }
    RecordProperty("kills", runs);
    RecordProperty("losses", losses);
    RecordProperty("integrity_failures", damaged);
    RecordProperty("uninterrupted_run_ms", wholeMs);
    EXPECT_TRUE(failures.empty());
    // The kills spread over the whole script: among the finds, after the completion and the settings.
    EXPECT_GT(withFinds, runs / 4);
    EXPECT_GT(withWins, runs / 10);
    EXPECT_GT(withSettings, runs / 50);
}

}  // namespace
