#pragma once
// Opacity, interactable and blocks-input for a whole subtree. Nested groups multiply their opacity and
// combine the flags (all must allow) unless a group ignores its parents. A group catches nothing itself:
// with blocks input on, the graphics beneath it catch taps (and so swallow taps meant for what lies
// beneath them); with it off, taps pass through them.

#include "engine/scene/component.h"

namespace engine {

class SceneObject;

class OpacityGroup : public Component {
  public:
    float Opacity() const { return _opacity; }
    void SetOpacity(float a) { _opacity = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool i) { _interactable = i; }
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool b) { _blocksInput = b; }
    bool IgnoreParentGroups() const { return _ignoreParents; }
    void SetIgnoreParentGroups(bool i) { _ignoreParents = i; }

    struct State {
        float opacity = 1;
        bool interactable = true;
        bool blocksInput = true;
    };
    // The combined effect of every enabled group on `object` and its ancestors.
    static State Effective(const SceneObject& object);
    // Folds this group into the state inherited from the parents.
    State Apply(State inherited) const;

  private:
    float _opacity = 1;
    bool _interactable = true;
    bool _blocksInput = true;
    bool _ignoreParents = false;
};

}  // namespace engine
