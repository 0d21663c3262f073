// Peekaboo Cats: the program start. The game itself is assembled in game/ (its scenes and services); this
// reads the command line and runs it.

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "app/options.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "peekaboo: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options->program.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    return RunGame(*options);
}
