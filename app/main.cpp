#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"

namespace {
engine::Runtime* g_runtime = nullptr;

void OnInterrupt(int) {
    if (g_runtime) {
        g_runtime->Loop().RequestQuit();  // an atomic flag: safe from a signal handler
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "peekaboo: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    engine::Runtime runtime;
    g_runtime = &runtime;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    runtime.RegisterScene(0, "Preloader", nullptr);
    runtime.RegisterScene(1, "Game", nullptr);
    engine::Log::Info(std::string("peekaboo: running the main loop over an empty scene") +
                      (options->headless ? " (headless)" : ""));
    runtime.Boot(0);
    std::uint64_t frames = options->frames;
    if (frames == 0 && options->seconds > 0) {
        frames = static_cast<std::uint64_t>(options->seconds * runtime.Loop().TargetFrameRate());
    }
    runtime.Loop().Run(frames);
    g_runtime = nullptr;
    return 0;
}
