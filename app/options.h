#pragma once
// Command-line options of the game: the framework's common flags plus the game's own.

#include <optional>
#include <string>
#include <vector>

#include "core/program_options.h"

struct Options {
    // The framework's: its language is a language name ("Russian"), the system's when empty.
    Vant::Games::Core::ProgramOptions program;
    std::string script;       // a file of scripted play (see app/script.h)
    bool frameStats = false;  // print what the frames cost and how many log lines were errors, at exit
    // Seconds each level but the first takes to "arrive", its first try failing (app/slow_files.h); 0: off.
    double slowFiles = 0;
};

// Parses argv (the common flags through ParseProgramOptions); on a bad argument returns nothing and fills
// `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
// The language a --language value names: codes ("ru", "ru_RU") become their language's name, names take
// the system list's capitalisation ("russian" -> "Russian"); blank text gives an empty name.
std::string LanguageNameFor(std::string text);
