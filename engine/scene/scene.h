#pragma once
// A scene: a build index, a name and its top-level objects.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class Scene {
  public:
    Scene(int buildIndex, std::string name) : _buildIndex(buildIndex), _name(std::move(name)) {}
    int BuildIndex() const { return _buildIndex; }
    const std::string& Name() const { return _name; }
    // Live top-level objects in order.
    std::vector<SceneObject*> RootObjects() const;

  private:
    friend class Runtime;
    friend class SceneObject;
    int _buildIndex;
    std::string _name;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace engine
