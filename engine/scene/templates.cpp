/*
 * Keeps builders by name and runs one between BeginBuild and EndBuild to fill a new root object.
 */
#include "engine/scene/templates.h"

#include <algorithm>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Templates::Register(std::string name, TemplateBuilder builder) {
    // Registering a name again replaces its builder.
    _builders[std::move(name)] = std::move(builder);
}

std::vector<std::string> Templates::Names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : _builders) {
        out.push_back(k);
    }
    // The map has no fixed order, so sorting keeps the result stable.
    std::sort(out.begin(), out.end());
    return out;
}

SceneObject* Templates::Instantiate(const std::string& name, SceneObject* parent) const {
    auto it = _builders.find(name);
    if (it == _builders.end()) {
        return nullptr;
    }
    Runtime& rt = Runtime::Current();
    rt.BeginBuild();
    SceneObject& root = SceneObject::Create(name, parent);
    try {
        it->second(root);
    } catch (...) {
        // Destroyed before the build ends, so none of its half-built parts runs a creation step.
        SceneObject::Destroy(&root);
        // The build is closed on this path too, before the caller gets the builder's exception.
        rt.EndBuild(nullptr);
        throw;
    }
    rt.EndBuild(&root);
    return &root;
}

}  // namespace engine
