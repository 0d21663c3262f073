/*
 * Collects a scene's top-level objects as non-owning pointers, leaving out destroyed ones not yet
 * freed.
 */
#include "engine/scene/scene.h"

namespace engine {

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& r : _roots) {
        if (!r->IsDestroyed()) {
            out.push_back(r.get());
        }
    }
    return out;
}

}  // namespace engine
