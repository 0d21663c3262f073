#pragma once
// The game's content: its templates (UI, effects, level pictures, the game loader) and its two scenes,
// the preloader (build index 0) and the game scene (build index 1). Also how scripted play sees the
// current level's items.

#include <string>
#include <vector>

#include "app/script_runner.h"

namespace engine {
class Runtime;
class Templates;
}  // namespace engine

struct GameScenes {
    static constexpr const char* GAME_LOADER_TEMPLATE = "GameLoader";

    // Every template of the game; returns the number of compiled levels found.
    static int RegisterTemplates(engine::Templates& templates);
    static void RegisterScenes(engine::Runtime& runtime);
    // The items of the live level picture, each with a point inside its hit shape.
    static bool ListItems(std::vector<ScriptItem>& items, std::string& why);
};
