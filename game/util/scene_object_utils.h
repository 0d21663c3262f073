#pragma once
// Stateless helpers over scene objects and their nodes. None keeps state or raises signals; a missing
// target makes them do nothing or give none, except where an error is named below.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/scene_object.h"

struct SceneObjectUtils {
    // Adds to `destination` a component of the source's exact type with the source's authored values and
    // returns it. A null source raises std::invalid_argument "Original object is null"; a type nobody
    // registered a copier for (ComponentCopiers) raises std::invalid_argument naming the type.
    static engine::Component* CopyComponent(const engine::Component* source,
                                            engine::SceneObject& destination);
    // The same, as the requested type (none when the copy is not one).
    template <typename T>
    static T* CopyComponentAs(const engine::Component* source, engine::SceneObject& destination) {
        return dynamic_cast<T*>(CopyComponent(source, destination));
    }

    // Instantiates the template at the top level, then attaches it to `parent` (when given) with its
    // world position from the top level as its local position. None for an unknown template.
    static engine::SceneObject* CreateSceneObject(const std::string& templateName,
                                                  engine::SceneObject* parent);
    // Moves the first child of `object` into its parent at the object's local position, destroys the
    // object and returns the child (none, and nothing changes, when it has no child).
    static engine::SceneObject* DecapsulateSceneObject(engine::SceneObject* object);
    // Wraps `node` in a new empty container placed at node's local position + deltaPos (node keeps its
    // place inside it at -deltaPos), then moves the container by deltaContPos; returns the container.
    static engine::SceneObject* IncapsulateSceneObject(engine::SceneObject* node, engine::Vector3 deltaPos,
                                                       engine::Vector3 deltaContPos);
    // `action` on `parent`, then on every descendant, depth first, parents before children.
    static void DoWithAllChilds(engine::SceneObject* parent,
                                const std::function<void(engine::SceneObject&)>& action);
    static std::vector<engine::SceneObject*> GetAllChildren(const engine::SceneObject* root);

    // The T components of the direct children, in reading order by world position: each goes before the
    // first listed one that is lower, or that is not higher and not left of it.
    template <typename T>
    static std::vector<T*> GetChildsOfType(const engine::SceneObject* parent) {
        std::vector<T*> out;
        if (parent == nullptr) {
            return out;
        }
        parent->ForEachChild([&out](engine::SceneObject& child) {
            T* c = child.GetComponent<T>();
            if (c == nullptr) {
                return;
            }
            engine::Vector3 p = child.GetTransform().Position();
            auto at = std::find_if(out.begin(), out.end(), [p](T* e) {
                engine::Vector3 q = e->Object().GetTransform().Position();
                return q.y < p.y || (q.x >= p.x && q.y <= p.y);
            });
            out.insert(at, c);
        });
        return out;
    }

    // The T components of the direct children named "<anything>_<id>", ascending by the decimal id after
    // the last "_" (equal ids keep child order); names without "_" are skipped. A last part that is not
    // an integer raises std::invalid_argument.
    template <typename T>
    static std::vector<T*> GetChildsOfTypeById(const engine::SceneObject* parent) {
        std::vector<std::pair<long long, T*>> found;
        if (parent == nullptr) {
            return {};
        }
        parent->ForEachChild([&found](engine::SceneObject& child) {
            T* c = child.GetComponent<T>();
            if (c == nullptr) {
                return;
            }
            auto cut = child.Name().rfind('_');
            if (cut == std::string::npos) {
                return;
            }
            found.emplace_back(ParseId(std::string_view(child.Name()).substr(cut + 1)), c);
        });
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T*> out;
        out.reserve(found.size());
        for (auto& f : found) {
            out.push_back(f.second);
        }
        return out;
    }

    // The component's object, or none when the component is missing or destroyed; a failure is logged.
    static engine::SceneObject* SafeGetSceneObject(const engine::Component* component);
    static void SafeSetActive(engine::SceneObject* object, bool enabled);

    // A whole decimal integer with an optional sign, or std::invalid_argument.
    static long long ParseId(std::string_view text);
};

struct NodeUtils {
    // The layer of `root` and of every descendant, inactive ones included.
    static void SetLayerAllChildren(engine::SceneObject* root, int layer);
    // Collects the direct children first, then destroys each.
    static void DestroyChildren(engine::SceneObject* target);
    static float GetScaleY(const engine::SceneObject* target);
    static void SetLocalPosition(engine::SceneObject* target, float x, float y);
    static void SetLocalPositionX(engine::SceneObject* target, float value);
    static void SetLocalPositionY(engine::SceneObject* target, float value);
    static void SetLocalPositionZ(engine::SceneObject* target, float value);
    static void SetScaleY(engine::SceneObject* target, float value);
};

// Copiers for CopyComponent, by exact type. The engine's pictures, labels, rectangles and sprites are
// registered; a game component registers its own with Register<T>(copy), where copy sets the new
// component's authored values from the source.
class ComponentCopiers {
  public:
    using Copier = std::function<engine::Component&(const engine::Component&, engine::SceneObject&)>;
    template <typename T>
    static void Register(std::function<void(const T&, T&)> copy) {
        Table()[std::type_index(typeid(T))] = [copy](const engine::Component& src,
                                                     engine::SceneObject& dst) -> engine::Component& {
            T& made = dst.AddComponent<T>();
            copy(static_cast<const T&>(src), made);
            return made;
        };
    }
    static const Copier* Find(std::type_index type);

  private:
    static std::unordered_map<std::type_index, Copier>& Table();
};
