#pragma once
// Command-line options of the game: the framework's common flags plus the game's own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool softwareRenderer = false;  // SDL's software renderer (the same pixels on every machine)
    std::uint64_t frames = 0;       // 0: run until quit
    double seconds = 0;             // 0: no limit
    std::string dataDir;
    std::string screenshot;
    std::string language;  // a language name ("Russian"); empty: the system's
    std::string script;    // a file of scripted play (see app/script.h)
    int width = 540;       // window size in points
    int height = 960;
    bool frameStats = false;  // print what the frames cost and how many log lines were errors, at exit
    bool help = false;
};

// Parses argv (the common flags through ParseProgramOptions); on a bad argument returns nothing and fills
// `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
// The language a --language value names: codes ("ru", "ru_RU") become their language's name, names take
// the system list's capitalisation ("russian" -> "Russian"); blank text gives an empty name.
std::string LanguageNameFor(std::string text);
