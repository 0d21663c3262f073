/*
 * Runs the scenes and the lifecycle of their components on top of the frame loop. Creation puts a
 * component in the live list and queues its start; the Start stage empties that queue, and the two
 * tick stages walk the live list. Destruction happens in two steps: callbacks run and handles die
 * at once, while memory waits for FreePending, so code further up the call stack can still touch
 * the object. A scene load destroys the old roots, builds the new scene, then runs the creation
 * steps held back during the build. Callbacks may re-enter nearly any of this, hence the lists
 * moved aside, walks by index and weak handles.
 */
#include "engine/scene/runtime.h"

#include <algorithm>
#include <map>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace engine {

namespace {
// The newest runtime is the current one and remembers the one before it, so nested runtimes must
// be destroyed in the reverse order of their making.
Runtime* g_current = nullptr;

std::vector<std::pair<std::string, std::function<void()>>>& StartupHooks() {
    // A local static, so hooks can be added from static initialisers in other source files,
    // whatever order those run in.
    static std::vector<std::pair<std::string, std::function<void()>>> hooks;
    return hooks;
}

constexpr float kAsyncProgressPerFrame = 0.45f;  // reaches the 0.9 "loaded" mark in two frames
}  // namespace

Runtime::Runtime()
    : _active(std::make_unique<Scene>(-1, "Untitled")),
      _persistent(std::make_unique<Scene>(-2, "Persistent")) {
    _previous = g_current;
    g_current = this;
    // The handlers capture this, so the runtime must stay at one address for as long as its loop
    // may raise a stage.
    _loop.Stage(FrameStage::Start).Subscribe([this] { RunStartStage(); });
    _loop.Stage(FrameStage::Tick).Subscribe([this] { RunTickStage(); });
    _loop.Stage(FrameStage::Routines).Subscribe([this] { RunAsyncLoads(); });
    _loop.Stage(FrameStage::LateTick).Subscribe([this] { RunLateTickStage(); });
    _loop.Stage(FrameStage::Destroy).Subscribe([this] { FreePending(); });
}

Runtime::~Runtime() {
    // Tear down with callbacks: the scene first, then the survivors, newest first, so long-lived objects
    // (created early) outlast the ones that may still talk to them.
    auto roots = _active->RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        SceneObject::Destroy(*it);
    }
    auto kept = _persistent->RootObjects();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        SceneObject::Destroy(*it);
    }
    _loop.Routines().StopEverything();
    // Must come before the scenes are reset, since the pending objects are found through their
    // scene's lists. The current runtime is put back last, so teardown callbacks still find this
    // one.
    FreePending();
    _active.reset();
    _persistent.reset();
    g_current = _previous;
}

Runtime& Runtime::Current() {
    // Needs a living runtime; where there may be none, check HasCurrent first.
    return *g_current;
}
bool Runtime::HasCurrent() {
    return g_current != nullptr;
}

void Runtime::AddStartupHook(std::string name, std::function<void()> hook) {
    auto& hooks = StartupHooks();
    for (auto& h : hooks) {
        if (h.first == name) {
            // A hook added again under the same name keeps its place in the running order.
            h.second = std::move(hook);
            return;
        }
    }
    hooks.emplace_back(std::move(name), std::move(hook));
}

void Runtime::RemoveStartupHook(const std::string& name) {
    auto& hooks = StartupHooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == name; }),
                hooks.end());
}

void Runtime::ReportCallbackError(Component& c, const char* step, const char* what) {
    // Which component and which step: an object usually carries several components of the same kind.
    const std::string object = c._object ? c._object->Name() : std::string("(no object)");
    Log::Exception(Format("{0} on '{1}' failed in {2}: {3}", TypeNameOf(c), object, step, what));
}

void Runtime::RegisterScene(int buildIndex, std::string name, SceneBuilder builder, ScenePreparer preparer) {
    _sceneBuilders[buildIndex] = {std::move(name), std::move(builder), std::move(preparer)};
}

SceneObject& Runtime::NewObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    // Taken before the move, because obj is empty once the parent or the scene owns the object. No
    // creation step runs in here.
    SceneObject& ref = *obj;
    if (parent) {
        obj->_parent = parent;
        parent->_children.push_back(std::move(obj));
    } else {
        obj->_scene = _active.get();
        _active->_roots.push_back(std::move(obj));
    }
    return ref;
}

void Runtime::EndBuild(SceneObject* root) {
    // Builds nest: ending an inner one takes the depth from 2 to 1 and returns below, and only the
    // outermost end, from 1 to 0, wakes anything.
    if (_buildDepth > 0) {
        --_buildDepth;
    }
    if (_buildDepth > 0) {
        return;
    }
    if (root && !root->IsDestroyed() && root->ActiveInHierarchy()) {
        RunCreate(*root);
    }
    RunDeferredCreates();
}

void Runtime::RunDeferredCreates() {
    // Taken out first: waking may start another build, which keeps its own list.
    auto objects = std::move(_deferredObjects);
    _deferredObjects.clear();
    auto components = std::move(_deferredComponents);
    _deferredComponents.clear();
    // An object here and its component in the second list may overlap; the flags checked in
    // RunComponentCreate keep the callbacks from running twice.
    for (auto& o : objects) {
        if (o && o->ActiveInHierarchy()) {
            RunCreate(*o);
        }
    }
    for (auto& c : components) {
        if (c) {
            RunComponentCreate(*c);
        }
    }
}

// Also serves a component that comes back after Deactivate: _created is still set but
// _enabledCalled is not, so it gets OnEnable without a second OnCreate. A disabled component still
// gets its OnCreate.
void Runtime::RunComponentCreate(Component& c) {
    if (c._destroyed || !c._object || !c._object->ActiveInHierarchy()) {
        return;
    }
    if (!c._created) {
        // Set before the callback, so a nested pass started from OnCreate does not create it
        // again. The place in the live list fixes its turn in the tick stages.
        c._created = true;
        _live.push_back(&c);
        Guard(c, "OnCreate", [&c] { c.OnCreate(); });
    }
    // Asked again because OnCreate may have destroyed or disabled the component, or deactivated
    // its object.
    if (c._destroyed || !c._enabled || c._enabledCalled || !c._object->ActiveInHierarchy()) {
        return;
    }
    c._enabledCalled = true;
    Guard(c, "OnEnable", [&c] { c.OnEnable(); });
    if (!c._started) {
        QueueStart(c);
    }
}

void Runtime::RunCreate(SceneObject& object) {
    if (object._destroyed || !object.ActiveInHierarchy()) {
        return;
    }
    // A callback may destroy the object being walked; the weak handle then turns false and the
    // walk stops.
    Weak<SceneObject> self(&object);
    // Components added by a callback get their creation step from Attach; walk by index so they are not
    // visited twice.
    for (std::size_t i = 0; i < object._components.size() && self; ++i) {
        RunComponentCreate(*object._components[i]);
    }
    if (!self) {
        return;
    }
    // Copied as weak handles because the callbacks may add, move or destroy children while the
    // walk goes on. An object's own components come before its children.
    std::vector<Weak<SceneObject>> children;
    for (auto& child : object._children) {
        children.emplace_back(child.get());
    }
    for (auto& child : children) {
        if (child && self && object.ActiveInHierarchy()) {
            RunCreate(*child);
        }
    }
}

void Runtime::Deactivate(SceneObject& object) {
    // Must be called while the object's own active flag is still set, or nothing happens. A child
    // switched off by itself is skipped with all below it.
    if (object._destroyed || !object._activeSelf) {
        return;
    }
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        // Done for disabled components too, as their routines also end with the object.
        _loop.Routines().StopAll(&c);
        if (c._enabledCalled && !c._destroyed) {
            c._enabledCalled = false;
            Guard(c, "OnDisable", [&c] { c.OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        Deactivate(*object._children[i]);
    }
}

void Runtime::QueueStart(Component& c) {
    if (c._startQueued || c._started) {
        return;
    }
    // Keeps a component that is switched off and on before its first start from being queued
    // twice.
    c._startQueued = true;
    _startQueue.emplace_back(&c);
}

void Runtime::RunStartStage() {
    // Taken out whole, so components queued by an OnStart wait for the next Start stage.
    auto queue = std::move(_startQueue);
    _startQueue.clear();
    for (auto& w : queue) {
        Component* c = w.Get();
        if (!c) {
            continue;
        }
        // Cleared before the checks, so a component skipped for being disabled can be queued again
        // by its next OnEnable.
        c->_startQueued = false;
        if (c->_started) {
            continue;
        }
        if (!c->IsActiveAndEnabled()) {
            // Starts when it is next enabled.
            continue;
        }
        // Set before the call, so an OnStart that fails is not tried again.
        c->_started = true;
        Guard(*c, "OnStart", [c] { c->OnStart(); });
    }
}

void Runtime::RunTickStage() {
    // The count is fixed at the start: with 3 live components and a Tick that creates 2 more, the
    // loop still ends after the third. Walking by index survives the list growing, and empty slots
    // belong to destroyed components.
    std::size_t n = _live.size();
    for (std::size_t i = 0; i < n && i < _live.size(); ++i) {
        Component* c = _live[i];
        if (c && c->_started && c->IsActiveAndEnabled()) {
            Guard(*c, "Tick", [c] { c->Tick(); });
        }
    }
}

void Runtime::RunLateTickStage() {
    std::size_t n = _live.size();
    for (std::size_t i = 0; i < n && i < _live.size(); ++i) {
        Component* c = _live[i];
        // Components created during this frame's Tick are in the list by now, but are passed over
        // until a Start stage has started them.
        if (c && c->_started && c->IsActiveAndEnabled()) {
            Guard(*c, "LateTick", [c] { c->LateTick(); });
        }
    }
}

void Runtime::DestroyComponent(Component& c, bool detach) {
    if (c._destroyed) {
        return;
    }
    _loop.Routines().StopAll(&c);
    if (c._enabledCalled) {
        c._enabledCalled = false;
        Guard(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    // Set between the two callbacks: OnDisable still sees a living component, OnDestroy one
    // already marked destroyed.
    c._destroyed = true;
    if (c._created) {
        Guard(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    // A second time, because OnDisable or OnDestroy may have started new routines.
    _loop.Routines().StopAll(&c);
    c.MarkDead();
    // The slot is emptied, not erased, since a tick stage may be walking the list and erasing
    // would shift the components after it. FreePending closes the gaps.
    auto it = std::find(_live.begin(), _live.end(), &c);
    if (it != _live.end()) {
        *it = nullptr;
    }
    // Detached means destroyed on its own; otherwise the component is freed along with its object.
    if (detach) {
        _pendingFreeComponents.push_back(&c);
    }
}

void Runtime::DestroyObject(SceneObject& object) {
    if (object._destroyed) {
        return;
    }
    // Only the top of a destroyed branch is queued. When A is destroyed with its child B, B finds
    // its parent already marked and is not queued, as freeing A frees B too.
    bool top = object._parent == nullptr || !object._parent->_destroyed;
    object._destroyed = true;
    // Last added goes first, and an object's own components go before its children.
    for (std::size_t i = object._components.size(); i-- > 0;) {
        DestroyComponent(*object._components[i], false);
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        DestroyObject(*object._children[i]);
    }
    object.MarkDead();
    if (top) {
        _pendingFree.push_back(&object);
    }
}

void Runtime::FreePending() {
    // Components destroyed on their own.
    std::vector<Component*>& comps = _freeingComponents;
    comps.clear();
    comps.swap(_pendingFreeComponents);
    for (Component* c : comps) {
        SceneObject* o = c->_object;
        if (o == nullptr || o->_destroyed) {
            continue;  // freed with its object below (or already)
        }
        auto& list = o->_components;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                   list.end());
    }
    comps.clear();
    std::vector<SceneObject*>& objects = _freeing;
    objects.clear();
    objects.swap(_pendingFree);
    for (SceneObject* o : objects) {
        // A child is owned by its parent's list, a root by its scene's. Erasing the entry there is
        // what frees the object and everything under it.
        auto& list = o->_parent ? o->_parent->_children : o->_scene->_roots;
        auto it = std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; });
        if (it != list.end()) {
            list.erase(it);
        }
    }
    objects.clear();
    _live.erase(std::remove(_live.begin(), _live.end(), nullptr), _live.end());
}

void Runtime::MoveToPersistent(SceneObject& object) {
    // Only roots can move; a child stays with its parent.
    if (object._scene == _persistent.get() || object._parent) {
        return;
    }
    auto& from = object._scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == from.end()) {
        return;
    }
    // Ownership is lifted out before the erase, which would otherwise delete the object. No
    // callbacks run, and later loads leave it alone because they destroy only the active scene's
    // roots.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    object._scene = _persistent.get();
    _persistent->_roots.push_back(std::move(self));
}

void Runtime::Boot(int firstScene) {
    // Takes an index that was never registered, unlike LoadScene: index 3 would then give an empty
    // scene named "Scene 3".
    LoadSceneInternal(firstScene);
}

bool Runtime::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error(Format("Scene with build index {0} is not in the build", buildIndex));
        return false;
    }
    LoadSceneInternal(buildIndex);
    // True means the load ran; a builder that threw is logged and still ends up here.
    return true;
}

void Runtime::LoadSceneInternal(int buildIndex, std::map<std::string, std::any> prepared) {
    // Tells this load from one nested in it: if load 5's builder loads another scene, the serial
    // becomes 6, and load 5 later sees the difference and stops.
    const std::uint64_t serial = ++_loadSerial;
    // The old scene's objects run their destruction steps now; their memory goes at the end of the frame.
    auto roots = _active->RootObjects();
    for (SceneObject* r : roots) {
        SceneObject::Destroy(r);
    }
    // Keep the old scene object alive until its objects are freed.
    std::unique_ptr<Scene> old = std::move(_active);
    std::string name = "Scene " + std::to_string(buildIndex);
    auto found = _sceneBuilders.find(buildIndex);
    if (found != _sceneBuilders.end()) {
        name = found->second.name;
    }
    _active = std::make_unique<Scene>(buildIndex, name);
    // Objects still pending free in the old scene are moved so FreePending finds their list.
    for (auto& r : old->_roots) {
        r->_scene = _active.get();
        _active->_roots.push_back(std::move(r));
    }
    old.reset();

    Scene& scene = *_active;
    scene._prepared = std::move(prepared);
    // Raises the build depth, so creation steps wait until the builder and the startup hooks are
    // through.
    BeginBuild();
    if (found != _sceneBuilders.end() && found->second.builder) {
        // A failing builder leaves what it made so far; the runtime must not stay in a build.
        try {
            found->second.builder(scene);
        } catch (const std::exception& e) {
            Log::Exception(e.what());
        } catch (...) {
            Log::Exception(Format("Scene '{0}': unknown error in its builder", name));
        }
    }
    // Lowered by hand, not through EndBuild, which would run the deferred creation steps before
    // the hooks.
    --_buildDepth;
    if (!_hooksRan) {
        _hooksRan = true;
        // A copy, because a hook may add or remove hooks. They run once per runtime, in its first
        // load, before the creation steps of what was built.
        auto hooks = StartupHooks();
        for (auto& h : hooks) {
            try {
                h.second();
            } catch (const std::exception& e) {
                Log::Exception(e.what());
            }
        }
    }
    // Another load during this one (from a builder, a hook or a creation step) replaced `scene`, which is
    // gone by now; that load raised its own notice.
    auto replaced = [this, serial] { return _loadSerial != serial; };
    if (replaced()) {
        if (_buildDepth == 0) {
            RunDeferredCreates();  // what a load made inside this one's build has waited for this build's end
        }
        return;
    }
    if (_buildDepth == 0) {
        // If a creation step loads another scene, the roots left in this list are already marked
        // destroyed and RunCreate skips them; their memory is still there.
        for (SceneObject* r : scene.RootObjects()) {
            RunCreate(*r);
        }
        RunDeferredCreates();
        if (replaced()) {
            return;
        }
    }
    // Kept through the creation steps, which may look the prepared things up in their caches.
    scene._prepared.clear();
    _sceneLoaded.Raise(scene);
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    if (!HasScene(buildIndex)) {
        Log::Error(Format("Scene with build index {0} is not in the build", buildIndex));
        // Finished from the start, so a caller polling isDone does not wait for a load that will
        // not come.
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    if (const ScenePreparer& prepare = _sceneBuilders.at(buildIndex).preparer) {
        try {
            prepare(op->preparation);
        } catch (const std::exception& e) {
            // The load still goes ahead, with whatever steps were queued before the failure.
            Log::Exception(Format("Scene {0}: its preparer failed: {1}", buildIndex, e.what()));
        }
    }
    _asyncLoads.push_back(op);
    return op;
}

void Runtime::RunAsyncLoads() {
    if (_asyncLoads.empty()) {
        return;
    }
    // Loads run one at a time in the order asked for. This copy keeps the operation alive after it
    // leaves the list.
    auto op = _asyncLoads.front();
    // One preparation step a frame; the build gets a frame of its own after the last.
    if (op->preparation.RunNext()) {
        const std::size_t all = op->preparation.StepsRun() + op->preparation.StepsLeft();
        const float prepared =
            0.9f * static_cast<float>(op->preparation.StepsRun()) / static_cast<float>(all);
        // With two steps, progress goes 0.45, then 0.9. If the second step queues four more, the
        // share falls to 2 of 6, or 0.3, and the max holds the bar at 0.45.
        op->progress = std::min(0.9f, std::max(op->progress, prepared));  // a step may queue more
        return;
    }
    if (op->progress < 0.9f) {
        op->progress = std::min(0.9f, op->progress + kAsyncProgressPerFrame);
        return;
    }
    // A load held here stays at 0.9 and keeps the ones behind it waiting.
    if (!op->allowSceneActivation) {
        return;
    }
    // Removed before the load, whose builder or callbacks may queue further loads in the same
    // list.
    _asyncLoads.erase(_asyncLoads.begin());
    LoadSceneInternal(op->buildIndex, op->preparation.TakeKept());
    // Set after the load, so Completed handlers run with the new scene already in place.
    op->progress = 1;
    op->isDone = true;
    op->Completed.Raise();
}

std::vector<SceneObject*> Runtime::Roots() const {
    auto out = _active->RootObjects();
    for (auto* r : _persistent->RootObjects()) {
        out.push_back(r);
    }
    return out;
}

std::vector<SceneObject*> Runtime::AllObjects() const {
    std::vector<SceneObject*> out;
    std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
        // Depth first, each parent ahead of its children, with the active scene's roots before the
        // persistent ones.
        out.push_back(o);
        for (auto* c : o->Children()) {
            walk(c);
        }
    };
    for (auto* r : Roots()) {
        walk(r);
    }
    return out;
}

std::size_t Runtime::LiveComponentCount() const {
    // Counts components whose creation step ran and that are not destroyed, disabled ones
    // included. Emptied slots remain until FreePending, so the list's size would be too high.
    return static_cast<std::size_t>(
        std::count_if(_live.begin(), _live.end(), [](Component* c) { return c != nullptr; }));
}

}  // namespace engine
