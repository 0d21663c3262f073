// The soak: one game process plays level after level through every level of the catalogue (all cats found,
// the finish dialog, the next level, the settings panel opened and a switch flipped twice on every level, a
// hint where the HUD covers a cat) for PEEKABOO_SOAK_MINUTES of game time. Headless, the controlled clock
// runs as fast as the machine allows, so the wall time is shorter. Its resident memory is sampled all along
// and must stay flat once warm, no frame may cost its thread over 50 ms of CPU, and the log must hold no
// error. Not part of CI: without PEEKABOO_SOAK_MINUTES it is skipped (scripts/soak.sh runs it).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/key_value_store.h"
#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::GameSession;

// A level of the catalogue: its name, its cats and where to tap each.
struct SurveyedLevel {
    std::string name;
    std::vector<std::string> cats;
    std::map<std::string, GameSession::Place> plan;
    std::vector<std::string> hinted;  // found after a hint
};

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Game seconds a script spends: its waits and the drags' lengths (taps take two frames each).
double ScriptSeconds(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    double seconds = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "wait") {
            double s = 0;
            words >> s;
            seconds += s;
        } else if (verb == "drag") {
            double n[5] = {};
            for (double& x : n) {
                words >> x;
            }
            seconds += n[4] + 1.0 / 60;
        } else if (verb.rfind("tap", 0) == 0) {
            seconds += 2.0 / 60;
        }
    }
    return seconds;
}

const std::vector<std::string> kWindow{"--size", "270x480"};

TEST(SoakTest, PlayForAnHourAcrossEveryLevelWithFlatMemoryShortFramesAndACleanLog) {
    const char* wanted = std::getenv("PEEKABOO_SOAK_MINUTES");
    if (wanted == nullptr) {
        GTEST_SKIP() << "the soak runs with PEEKABOO_SOAK_MINUTES set (scripts/soak.sh)";
    }
    const double minutes = std::max(1.0, std::atof(wanted));
    testsupport::TempDir root("peekaboo-soak");

    // A first launch gives consent; then each level number is surveyed from a copy of that store until the
    // catalogue comes round to the first level again.
    GameSession first(root / "template");
    first.SetExtraArgs(kWindow);
    ASSERT_EQ(first.Play(std::string(GameSession::FirstLaunch()) + "quit\n").exitStatus, 0);
    std::vector<SurveyedLevel> levels;
    for (int number = 1; number <= 50; ++number) {
        auto folder = root / ("survey-" + std::to_string(number));
        std::filesystem::create_directories(folder);
        std::filesystem::copy(root / "template" / "data", folder / "data",
                              std::filesystem::copy_options::recursive);
        {
            engine::KeyValueStore store(folder / "data");
            ASSERT_TRUE(store.SetInt("player_level", number));
        }
        GameSession survey(folder);
        survey.SetExtraArgs(kWindow);
        auto places = survey.Survey(GameSession::LaterLaunch());
        ASSERT_FALSE(places.empty()) << "level number " << number << " listed no items";
        std::string name;
        for (const auto& e : survey.Events()) {
            if (e.event == "level_start") {
                name = e.params["level_name"];
            }
        }
        if (!levels.empty() && name == levels.front().name) {
            break;
        }
        SurveyedLevel level{name, {}, GameSession::PlanTaps(places), {}};
        for (const auto& item : places.front()) {
            level.cats.push_back(item.name);
        }
        // Cats the HUD covers at every place are found last, each after a hint has flown the camera onto it.
        for (const std::string& cat : level.cats) {
            if (!level.plan.count(cat)) {
                level.hinted.push_back(cat);
            }
        }
        levels.push_back(level);
    }
    ASSERT_FALSE(levels.empty());

    // Level after level until the game time is reached; the rate-us prompt comes once, after the first.
    std::string script = GameSession::LaterLaunch();
    int played = 0;
    while (ScriptSeconds(script) < minutes * 60) {
        const SurveyedLevel& level = levels[static_cast<std::size_t>(played) % levels.size()];
        script += "# level " + std::to_string(played + 1) + ": " + level.name + "\n";
        script +=
            "tap-node SettingsButton\nwait 1\nexpect-node MusicToggle\ntap-node MusicToggle\nwait 0.3\n"
            "tap-node MusicToggle\nwait 0.3\ntap-node SettingsButton\nwait 1\n";
        script += GameSession::TapScript(level.plan, level.cats);
        for (std::size_t k = 0; k < level.hinted.size(); ++k) {
            script += "tap-node HelpButton\nwait 3\ntap-hidden\nwait 0.15\n";
        }
        script += "wait 1.5\nexpect-node FinishDialog\ntap-node GoButton\nwait 2\n";
        if (played == 0) {
            script += "expect-node RateUsDialog\ntap-node MaybeLaterButton\nwait 1\n";
        }
        script += "expect-node GameScreen\n";
        ++played;
    }
    script += "quit\n";

    GameSession soak(root / "template");
    soak.SetExtraArgs({"--size", "270x480", "--frame-stats"});
    const auto began = std::chrono::steady_clock::now();
    auto process = soak.Start(script);
    struct Sample {
        double wallSeconds;
        long kb;
    };
    std::vector<Sample> samples;
    for (;;) {
        const long kb = ResidentKb(process->Pid());
        if (kb == 0) {
            break;  // ended (or a zombie, which has no memory left)
        }
        samples.push_back(
            {std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), kb});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    auto r = process->Wait(60);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ASSERT_GE(samples.size(), 20u) << "the soak ended too soon to sample its memory";

    auto stats = r.out.find("frame stats: ");
    ASSERT_NE(stats, std::string::npos) << r.out;
    const std::string statsLine = r.out.substr(stats, r.out.find('\n', stats) - stats);
    unsigned long long frames = 0, worstFrame = 0, slow = 0;
    double worstMs = 0, meanMs = 0, limitMs = 0;
    int errors = -1, warnings = -1;
    ASSERT_EQ(
        std::sscanf(statsLine.c_str(),
                    "frame stats: %llu frames, worst %lf ms CPU (frame %llu), mean %lf ms, %llu over %lf ms; "
                    "log: %d errors, %d warnings",
                    &frames, &worstMs, &worstFrame, &meanMs, &slow, &limitMs, &errors, &warnings),
        8)
        << statsLine;

    // Memory once warm (after the first tenth) against the last tenth: the medians of each.
    auto median = [](std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const std::size_t tenth = samples.size() / 10;
    std::vector<long> warm, last;
    for (std::size_t k = tenth; k < 2 * tenth; ++k) {
        warm.push_back(samples[k].kb);
    }
    for (std::size_t k = samples.size() - tenth; k < samples.size(); ++k) {
        last.push_back(samples[k].kb);
    }
    long peak = 0;
    for (const Sample& s : samples) {
        peak = std::max(peak, s.kb);
    }
    const long warmKb = median(warm), lastKb = median(last);
    std::printf(
        "soak: %d levels (%zu in the catalogue) in %.1f min of game time (%llu frames) and %.1f min of wall "
        "time; resident memory warm %ld kB, at the end %ld kB (growth %ld kB), peak %ld kB, %zu samples; "
        "frames: worst %.1f ms CPU (frame %llu), mean %.2f ms, %llu over 50 ms; log: %d errors, %d "
        "warnings\n",
        played, levels.size(), static_cast<double>(frames) / 60 / 60, frames, wall / 60, warmKb, lastKb,
        lastKb - warmKb, peak, samples.size(), worstMs, worstFrame, meanMs, slow, errors, warnings);
    // The memory over time, ten points.
    for (std::size_t k = 0; k < samples.size(); k += std::max<std::size_t>(1, samples.size() / 10)) {
        std::printf("soak: memory at %.0f s: %ld kB\n", samples[k].wallSeconds, samples[k].kb);
    }
    if (const char* keep = std::getenv("PEEKABOO_SOAK_SAMPLES")) {
        std::ofstream out(keep);
        out << "wall_seconds,resident_kb\n";
        for (const Sample& s : samples) {
            out << s.wallSeconds << ',' << s.kb << '\n';
        }
    }
    RecordProperty("worst_frame_ms", std::to_string(worstMs));
    RecordProperty("memory_growth_kb", std::to_string(lastKb - warmKb));
    EXPECT_GE(static_cast<double>(frames) / 60, minutes * 60 * 0.95) << "the run ended early";
    EXPECT_LT(lastKb - warmKb, 16 * 1024) << "the memory grew while playing";
    std::string slowFrames;
    for (std::size_t at = r.out.find("frame stats: slow frame"); at != std::string::npos;
         at = r.out.find("frame stats: slow frame", at + 1)) {
        slowFrames += r.out.substr(at, r.out.find('\n', at) - at) + "\n";
    }
    std::printf("%s", slowFrames.c_str());
    EXPECT_EQ(slow, 0u) << "frames over 50 ms of CPU; the worst " << worstMs << " ms at frame " << worstFrame
                        << "\n"
                        << slowFrames;
    EXPECT_EQ(errors, 0) << statsLine << "\n" << r.out.substr(stats);
}

}  // namespace
