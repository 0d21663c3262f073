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
