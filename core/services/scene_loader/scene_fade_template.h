#pragma once
// The framework's fade screen: an overlay canvas above every other one, a black image over the whole
// screen and an opacity group (0 transparent, 1 opaque) that swallows taps while it shows.

#include "engine/scene/templates.h"

namespace Vant::Games::Core::Services {

class SceneFadeTemplate {
  public:
    static constexpr const char* NAME = "SceneFade";
    static constexpr int SORTING_ORDER = 30000;  // above the game's canvases and dialogs

    static void Build(engine::SceneObject& root);
    // Registers the builder under NAME unless a template of that name exists (a game's own look wins).
    static void RegisterIn(engine::Templates& templates);
};

}  // namespace Vant::Games::Core::Services
