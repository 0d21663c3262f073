#pragma once
// The command line every program on the framework understands:
//   --headless            no window: draw offscreen (machines without a display, tests)
//   --frames N            stop after N frames            --seconds S   stop after S seconds
//   --data-dir DIR        where the player's store lives  --screenshot FILE.png   the last frame
//   --language NAME       force the language              --size WxH   window points (64..8192 each)
//   --software-renderer   SDL's software renderer (the same pixels on every machine)
//   --help, -h
// A program adds its own flags through `extra`, which is asked first about every argument.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Vant::Games::Core {

struct ProgramOptions {
    bool headless = false;
    bool softwareRenderer = false;
    std::uint64_t frames = 0;  // 0: run until quit
    double seconds = 0;        // 0: no limit
    std::string dataDir;       // empty: the default data folder
    std::string screenshot;
    std::string language;
    int width = 540;  // window points
    int height = 960;
    bool help = false;
};

// Reads the next argument as the value of the current flag; false (with the error set) when there is none.
using NextArgument = std::function<bool(std::string& value)>;
// Handles one program-specific flag: true when it knew the flag (false with `error` set for a bad value
// counts as failure), false to let the common flags be tried.
using ExtraFlagParser =
    std::function<bool(const std::string& flag, const NextArgument& next, std::string& error)>;

// On a bad or unknown argument returns nothing and fills `error`.
// A whole number, or a finite non-negative number of seconds, that fills the whole text (flag values).
template <typename T>
inline bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(text, &used));
            // Not "inf" or "nan": the run length is turned into a whole number of frames.
            return used == text.size() && std::isfinite(out) && out >= 0;
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size();
    }
}

std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args, std::string& error,
                                                  const ExtraFlagParser& extra = nullptr);
// "usage: NAME [--headless] ..." over two lines, then `extraUsage` (already formatted) when given.
std::string ProgramUsageText(std::string_view programName, std::string_view extraUsage = {});

}  // namespace Vant::Games::Core
