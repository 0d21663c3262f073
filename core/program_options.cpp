/*
 * Turns the command line into a ProgramOptions value and writes the usage text. The arguments are
 * walked once from first to last; each is offered to the program's own flag parser and then to the
 * common flags, and a flag with a value pulls the following argument through a shared reader. The
 * first bad argument ends the parse with a message in `error`.
 */
#include "core/program_options.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <type_traits>

namespace Vant::Games::Core {

namespace {
constexpr int kMinimumSide = 64;    // points
constexpr int kMaximumSide = 8192;  // points

bool ParseSize(const std::string& text, int& width, int& height) {
    std::istringstream in(text);
    int w = 0, h = 0;
    char x = 0;
    // "540x960" reads as 540, 'x' and 960. The text must end there, so "540x960px" fails, and the
    // outputs are written only once all checks have passed.
    if (!(in >> w >> x >> h) || x != 'x' || !in.eof() || w < kMinimumSide || h < kMinimumSide ||
        w > kMaximumSide || h > kMaximumSide) {
        return false;
    }
    width = w;
    height = h;
    return true;
}
}  // namespace

std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args, std::string& error,
                                                  const ExtraFlagParser& extra) {
    ProgramOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures the index by reference: a value taken here moves the loop past it, so it is not
        // read again as a flag. The value may itself begin with dashes; it is taken as it stands.
        NextArgument value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "missing value after " + a;
                return false;
            }
            out = args[++i];
            return true;
        };
        error.clear();
        // True with an error means a known flag with a bad value. False with an error stops the
        // parse too; false without one falls through to the common flags.
        if (extra && extra(a, value, error)) {
            if (!error.empty()) {
                return std::nullopt;
            }
            continue;
        }
        if (!error.empty()) {
            return std::nullopt;
        }
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--software-renderer") {
            o.softwareRenderer = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            // A missing value has already set its own message, which is kept; the general text
            // covers a value that does not parse.
            if (!value(v) || !ParseNumber(v, o.frames)) {
                error = error.empty() ? "--frames needs a whole number" : error;
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v) || !ParseNumber(v, o.seconds)) {
                error = error.empty() ? "--seconds needs a number" : error;
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) {
                error = error.empty() ? "--size needs WxH, each from 64 to 8192 (540x960)" : error;
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) {
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) {
                return std::nullopt;
            }
        } else if (a == "--language") {
            if (!value(o.language)) {
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    return o;
}

std::string ProgramUsageText(std::string_view programName, std::string_view extraUsage) {
    std::string name(programName);
    std::string indent(name.size() + 7, ' ');
    std::string text = "usage: " + name +
                       " [--headless] [--frames N] [--seconds S] [--data-dir DIR] [--screenshot FILE.png]\n" +
                       indent + "[--language NAME] [--size WxH] [--software-renderer]\n";
    if (!extraUsage.empty()) {
        text += extraUsage;
    }
    return text;
}

}  // namespace Vant::Games::Core
