// Tap the Dots: the whole program start. A new game on the framework begins as a copy of this folder.

#include <cstdio>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/program_options.h"
#include "examples/tap_dots/tap_dots.h"

int main(int argc, char** argv) {
    using namespace Vant::Games::Core;
    std::string error;
    auto options = ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tap_dots: %s\n%s", error.c_str(), ProgramUsageText("tap_dots").c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ProgramUsageText("tap_dots").c_str(), stdout);
        return 0;
    }
    Program program(TapDots::Info());
    if (!program.Open(*options)) {
        return 1;
    }
    TapDots::Register(program.GetRuntime());
    program.Start(TapDots::Services());
    program.Run();
    return 0;
}
