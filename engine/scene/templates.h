#pragma once
// Templates: named builders of object hierarchies. Instantiating one builds the whole hierarchy first and
// only then runs the creation steps of its objects, so components can find their siblings and children.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;

using TemplateBuilder = std::function<void(SceneObject& root)>;

class Templates {
  public:
    void Register(std::string name, TemplateBuilder builder);
    bool Has(const std::string& name) const { return _builders.count(name) != 0; }
    void Remove(const std::string& name) { _builders.erase(name); }
    std::vector<std::string> Names() const;
    // A new object named after the template (top level, or under `parent`); nullptr for an unknown name.
    SceneObject* Instantiate(const std::string& name, SceneObject* parent = nullptr) const;

  private:
    std::unordered_map<std::string, TemplateBuilder> _builders;
};

}  // namespace engine
