/*
 * Turns the command line into an Options value. ParseOptions hands the arguments to the
 * framework's parser together with a callback for the game's own flags; the callback fills the
 * local Options and language, which are merged with the common result only once the whole line has
 * parsed. A --language value goes through LanguageNameFor, so codes and loosely typed names both
 * end as a language name.
 */
#include "app/options.h"

#include <cctype>
#include <cstdlib>

#include "engine/app/culture.h"

using Vant::Games::Core::NextArgument;
using Vant::Games::Core::ParseProgramOptions;

std::string LanguageNameFor(std::string text) {
    const char* space = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(space);
    // Blank text has no first character to keep; the empty result is what ParseOptions reports as
    // a bad --language.
    if (begin == std::string::npos) {
        return {};
    }
    text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
    // A code the engine knows ("ru", "ru_RU", "de-AT") stands for its language.
    if (auto parts = engine::Culture::Parse(text)) {
        const std::string name = engine::Culture::LanguageName(text);
        // The fallback language's name is accepted only for a code whose language is "en"; with
        // any other code it is no real match, so the text goes on to be treated as a name.
        if (name != engine::Culture::FALLBACK_LANGUAGE || parts->language == "en") {
            return name;
        }
    }
    // Names are written the way the system's language list writes them: "russian" is "Russian".
    for (std::size_t i = 0; i < text.size(); ++i) {
        // std::toupper and std::tolower need a value in unsigned char's range; a negative char
        // would be undefined behaviour.
        const auto c = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

const char* UsageText() {
    // The common flags' usage, then the game's own (its --language also takes codes).
    static const std::string text = Vant::Games::Core::ProgramUsageText(
        "peekaboo", "               [--script FILE] [--frame-stats] [--slow-files SECONDS]\n");
    // The string is static, so the returned pointer stays valid after the call.
    return text.c_str();
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::string language;
    // The game's own flags; its --language also takes codes and any capitalisation.
    auto gameFlags = [&o, &language](const std::string& flag, const NextArgument& next,
                                     std::string& flagError) {
        if (flag == "--frame-stats") {
            o.frameStats = true;
        } else if (flag == "--script") {
            next(o.script);
        } else if (flag == "--slow-files") {
            std::string v;
            if (next(v)) {
                char* end = nullptr;
                o.slowFiles = std::strtod(v.c_str(), &end);
                // Refuses text with no number, text left after it ("5s" stops at the s) and values
                // outside the range. Writing !(x >= 0) instead of x < 0 also catches NaN, which
                // fails every comparison.
                if (end == v.c_str() || *end != '\0' || !(o.slowFiles >= 0) || o.slowFiles > 3600) {
                    flagError = "--slow-files needs seconds from 0 to 3600";
                }
            }
        } else if (flag == "--language") {
            std::string v;
            if (next(v)) {
                language = LanguageNameFor(v);
                if (language.empty()) {
                    flagError = "--language needs a language name (English, Russian) or code (en, ru)";
                }
            }
        } else {
            // False tells the framework's parser that the flag is not one of the game's.
            return false;
        }
        return true;
    };
    auto common = ParseProgramOptions(args, error, gameFlags);
    if (!common) {
        return std::nullopt;
    }
    o.program = std::move(*common);
    // Set after the move above, which replaces the whole program part; set earlier, the language
    // would be lost.
    o.program.language = language;
    return o;
}
