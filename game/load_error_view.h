#pragma once
// What the player sees when the game's own data cannot be read (a settings file that does not parse or
// lacks what it must hold, a level whose compiled files are missing or damaged): a short screen over
// everything saying what went wrong and what to do. Its texts are read from the locale tables directly,
// because the services that would localise them may never have started; built-in English stands in for
// a table that is itself missing. The log line naming the file and the problem is the caller's.

#include <string>

namespace engine {
class SceneObject;
}

class LoadErrorView {
  public:
    static constexpr const char* NODE_NAME = "LoadErrorView";
    static constexpr int SORTING_ORDER = 1000;  // over the game's views and its loader
    enum class Kind {
        Settings,  // the game cannot start: reinstall it
        Level,     // this level cannot be shown: try again, else reinstall
    };

    // Builds the view as a root object that survives scene changes; a second call while one is shown
    // keeps the first.
    static engine::SceneObject& Show(Kind kind);
    // The text of `id` in the device's language (English or Russian), `fallback` when no table has it.
    static std::string Text(const std::string& id, const std::string& fallback);
};
