#include "app/options.h"

#include <charconv>
#include <cmath>

namespace {
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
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
}  // namespace

const char* UsageText() {
    return "usage: peekaboo [--headless] [--frames N] [--seconds S] [--data-dir DIR] [--screenshot "
           "FILE.png]\n"
           "                [--language NAME] [--script FILE]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "missing value after " + a;
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, o.frames)) {
                error = error.empty() ? "--frames needs a whole number" : error;
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v) || !ParseNumber(v, o.seconds)) {
                error = error.empty() ? "--seconds needs a number" : error;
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
        } else if (a == "--script") {
            if (!value(o.script)) {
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
