#pragma once
// A named node of the scene graph. It owns its components and its children (in order), carries an active
// flag, a layer, hide flags and the survive-scene-change mark. Destroying it runs the destruction steps at
// once and frees it at the end of the frame, so pointers held by the running call stay valid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/weak.h"

namespace engine {

class Scene;

namespace HideFlags {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t HideInHierarchy = 1;
constexpr std::uint32_t HideInInspector = 2;
constexpr std::uint32_t DontSaveInEditor = 4;
constexpr std::uint32_t NotEditable = 8;
constexpr std::uint32_t DontSaveInBuild = 16;
constexpr std::uint32_t DontUnloadUnusedAsset = 32;
constexpr std::uint32_t DontSave = 52;
constexpr std::uint32_t HideAndDontSave = 61;
constexpr std::uint32_t All = 63;
}  // namespace HideFlags

class SceneObject : public Lifetime {
  public:
    // Use Create / CreateChild; objects belong to a scene or to a parent.
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    // A new top-level object in the active scene, or a child of `parent`.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    SceneObject& CreateChild(std::string name) { return Create(std::move(name), this); }
    // Runs the destruction steps of the object, its components and children now; frees at end of frame.
    static void Destroy(SceneObject* object);
    static void Destroy(Component* component);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    std::uint32_t GetHideFlags() const { return _hideFlags; }
    void SetHideFlags(std::uint32_t flags) { _hideFlags = flags; }
    bool SurvivesSceneChange() const;
    // Moves the object to the top level if needed and keeps it across scene loads.
    void SetSurviveSceneChange(bool survive);
    bool IsDestroyed() const { return _destroyed; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    SceneObject* Parent() const { return _parent; }
    // Live children in order (destroyed ones that are not yet freed are left out).
    std::vector<SceneObject*> Children() const;
    std::size_t ChildCount() const { return Children().size(); }
    // Visits the live children in order without building a list (the callback must not add or remove
    // children of this object).
    template <typename F>
    void ForEachChild(F&& visit) const {
        for (const auto& c : _children) {
            if (!c->_destroyed) {
                visit(*c);
            }
        }
    }
    SceneObject* Child(std::size_t index) const;
    // Reparents; keeps the world placement when `keepWorld` (the default), else the local one.
    // nullptr moves it to the top level of its scene.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    bool IsChildOf(const SceneObject* ancestor) const;
    // A child by name, or a path "a/b/c" below this object.
    SceneObject* Find(std::string_view path) const;
    Scene* GetScene() const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // The first component of type T (a class or an interface it implements) on this object.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (c->_destroyed) {
                continue;
            }
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (!c->_destroyed) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    out.push_back(t);
                }
            }
        }
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : _children) {
            if (child->_destroyed) {
                continue;
            }
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
            if (auto* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return _components; }

  private:
    friend class Runtime;
    friend class Scene;
    friend class Component;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (auto* t : GetComponents<T>()) {
            out.push_back(t);
        }
        for (const auto& child : _children) {
            if (!child->_destroyed) {
                child->CollectInChildren<T>(out, includeInactive);
            }
        }
    }
    void Attach(std::unique_ptr<Component> component);

    std::string _name;
    bool _activeSelf = true;
    int _layer = 0;
    std::uint32_t _hideFlags = HideFlags::None;
    bool _destroyed = false;
    Transform _transform{*this};
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

template <typename T>
T* Component::GetComponent() const {
    return _object ? _object->GetComponent<T>() : nullptr;
}

}  // namespace engine
