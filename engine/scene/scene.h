#pragma once
// A scene: a build index, a name and its top-level objects.

#include <any>
#include <map>
#include <memory>
#include <optional>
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

    // During the build: what the scene's preparation kept under `name` (see scene_preparation.h), handed
    // over once; none when nothing of that type was kept (a load at once prepares nothing).
    template <typename T>
    std::optional<T> TakePrepared(const std::string& name) {
        auto it = _prepared.find(name);
        if (it == _prepared.end()) {
            return std::nullopt;
        }
        T* value = std::any_cast<T>(&it->second);
        if (value == nullptr) {
            return std::nullopt;
        }
        std::optional<T> out(std::move(*value));
        _prepared.erase(it);
        return out;
    }

  private:
    friend class Runtime;
    friend class SceneObject;
    int _buildIndex;
    std::string _name;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::map<std::string, std::any> _prepared;  // only while the build runs
};

}  // namespace engine
