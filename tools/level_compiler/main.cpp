// The level compiler: turns each level SVG into what the game loads.
//   level_compiler --out ASSETS_ROOT [--report FILE.md] [--picture-height PX] [--tile-size PX] [--threads N]
//                  LEVEL.svg...
// Writes every level's files, then Levels/index.json listing them in the order given. Any bad level fails
// the run (exit 1) with a message naming the file and element; nothing of that level is written. The
// level report (report.h) of every level is printed as a table, and written to FILE.md when asked.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/level_compiler/level_compiler.h"

namespace {
int Usage() {
    std::fputs(
        "usage: level_compiler --out ASSETS_ROOT [--report FILE.md] [--picture-height PX] [--tile-size PX] "
        "[--threads N] LEVEL.svg...\n",
        stderr);
    return 2;
}

// Accepts a whole decimal number from lo to hi, both included, and otherwise leaves `out`
// untouched. strtol stops at the first character it can't use, so an empty text leaves `end` at
// the start and "512px" leaves it on the 'p'; both are refused.
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    levelc::Options options;
    std::string out, reportFile;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        auto is = [&](const char* flag) { return std::strcmp(argv[i], flag) == 0 && i + 1 < argc; };
        if (is("--out")) {
            out = argv[++i];
        } else if (is("--report")) {
            reportFile = argv[++i];
        } else if (is("--picture-height")) {
            if (!ParseInt(argv[++i], 64, 16384, options.pictureHeight)) {
                return Usage();
            }
        } else if (is("--tile-size")) {
            if (!ParseInt(argv[++i], 16, 4094, options.tileSize)) {
                return Usage();
            }
        } else if (is("--threads")) {
            if (!ParseInt(argv[++i], 1, 256, options.threads)) {
                return Usage();
            }
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    if (out.empty() || inputs.empty()) {
        return Usage();
    }
    // Two levels at a time: drawing a picture is single-threaded, and two stay well inside memory (about
    // 600 MB each at the default size).
    constexpr std::size_t PARALLEL_LEVELS = 2;
    levelc::InitializeLibraries();
    std::vector<std::string> names(inputs.size());
    std::vector<std::string> reports(inputs.size()), errors(inputs.size());
    std::vector<levelc::LevelReport> levelReports(inputs.size());
    auto started = std::chrono::steady_clock::now();
    auto compileOne = [&](std::size_t i) {
        try {
            auto t0 = std::chrono::steady_clock::now();
            levelc::CompileResult r = levelc::Compile(inputs[i], options);
            for (const auto& w : r.warnings) {
                reports[i] += "level_compiler: warning: " + w + "\n";
            }
            levelc::Write(inputs[i], r, out, options, &levelReports[i]);
            names[i] = r.level.name;
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            char line[512];
            std::snprintf(line, sizeof line, "level_compiler: %s (%d \"%s\"): %dx%d px, %zu items, %.2f s\n",
                          r.level.name.c_str(), r.id, r.displayName.c_str(), r.pictureWidth, r.pictureHeight,
                          r.level.items.size(), s);
            reports[i] += line;
        } catch (const std::exception& e) {
            errors[i] = e.what();
        }
    };
    if (options.threads == 0) {
        options.threads = std::max(1, static_cast<int>(std::min(6u, std::thread::hardware_concurrency())) /
                                          static_cast<int>(PARALLEL_LEVELS));
    }
    for (std::size_t first = 0; first < inputs.size(); first += PARALLEL_LEVELS) {
        std::vector<std::thread> workers;
        for (std::size_t i = first; i < std::min(inputs.size(), first + PARALLEL_LEVELS); ++i) {
            workers.emplace_back(compileOne, i);
        }
        for (auto& w : workers) {
            w.join();
        }
    }
    bool failed = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::fputs(reports[i].c_str(), stdout);
        if (!errors[i].empty()) {
            std::fprintf(stderr, "level_compiler: error: %s\n", errors[i].c_str());
            failed = true;
        }
    }
    if (failed) {
        return 1;
    }
    std::string table = levelc::ReportTableHeader();
    for (const auto& rep : levelReports) {
        table += levelc::ReportTableRow(rep);
    }
    std::fputs(table.c_str(), stdout);
    if (!reportFile.empty()) {
        std::ofstream file(reportFile, std::ios::binary | std::ios::trunc);
        file << table;
        if (!file) {
            std::fprintf(stderr, "level_compiler: error: cannot write '%s'\n", reportFile.c_str());
            return 1;
        }
    }
    try {
        levelc::WriteIndex(names, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "level_compiler: error: %s\n", e.what());
        return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("level_compiler: %zu levels in %.2f s\n", names.size(), s);
    return 0;
}
