#pragma once

namespace engine {
class SceneObject;
}

namespace Vant::Games::Core {

// The game's start-up entry, created by the host from the loader template.
class IGameLoader {
  public:
    virtual ~IGameLoader() = default;
    // Returns the root object of the loaded game, kept by the host as its game root.
    virtual engine::SceneObject* Load() = 0;
};

}  // namespace Vant::Games::Core
