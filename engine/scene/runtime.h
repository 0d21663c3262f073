#pragma once
// The engine runtime: the main loop, the scenes and their objects, the templates. One runtime is current
// at a time (the process's; tests make a fresh one per test).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/event.h"
#include "engine/loop/main_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_preparation.h"
#include "engine/scene/templates.h"

namespace engine {

using SceneBuilder = std::function<void(Scene& scene)>;
// Queues the steps of a scene's preparation (see scene_preparation.h).
using ScenePreparer = std::function<void(ScenePreparation& preparation)>;

// A scene load in progress. Progress goes to 0.9 while loading (the scene's preparation runs then, a step
// a frame); the switch happens when activation is allowed, in a frame of its own after the last step,
// after which the operation is done.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    int buildIndex = -1;
    Event<> Completed;
    ScenePreparation preparation;
};

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    MainLoop& Loop() { return _loop; }
    const Clock& GetClock() const { return _loop.GetClock(); }
    Templates& GetTemplates() { return _templates; }
    void Step(double dt) { _loop.Step(dt); }

    // Hooks that run once per runtime, after the first scene's objects exist and before any of them runs
    // its creation step. Registered process-wide (usually by a static registrar).
    static void AddStartupHook(std::string name, std::function<void()> hook);
    static void RemoveStartupHook(const std::string& name);

    // Scenes by build index.
    // With a preparer, an asynchronous load runs the preparation it queues before the build.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder, ScenePreparer preparer = {});
    bool HasScene(int buildIndex) const { return _sceneBuilders.count(buildIndex) != 0; }
    int SceneCountInBuild() const { return static_cast<int>(_sceneBuilders.size()); }
    // Loads the first scene and runs the start-up hooks.
    void Boot(int firstScene = 0);
    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    // Replaces the active scene at once; objects that survive scene changes stay.
    bool LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    Event<Scene&>& SceneLoaded() { return _sceneLoaded; }

    // Every live object (active scene, then the survivors), top level first in order, depth first.
    std::vector<SceneObject*> AllObjects() const;
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* root : Roots()) {
            for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) {
                out.push_back(t);
            }
        }
        return out;
    }
    template <typename T>
    T* FindFirst(bool includeInactive = false) const {
        T* found = nullptr;  // no list of roots: the main camera is looked up this way every frame
        ForEachRoot([&](SceneObject& root) {
            if (found == nullptr) {
                found = root.GetComponentInChildren<T>(includeInactive);
            }
        });
        return found;
    }
    std::vector<SceneObject*> Roots() const;
    // Visits the live top-level objects in the order of Roots() without building a list (for per-frame
    // walks; the callback must not add or remove top-level objects).
    template <typename F>
    void ForEachRoot(F&& visit) const {
        for (const Scene* scene : {_active.get(), _persistent.get()}) {
            for (const auto& r : scene->_roots) {
                if (!r->IsDestroyed()) {
                    visit(*r);
                }
            }
        }
    }
    // Visits the live components of type T on active objects, in the order of FindAll<T>(), without
    // building a list.
    template <typename T, typename F>
    void ForEachComponent(F&& visit) const {
        ForEachRoot([&](SceneObject& root) { VisitComponents<T>(root, visit); });
    }
    std::size_t LiveComponentCount() const;

    // A per-runtime service of the engine (touch, tweens, UI presses...), made with this runtime on first use
    // and destroyed with it. T is constructible from Runtime& and usually hooks itself into a frame stage
    // there. Services derive from RuntimeExtension<T> for the usual ways to reach them.
    template <typename T>
    T& Extension() {
        auto found = _extensions.find(typeid(T));
        if (found != _extensions.end()) {
            return *static_cast<T*>(found->second.get());
        }
        auto made = std::make_shared<T>(*this);
        T& ref = *made;
        _extensions.emplace(typeid(T), std::move(made));
        return ref;
    }

    // The service if it has been made, else null (for a caller that must not make it).
    template <typename T>
    T* FindExtension() const {
        auto found = _extensions.find(typeid(T));
        return found != _extensions.end() ? static_cast<T*>(found->second.get()) : nullptr;
    }

    // Object construction is deferred inside a build: creation steps run when the outermost build ends.
    void BeginBuild() { ++_buildDepth; }
    void EndBuild(SceneObject* root);
    bool Building() const { return _buildDepth > 0; }

  private:
    friend class SceneObject;
    friend class Component;

    template <typename T, typename F>
    static void VisitComponents(SceneObject& object, F& visit) {
        if (!object.ActiveSelf()) {
            return;
        }
        for (const auto& c : object.AllComponents()) {
            if (!c->IsDestroyed()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    visit(*t);
                }
            }
        }
        object.ForEachChild([&](SceneObject& child) { VisitComponents<T>(child, visit); });
    }

    SceneObject& NewObject(std::string name, SceneObject* parent);
    void RunCreate(SceneObject& object);
    void RunComponentCreate(Component& c);
    // Inside a build: remembers what to wake when the outermost build ends (things outside the built
    // hierarchy, and components switched on by a builder).
    void DeferCreate(Component& c) { _deferredComponents.emplace_back(&c); }
    void DeferCreate(SceneObject& object) { _deferredObjects.emplace_back(&object); }
    void RunDeferredCreates();
    void Deactivate(SceneObject& object);
    void DestroyObject(SceneObject& object);
    void DestroyComponent(Component& c, bool detach);
    void QueueStart(Component& c);
    void RunStartStage();
    void RunTickStage();
    void RunLateTickStage();
    void RunAsyncLoads();
    void FreePending();
    void MoveToPersistent(SceneObject& object);
    void LoadSceneInternal(int buildIndex, std::map<std::string, std::any> prepared = {});
    template <typename F>
    void Guard(Component& c, const char* step, F&& f);
    static void ReportCallbackError(Component& c, const char* step, const char* what);

    MainLoop _loop;
    Templates _templates;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
        ScenePreparer preparer;
    };
    std::unordered_map<int, SceneEntry> _sceneBuilders;
    std::vector<Component*> _live;
    std::vector<Weak<Component>> _startQueue;
    std::vector<SceneObject*> _pendingFree;
    std::vector<Component*> _pendingFreeComponents;
    // FreePending's working copies: swapped with the pending lists so both keep their room between frames.
    std::vector<SceneObject*> _freeing;
    std::vector<Component*> _freeingComponents;
    std::vector<Weak<Component>> _deferredComponents;
    std::vector<Weak<SceneObject>> _deferredObjects;
    std::vector<std::shared_ptr<AsyncOperation>> _asyncLoads;
    Event<Scene&> _sceneLoaded;
    int _buildDepth = 0;
    std::uint64_t _loadSerial = 0;  // counts scene loads, so a load can tell another one replaced it
    bool _hooksRan = false;
    Runtime* _previous = nullptr;
    // Declared last so extensions go first, while the loop they hooked into still exists.
    std::unordered_map<std::type_index, std::shared_ptr<void>> _extensions;
};

// Base of a per-runtime service T: `T::Of(runtime)`, `T::Current()` (the current runtime's, which must
// exist) and `T::CurrentOrNull()` (nullptr when there is no runtime).
template <typename T>
class RuntimeExtension {
  public:
    static T& Of(Runtime& runtime) { return runtime.Extension<T>(); }
    static T& Current() { return Of(Runtime::Current()); }
    static T* CurrentOrNull() { return Runtime::HasCurrent() ? &Of(Runtime::Current()) : nullptr; }

  protected:
    RuntimeExtension() = default;
};

// Runs one lifecycle callback; an error it raises is logged and does not escape into the frame.
template <typename F>
void Runtime::Guard(Component& c, const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportCallbackError(c, step, e.what());
    } catch (...) {
        ReportCallbackError(c, step, "unknown error");
    }
}

}  // namespace engine
