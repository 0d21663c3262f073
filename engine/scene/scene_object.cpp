/*
 * Keeps the scene tree, in which an object is owned by one list at a time: its parent's _children
 * or, at the top level, its scene's _roots. SetParent clears _scene under a parent, so questions
 * about the scene climb to the root first. Destroyed objects can stay in these lists until they
 * are freed, which is why lookups and index counts skip them. When a change makes an object
 * active, the Runtime gets its creation step, deferred during a build and run at once otherwise.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace engine {

SceneObject::SceneObject(std::string name) : _name(std::move(name)) {}

SceneObject::~SceneObject() {
    // Retiring the id first makes handles to this object read empty while the destructors of its
    // children and components run.
    MarkDead();
    // Children and components go with the object; their handles empty as they are freed.
    _children.clear();
    _components.clear();
}

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    return Runtime::Current().NewObject(std::move(name), parent);
}

void SceneObject::Destroy(SceneObject* object) {
    // A second Destroy of the same object, or one after the Runtime is gone, does nothing.
    if (object == nullptr || object->_destroyed || !Runtime::HasCurrent()) {
        return;
    }
    Runtime::Current().DestroyObject(*object);
}

void SceneObject::Destroy(Component* component) {
    if (component == nullptr || component->_destroyed || !Runtime::HasCurrent()) {
        return;
    }
    Runtime::Current().DestroyComponent(*component, true);
}

bool SceneObject::ActiveInHierarchy() const {
    // One inactive or destroyed ancestor is enough for false, so ActiveSelf may be true on an
    // object that is not active here.
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (!o->_activeSelf || o->_destroyed) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active || _destroyed) {
        return;
    }
    bool was = ActiveInHierarchy();
    // Below an inactive ancestor the object was already off, so only its flag changes.
    if (!active && was) {
        // Callbacks see the object still active while it is being switched off.
        Runtime::Current().Deactivate(*this);
    }
    _activeSelf = active;
    // Asked again after the flag is set, because an inactive ancestor still keeps the object off;
    // its creation step then waits.
    if (active && ActiveInHierarchy()) {
        Runtime& rt = Runtime::Current();
        if (rt.Building()) {
            rt.DeferCreate(*this);
        } else {
            rt.RunCreate(*this);
        }
    }
}

bool SceneObject::SurvivesSceneChange() const {
    const SceneObject* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return Runtime::HasCurrent() && root->_scene == &Runtime::Current().PersistentScene();
}

void SceneObject::SetSurviveSceneChange(bool survive) {
    // Passing false changes nothing, so the mark cannot be taken off here.
    if (!survive || _destroyed) {
        return;
    }
    Runtime& rt = Runtime::Current();
    if (_parent) {
        // Moving to the top level cannot switch an active object off, so this call never runs
        // Deactivate.
        SetParent(nullptr, true);
    }
    rt.MoveToPersistent(*this);
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(_children.size());
    for (const auto& c : _children) {
        if (!c->_destroyed) {
            out.push_back(c.get());
        }
    }
    return out;
}

SceneObject* SceneObject::Child(std::size_t index) const {
    auto live = Children();
    // The index counts live children: with A, a destroyed B and C, index 1 gives C. Each call
    // builds the whole list, so prefer ForEachChild for loops.
    return index < live.size() ? live[index] : nullptr;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    // Starts at the parent, so an object is not its own child, and a null ancestor gives false.
    for (const SceneObject* o = _parent; o != nullptr; o = o->_parent) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    // Refusing itself and its own descendants keeps the tree free of cycles, on which the upward
    // walks would never end.
    if (parent == _parent || parent == this || (parent && parent->IsChildOf(this)) || _destroyed) {
        return;
    }
    bool wasActive = ActiveInHierarchy();
    // Predicts the state after the move, so that Deactivate can run before anything changes.
    bool willBeActive = _activeSelf && (parent == nullptr || parent->ActiveInHierarchy());
    if (wasActive && !willBeActive && Runtime::HasCurrent()) {
        // Switch off in the old place: the switch-off steps see the object where it still is, whole.
        SceneObject* before = _parent;
        Runtime::Current().Deactivate(*this);
        if (_destroyed || _parent != before) {
            // A switch-off step destroyed or moved it; that wins over this move.
            if (!_destroyed && ActiveInHierarchy() && !Runtime::Current().Building()) {
                // Deactivate has already switched it off, so if it is still active where it now
                // stands it is switched on again.
                Runtime::Current().RunCreate(*this);
            }
            return;
        }
        if (parent && (parent->_destroyed || parent->IsChildOf(this))) {
            return;
        }
    }
    // World values are derived through _parent, so they must be read before the move.
    Vector3 worldPos = _transform.Position();
    float worldRot = _transform.Rotation();
    Vector3 worldScale = _transform.LossyScale();

    // Take ownership out of the old list.
    auto& from = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // The pointer is moved out before the erase; erasing it while it still owned this object would
    // free the object in the middle of the call.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);

    Scene* scene = _scene;
    if (parent) {
        parent->_children.push_back(std::move(self));
        _scene = nullptr;
    } else {
        if (scene == nullptr) {
            // Was a child: goes to the top level of its root's scene.
            SceneObject* root = _parent;
            while (root->_parent) {
                root = root->_parent;
            }
            scene = root->_scene;
        }
        scene->_roots.push_back(std::move(self));
        _scene = scene;
    }
    // Set only after the climb above, which needs the old parent to find the scene.
    _parent = parent;

    if (keepWorld) {
        // The setters convert through the new parent, so they must follow the change of _parent.
        _transform.SetPosition(worldPos);
        _transform.SetRotation(worldRot);
        Vector3 ps = parent ? parent->GetTransform().LossyScale() : Vector3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives local 3; a parent scale of 0 cannot be
        // divided out, so the world value is kept as the local one.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        _transform.SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // An object that was active before and after the move gets no second creation step.
    if (!wasActive && ActiveInHierarchy() && Runtime::HasCurrent()) {
        Runtime& rt = Runtime::Current();
        if (rt.Building()) {
            rt.DeferCreate(*this);
        } else {
            rt.RunCreate(*this);
        }
    }
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    std::size_t i = 0;
    for (const auto& p : list) {
        if (p.get() == this) {
            return i;
        }
        if (!p->_destroyed) {
            ++i;
        }
    }
    return i;
}

// The object is taken out before counting, so the index is its final place among live siblings: A
// moved to 2 in A, B, C, D gives B, C, A, D. An index past the end puts it last.
void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    // `index` counts live siblings, as SiblingIndex does; objects waiting to be freed are stepped over.
    auto at = list.begin();
    for (std::size_t live = 0; at != list.end(); ++at) {
        if (!(*at)->_destroyed) {
            if (live == index) {
                break;
            }
            ++live;
        }
    }
    list.insert(at, std::move(self));
}

void SceneObject::SetAsLastSibling() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    // The size counts this object too, so it exceeds the number of other siblings and the search
    // runs to the end.
    SetSiblingIndex(list.size());
}

// Takes one path part per round and follows the first live child of that name, without trying a
// later child of the same name if the rest of the path fails. An empty path gives nullptr, not
// this object.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : cur->_children) {
            if (!c->_destroyed && c->_name == part) {
                next = c.get();
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

Scene* SceneObject::GetScene() const {
    const SceneObject* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return root->_scene;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    // The owner is set before any creation step, since Component::GetComponent looks through
    // _object.
    component->_object = this;
    Component& c = *component;
    _components.push_back(std::move(component));
    // On an inactive object the component is only stored.
    if (Runtime::HasCurrent() && ActiveInHierarchy()) {
        Runtime& rt = Runtime::Current();
        if (rt.Building()) {
            rt.DeferCreate(c);
        } else {
            rt.RunComponentCreate(c);
        }
    }
}

}  // namespace engine
