// KeyValueStore against bare SQLite calls on the same table, pragmas and upsert, in the same run.
// Values change on every set: an upsert of an unchanged value writes nothing and would flatter both.
// After the runs, prints store/raw time ratios for each pair.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

// Google Benchmark calls each BM_ function with only its State, so main publishes the two
// databases through g_store and g_raw before running. Each BM_ pair passes its target to one
// shared template, so both sides run the same loop over the same keys and differ only in the calls
// under test. g_counter carries across runs to keep written values changing. RecordingReporter
// collects seconds per iteration by function name while printing, and main looks those names up
// afterwards to form the ratios.
constexpr int kKeyCount = 64;

std::vector<std::string> MakeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeyCount; ++i) {
        keys.push_back("bench_key_" + std::to_string(i));
    }
    return keys;
}

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = MakeKeys();
    return keys;
}

// Every value is 64 bytes, so the payload size does not vary with n: the text for n = 7 is 50
// characters and gets 14 dots, and the one for n = 1023 is 53 and gets 11.
std::string StringValue(int n) {
    std::string value = "level_progress {\"founded\": " + std::to_string(n) + ", \"sequence\": [1,2,3]}";
    value.resize(64, '.');
    return value;
}

// The same shape of code a caller would write without the store: one upsert and one select, prepared once.
class RawDatabase {
  public:
    explicit RawDatabase(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // In WAL mode this level leaves ordinary commits unsynced and syncs at checkpoints, so a
        // plain set costs far less than a set followed by Save.
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // The value column has no declared type, so SQLite stores integers and text as they were
        // bound, without converting either. The table must exist before the statements below are
        // prepared against it.
        sqlite3_exec(_db,
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr);
        // IS NOT also compares NULLs. When type and value both match the stored row, nothing is
        // written, yet the step still ends in SQLITE_DONE and the setters return true.
        sqlite3_prepare_v2(
            _db,
            "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
            "type = excluded.type, value = excluded.value "
            "WHERE type IS NOT excluded.type OR value IS NOT excluded.value",
            -1, &_upsert, nullptr);
        sqlite3_prepare_v2(_db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &_select, nullptr);
    }
    ~RawDatabase() {
        // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any
        // prepared statement is left.
        sqlite3_finalize(_upsert);
        sqlite3_finalize(_select);
        sqlite3_close(_db);
    }
    // The handles are owned, so a copy would finalize and close them twice.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    bool SetInt(const std::string& key, int value) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so key must
        // stay alive through the step. Reset does not clear bindings, which is why each setter
        // binds all three parameters again.
        sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(_upsert, 2, 1);
        sqlite3_bind_int(_upsert, 3, value);
        bool ok = sqlite3_step(_upsert) == SQLITE_DONE;
        sqlite3_reset(_upsert);
        return ok;
    }
    bool SetString(const std::string& key, const std::string& value) {
        sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The type tag is 3 here and 1 in SetInt. GetInt accepts only 1, so a key last written as
        // a string reads back as the default.
        sqlite3_bind_int(_upsert, 2, 3);
        sqlite3_bind_text(_upsert, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        bool ok = sqlite3_step(_upsert) == SQLITE_DONE;
        sqlite3_reset(_upsert);
        return ok;
    }
    int GetInt(const std::string& key, int defaultValue) {
        sqlite3_bind_text(_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int value = defaultValue;
        // The key is the primary key, so one step finds the row or proves there is none. A missing
        // row or another type tag leaves defaultValue in place.
        if (sqlite3_step(_select) == SQLITE_ROW && sqlite3_column_int(_select, 0) == 1) {
            value = sqlite3_column_int(_select, 1);
        }
        // Ends the read that a returned row keeps open; left open, it could hold up the checkpoint
        // in Save. The column has already been copied out.
        sqlite3_reset(_select);
        return value;
    }
    bool Save() {
        // Copies the whole log into the database file, syncs it and cuts the log to zero length.
        // Zero is SQLITE_OK.
        return sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == 0;
    }

  private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _select = nullptr;
};

// Borrowed pointers, valid only while main's inner scope holds the owners.
KeyValueStore* g_store = nullptr;
RawDatabase* g_raw = nullptr;
int g_counter = 0;  // shared so no run repeats the previous run's values

template <typename Target>
void SetIntOn(benchmark::State& state, Target& target) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target.SetInt(Keys()[i++ % kKeyCount], ++g_counter));
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Target>
void GetIntOn(benchmark::State& state, Target& target) {
    // Seeds outside the timed loop so every read finds an integer, even if a string run used these
    // keys before.
    for (const auto& key : Keys()) {
        benchmark::DoNotOptimize(target.SetInt(key, 7));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target.GetInt(Keys()[i++ % kKeyCount], 0));
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Target>
void SetStringOn(benchmark::State& state, Target& target) {
    std::vector<std::string> values;
    for (int n = 0; n < 1024; ++n) {
        values.push_back(StringValue(n));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // 1024 values over 64 keys: a key never gets the value it already holds.
        benchmark::DoNotOptimize(
            target.SetString(Keys()[i % kKeyCount], values[(i + g_counter) % values.size()]));
        ++i;
    }
    // Shifts the next run by one. Key 0 receives values whose index is g_counter modulo 64, so
    // with the counter at 5 it ends on 5, 69, 133 and so on, and the next run starts it at 6.
    g_counter += 1;
    state.SetItemsProcessed(state.iterations());
}

template <typename Target>
void SetThenSaveOn(benchmark::State& state, Target& target) {
    std::size_t i = 0;
    for (auto _ : state) {
        // A fresh write before each Save gives every checkpoint something to move.
        benchmark::DoNotOptimize(target.SetInt(Keys()[i++ % kKeyCount], ++g_counter));
        benchmark::DoNotOptimize(target.Save());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreSetInt(benchmark::State& state) {
    SetIntOn(state, *g_store);
}
void BM_RawSetInt(benchmark::State& state) {
    SetIntOn(state, *g_raw);
}
void BM_StoreGetInt(benchmark::State& state) {
    GetIntOn(state, *g_store);
}
void BM_RawGetInt(benchmark::State& state) {
    GetIntOn(state, *g_raw);
}
void BM_StoreSetString(benchmark::State& state) {
    SetStringOn(state, *g_store);
}
void BM_RawSetString(benchmark::State& state) {
    SetStringOn(state, *g_raw);
}
void BM_StoreSetThenSave(benchmark::State& state) {
    SetThenSaveOn(state, *g_store);
}
void BM_RawSetThenSave(benchmark::State& state) {
    SetThenSaveOn(state, *g_raw);
}

BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSetString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetThenSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSetThenSave)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps the mean real time per iteration of each benchmark.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& report) override {
        for (const auto& run : report) {
            // The adjusted time is in the benchmark's display unit; dividing by units per second
            // undoes that, so 4 microseconds becomes 4 / 1e6 seconds.
            double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // Repetitions share the bare function name and add up here: 4 and 6 microseconds
                // give a sum of 10 and a count of 2, which Seconds turns into 5.
                auto& entry = _times[run.run_name.function_name];
                entry.first += seconds;
                entry.second += 1;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                _means[run.run_name.function_name] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(report);
    }
    // Seconds per iteration (the mean of the repetitions), or a negative value when it did not run.
    double Seconds(const std::string& name) const {
        // A reported mean wins, which also covers runs where only aggregates reach the reporter.
        if (auto mean = _means.find(name); mean != _means.end()) {
            return mean->second;
        }
        auto it = _times.find(name);
        return it == _times.end() ? -1.0 : it->second.first / it->second.second;
    }

  private:
    std::map<std::string, std::pair<double, int>> _times;
    std::map<std::string, double> _means;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    engine::Log::SetTerminalEnabled(false);
    std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is taken from pattern only
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path dir = pattern;
    // SQLite creates the database file but not its parent folder.
    fs::create_directories(dir / "raw");
    {
        // The inner scope closes both databases before their directory is removed.
        auto store = std::make_unique<KeyValueStore>(dir / "store");
        auto raw = std::make_unique<RawDatabase>(dir / "raw" / "prefs.db");
        if (!store->IsWritable()) {
            std::fprintf(stderr, "store did not open: %s\n", store->LastError().c_str());
            return 1;
        }
        g_store = store.get();
        g_raw = raw.get();

        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        std::printf("\nstore/raw time ratio (1.00 = no overhead):\n");
        // These names must match the registered functions exactly; an unknown name yields -1 and
        // its row is left out.
        const char* pairs[][3] = {{"set int", "BM_StoreSetInt", "BM_RawSetInt"},
                                  {"get int", "BM_StoreGetInt", "BM_RawGetInt"},
                                  {"set string", "BM_StoreSetString", "BM_RawSetString"},
                                  {"set + save", "BM_StoreSetThenSave", "BM_RawSetThenSave"}};
        for (const auto& pair : pairs) {
            double storeTime = reporter.Seconds(pair[1]);
            double rawTime = reporter.Seconds(pair[2]);
            // A benchmark filter can skip either half of a pair, leaving no ratio to print.
            if (storeTime > 0 && rawTime > 0) {
                std::printf("  %-11s %6.2f  (store %.2f us, raw %.2f us)\n", pair[0], storeTime / rawTime,
                            storeTime * 1e6, rawTime * 1e6);
            }
        }
        g_store = nullptr;
        g_raw = nullptr;
    }
    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup leaves the exit status at 0.
    fs::remove_all(dir, ec);
    return 0;
}
