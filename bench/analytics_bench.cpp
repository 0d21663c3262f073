// What a frame pays for analytics while the queue is being flushed. Each iteration is one frame that
// reports a few events through the first SDK's stand-in; meanwhile the export of a large backlog runs on
// the queue's worker (the default), or in the frames themselves, a batch per step (the fallback without
// threads). Counters: the worst frame and the mean, in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "sdk/analytics/analytics_queue.h"
#include "sdk/analytics/app_metrica.h"

namespace {

namespace fs = std::filesystem;
using sdk::analytics::AnalyticsChannel;
using sdk::analytics::AnalyticsQueue;

constexpr int BACKLOG = 20000;          // events waiting when the flush starts
constexpr int EVENTS_PER_FRAME = 4;     // far more than the game sends
constexpr int FLUSH_EVERY_FRAMES = 30;  // a frame that also asks for a flush (a level event)

fs::path FreshFolder() {
    char pattern[] = "/tmp/peekaboo-analytics-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? fs::path(made) : fs::temp_directory_path();
}

sdk::analytics::EventParams FindItem(int n) {
    return {{"level_number", 3},
            {"level_name", std::string("Kitchen")},
            {"item_id", n % 40},
            {"time", 12.5f + n},
            {"remaining_items_count", 17},
            {"remaining_items_ids", std::string("1,4,9,16,25")},
            {"hint_show_balance", 5},
            {"playtime", n},
            {"level_count", 2}};
}

void FramesWhileFlushing(benchmark::State& state) {
    engine::ScopedLogCapture quiet;
    // mode 1: the worker exports a backlog all along; 0: no worker, the frames step the export; 2: no
    // flush at all (the cost of the reports alone, for reference).
    const bool threaded = state.range(0) != 0;
    const bool flushing = state.range(0) != 2;
    const fs::path folder = FreshFolder();
    AnalyticsQueue::Options options;
    options.threaded = threaded;
    options.flushIntervalSeconds = flushing ? options.flushIntervalSeconds : 3600;
    {
        AnalyticsQueue queue(folder, options);
        sdk::analytics::AppMetricaStandIn sdk(&queue);
        sdk::analytics::AppMetricaConfig config;
        config.apiKey = "bench";
        config.logs = false;
        sdk.ActivateWithConfiguration(config);
        int n = 0;
        double worst = 0, total = 0;
        std::int64_t frames = 0;
        auto refill = [&] {
            for (int i = 0; i < BACKLOG; ++i) {
                queue.Enqueue(AnalyticsChannel::AppMetrica, "find_item",
                              sdk::analytics::ParamsToJson(FindItem(n++)));
            }
        };
        if (flushing) {
            refill();
        }
        if (threaded && flushing) {
            queue.RequestFlush();
        }
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < EVENTS_PER_FRAME; ++i) {
                sdk.ReportEvent("find_item", FindItem(n++));
            }
            if (flushing && frames % FLUSH_EVERY_FRAMES == 0) {
                sdk.SendEventsBuffer();
            }
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, us);
            total += us;
            ++frames;
            if (!flushing) {
                // reports only
            } else if (threaded && queue.PendingCount(AnalyticsChannel::AppMetrica) < BACKLOG / 10) {
                state.PauseTiming();
                refill();  // keep the worker busy for every measured frame
                queue.RequestFlush();
                state.ResumeTiming();
            } else if (!threaded && frames % FLUSH_EVERY_FRAMES == 0) {
                state.PauseTiming();
                refill();
                state.ResumeTiming();
            }
        }
        state.counters["worst_frame_us"] = worst;
        state.counters["mean_frame_us"] = frames ? total / static_cast<double>(frames) : 0;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

BENCHMARK(FramesWhileFlushing)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("mode")
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
