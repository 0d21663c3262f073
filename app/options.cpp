#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "core/program_options.h"
#include "engine/app/culture.h"

using Vant::Games::Core::ParseNumber;

std::string LanguageNameFor(std::string text) {
    const char* space = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos) {
        return {};
    }
    text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
    // A code the engine knows ("ru", "ru_RU", "de-AT") stands for its language.
    if (auto parts = engine::Culture::Parse(text)) {
        const std::string name = engine::Culture::LanguageName(text);
        if (name != engine::Culture::FALLBACK_LANGUAGE || parts->language == "en") {
            return name;
        }
    }
    // Names are written the way the system's language list writes them: "russian" is "Russian".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

const char* UsageText() {
    return "usage: peekaboo [--headless] [--frames N] [--seconds S] [--data-dir DIR] [--screenshot "
           "FILE.png]\n"
           "                [--language NAME] [--script FILE] [--size WxH] [--frame-stats]\n";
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
        } else if (a == "--frame-stats") {
            o.frameStats = true;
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
        } else if (a == "--size") {
            // A window of W x H points (the offscreen one of --headless has that many pixels).
            int w = 0, h = 0;
            char x = 0;
            if (!value(v)) {
                return std::nullopt;
            }
            std::istringstream in(v);
            if (!(in >> w >> x >> h) || x != 'x' || !in.eof() || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WxH, each from 64 to 8192 (540x960)";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--script") {
            if (!value(o.script)) {
                return std::nullopt;
            }
        } else if (a == "--language") {
            if (!value(v)) {
                return std::nullopt;
            }
            o.language = LanguageNameFor(v);
            if (o.language.empty()) {
                error = "--language needs a language name (English, Russian) or code (en, ru)";
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    return o;
}
