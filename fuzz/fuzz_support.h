#pragma once
// Shared by the fuzz targets: a broken invariant aborts with its name, so libFuzzer keeps the input; the
// log is silenced once at start, so rejected inputs cost no terminal writes.

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"

namespace fuzz {

inline void Require(const char* target, bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s invariant broken: %s\n", target, what);
        std::abort();
    }
}

// Drops every log line; the terminal sink is off. Call from LLVMFuzzerInitialize.
inline void SilenceLog() {
    engine::Log::SetTerminalEnabled(false);
}

}  // namespace fuzz

// A smaller quarantine and shorter allocation stacks: at the defaults a long run grows past 500 MB and
// spends much of its time recording where each small JSON node was allocated. ASAN_OPTIONS still wins.
extern "C" inline const char* __asan_default_options() {
    return "quarantine_size_mb=16:malloc_context_size=8";
}
