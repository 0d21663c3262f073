/*
 * Works out the opacity and input flags for an object by folding each enabled group, from the root
 * down, into one running state.
 */
#include "engine/ui/opacity_group.h"

#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

OpacityGroup::State OpacityGroup::Apply(State inherited) const {
    State s = _ignoreParents ? State{} : inherited;
    // Factors lie between 0 and 1, so nesting can only dim: 0.5 inside 0.5 gives 0.25.
    s.opacity *= _opacity;
    s.interactable = s.interactable && _interactable;
    s.blocksInput = s.blocksInput && _blocksInput;
    return s;
}

OpacityGroup::State OpacityGroup::Effective(const SceneObject& object) {
    // Walk down from the top so "ignore parents" resets what lies above it.
    std::vector<const SceneObject*> chain;
    // Collected from the object upwards, hence the reverse walk below.
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        chain.push_back(o);
    }
    State s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (auto* g : (*it)->GetComponents<OpacityGroup>()) {
            if (g->Enabled()) {
                s = g->Apply(s);
            }
        }
    }
    return s;
}

}  // namespace engine
