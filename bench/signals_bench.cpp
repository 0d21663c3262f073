// Cost of one signal dispatch to 1, 10 and 100 handlers: our broker against Boost.Signals2, libsigc++ 3
// and a plain loop over std::function. The ratios that matter are printed after the run.

#include <benchmark/benchmark.h>

#include <sigc++/sigc++.h>
#include <boost/signals2.hpp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/signals_broker.h"

namespace {

using Vant::Games::Core::Action;
using Vant::Games::Core::ISignalsBroker;
using Vant::Games::Core::SignalsBroker;

// Each benchmark builds the same kind of receivers, connects them to one dispatch mechanism before
// the timed loop, then sends a Tick with a new value on every pass. The reporter keeps one time
// per benchmark and handler count, under a key such as "BM_Broker/10". After the run, main looks
// those keys up to compute the ratios, so the benchmark function names and the strings in main
// must stay in step.
struct Tick {
    std::int64_t value;
};

struct Receiver {
    std::int64_t sum = 0;
    void OnTick(const Tick& t) { sum += t.value; }
};

// Each receiver has its own heap allocation, so the raw pointers given to the handlers stay valid
// when the vector grows or is moved.
std::vector<std::unique_ptr<Receiver>> MakeReceivers(std::int64_t n) {
    std::vector<std::unique_ptr<Receiver>> out;
    for (std::int64_t i = 0; i < n; ++i) {
        out.push_back(std::make_unique<Receiver>());
    }
    return out;
}

void BM_Broker(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    // Declared after the receivers and so destroyed before them: the bound raw pointers never
    // outlive their targets.
    SignalsBroker concrete;
    ISignalsBroker& broker = concrete;  // as the host and services see it
    for (auto& r : receivers) {
        broker.Subscribe<Tick>(Action<Tick>::Bind<&Receiver::OnTick>(r.get()));
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        broker.Dispatch(Tick{++i});
    }
    // Reading a sum makes the handlers' work observable, so the compiler cannot drop it. front()
    // needs at least one receiver, which the registered sizes 1, 10 and 100 give.
    benchmark::DoNotOptimize(receivers.front()->sum);
}

void BM_BoostSignals2(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    boost::signals2::signal<void(const Tick&)> signal;
    for (auto& r : receivers) {
        Receiver* p = r.get();
        signal.connect([p](const Tick& t) { p->OnTick(t); });
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        signal(Tick{++i});
    }
    benchmark::DoNotOptimize(receivers.front()->sum);
}

void BM_Sigc(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    sigc::signal<void(const Tick&)> signal;
    for (auto& r : receivers) {
        // Receiver does not derive from sigc::trackable, so nothing disconnects it automatically;
        // the slots rely on the receivers outliving the signal.
        signal.connect(sigc::mem_fun(*r, &Receiver::OnTick));
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        signal.emit(Tick{++i});
    }
    benchmark::DoNotOptimize(receivers.front()->sum);
}

void BM_RawLoop(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    std::vector<std::function<void(const Tick&)>> handlers;
    for (auto& r : receivers) {
        Receiver* p = r.get();
        handlers.emplace_back([p](const Tick& t) { p->OnTick(t); });
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        // One Tick is built per pass and shared by all handlers, as in the other three benchmarks,
        // so only the way of calling differs.
        const Tick t{++i};
        for (const auto& h : handlers) {
            h(t);
        }
    }
    benchmark::DoNotOptimize(receivers.front()->sum);
}

// Medians of five runs: the figures are compared with each other, so they must not ride on one noisy run.
#define SIGNALS_BENCH(fn) BENCHMARK(fn)->Arg(1)->Arg(10)->Arg(100)->Repetitions(5)->ReportAggregatesOnly(true)
SIGNALS_BENCH(BM_Broker);
SIGNALS_BENCH(BM_BoostSignals2);
SIGNALS_BENCH(BM_Sigc);
SIGNALS_BENCH(BM_RawLoop);

// Keeps the time per iteration of every run so the ratios can be printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // The median when there are repetitions, else the single run.
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1) {
                // The mean, median and deviation of one benchmark share the same name and
                // arguments, so without the median test above they would overwrite each other
                // under this key.
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
            }
        }
        // The base class does the printing; without this call the results table would not appear.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Returns 0.0 for a benchmark that was filtered out or failed, which the callers below treat
    // as "no time".
    auto time = [&](const std::string& name, int n) {
        auto it = reporter.times.find(name + "/" + std::to_string(n));
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("\nRatios (time of the other / time of the broker; above 1 means the broker is faster)\n");
    std::printf("%10s %16s %10s %10s\n", "handlers", "Boost.Signals2", "sigc++", "raw loop");
    for (int n : {1, 10, 100}) {
        const double broker = time("BM_Broker", n);
        // Skips the row rather than divide by zero. A missing competitor still gets its column,
        // printed as 0.00.
        if (broker <= 0.0) {
            continue;
        }
        // With 20 ns for the broker and 80 ns for Boost.Signals2 the column shows 4.00.
        std::printf("%10d %16.2f %10.2f %10.2f\n", n, time("BM_BoostSignals2", n) / broker,
                    time("BM_Sigc", n) / broker, time("BM_RawLoop", n) / broker);
    }
    const double b1 = time("BM_Broker", 1), boost1 = time("BM_BoostSignals2", 1);
    const double b100 = time("BM_Broker", 100), raw100 = time("BM_RawLoop", 100);
    if (b1 > 0 && boost1 > 0) {
        std::printf("1 handler: broker is %.2fx faster than Boost.Signals2 (goal: at least 3x)\n",
                    boost1 / b1);
    }
    // This ratio is the other way up, broker over raw loop: 150 ns against 100 ns prints 1.50x,
    // and lower is better. The goals are only printed; the exit code does not depend on them.
    if (b100 > 0 && raw100 > 0) {
        std::printf("100 handlers: broker takes %.2fx the raw loop's time (goal: at most 1.5x)\n",
                    b100 / raw100);
    }
    return 0;
}
