#pragma once
// The game's content: its templates (UI, effects, level pictures, the game loader) and its two scenes,
// the preloader (build index 0) and the game scene (build index 1) with its cameras, controller and touch
// layer. Also how a scripted or tested player sees the current level's items.

#include <string>
#include <vector>

#include "engine/base/math.h"

namespace engine {
class Runtime;
class Templates;
}  // namespace engine

// One hidden item of the level being played.
struct GameItemSpot {
    std::string name;
    bool found = false;
    engine::Vector3 world;  // the point a tap should land on: inside its hit shape
};

struct GameScenes {
    static constexpr const char* GAME_LOADER_TEMPLATE = "GameLoader";

    // Every template of the game; returns the number of compiled levels found.
    static int RegisterTemplates(engine::Templates& templates);
    static void RegisterScenes(engine::Runtime& runtime);
    // Both, with an error line when there are no compiled levels (the game then has no pictures).
    static void Register(engine::Runtime& runtime);
    // The items of the live level picture, each with a point inside its hit shape; false with the reason
    // when no level is being played.
    static bool ListItems(std::vector<GameItemSpot>& items, std::string& why);
};
