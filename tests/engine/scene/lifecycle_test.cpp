/*
 * Follows objects and components from creation to freeing, and scenes from loading to replacement.
 * Probe components write each callback into the shared list g_calls, and tests based on
 * SceneTestCalls start with it empty and compare exact sequences. Callbacks run at once when an
 * object is activated or destroyed, wait while a template or scene is being built, and otherwise
 * follow the frame, which the tests advance by hand with StepFrame. Destruction has two stages:
 * handles empty and lookups stop at once, while memory lasts until the end of the frame. Further
 * tests cover component lookup, transform placement, staged scene preparation and errors thrown by
 * callbacks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

using SceneTest = testsupport::EngineTest;

// A global, because the probes are made through AddComponent and carry nothing but a tag. Tests
// that compare it need the clearing done by SceneTestCalls.
std::vector<std::string> g_calls;

struct Probe : Component {
    explicit Probe(std::string tag) : _tag(std::move(tag)) {}
    void OnCreate() override { g_calls.push_back(_tag + ".create"); }
    void OnEnable() override { g_calls.push_back(_tag + ".enable"); }
    void OnStart() override { g_calls.push_back(_tag + ".start"); }
    void Tick() override { g_calls.push_back(_tag + ".tick"); }
    void LateTick() override { g_calls.push_back(_tag + ".late"); }
    void OnDisable() override { g_calls.push_back(_tag + ".disable"); }
    void OnDestroy() override { g_calls.push_back(_tag + ".destroy"); }
    std::string _tag;
};

// Sees its sibling during its creation step, which only works if the hierarchy is complete by then.
struct SiblingFinder : Component {
    void OnCreate() override {
        auto* p = Object().Parent() ? Object().Parent()->Find("b") : nullptr;
        // Requires both the sibling and its Probe, so a child that exists but has not been filled
        // yet still counts as blind.
        found = p && p->GetComponent<Probe>() != nullptr;
        g_calls.push_back(found ? "finder.sees-b" : "finder.blind");
    }
    bool found = false;
};

class SceneTestCalls : public SceneTest {
  protected:
    SceneTestCalls() { g_calls.clear(); }
};

TEST_F(SceneTestCalls, TemplateBuildsWholeHierarchyBeforeCreationSteps) {
    Rt().GetTemplates().Register("pair", [](SceneObject& root) {
        root.AddComponent<Probe>("root");
        // The finder is added before "b" exists. If its creation step ran inside AddComponent, it
        // would report blind.
        root.CreateChild("a").AddComponent<SiblingFinder>();
        auto& b = root.CreateChild("b");
        b.AddComponent<Probe>("b");
        g_calls.push_back("built");
    });
    SceneObject* obj = Rt().GetTemplates().Instantiate("pair");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Name(), "pair");
    // Steps run parent first, then children in order. The finder logs no enable entry because it
    // overrides only the creation step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"built", "root.create", "root.enable", "finder.sees-b",
                                                 "b.create", "b.enable"}));
    g_calls.clear();
    StepFrame();
    // Phases run across all objects: every start, then every tick, then every late tick, and not
    // one object at a time.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.start", "b.start", "root.tick", "b.tick", "root.late",
                                                 "b.late"}));
    g_calls.clear();
    SceneObject::Destroy(obj);
    // Destruction steps run inside the Destroy call, parent before child, with disable ahead of
    // destroy for each component.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.disable", "root.destroy", "b.disable", "b.destroy"}));
    EXPECT_EQ(Rt().GetTemplates().Instantiate("missing"), nullptr);
}

TEST_F(SceneTestCalls, InactiveObjectDefersCreationUntilFirstActive) {
    auto& parent = SceneObject::Create("parent");
    parent.SetActive(false);
    auto& child = parent.CreateChild("child");
    // The child is active in itself; the inactive parent alone holds back its creation step.
    auto& probe = child.AddComponent<Probe>("c");
    EXPECT_TRUE(g_calls.empty());
    StepFrame();
    EXPECT_TRUE(g_calls.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable"}));
    g_calls.clear();
    StepFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.start", "c.tick", "c.late"}));
    g_calls.clear();
    probe.SetEnabled(false);
    StepFrame();
    probe.SetEnabled(true);
    parent.SetActive(false);
    parent.SetActive(false);
    // The frame spent disabled adds no tick, enabling again repeats neither create nor start, and
    // the second SetActive(false) changes nothing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disable", "c.enable", "c.disable"}));
    g_calls.clear();
    // Destroying something whose creation step never ran runs no destruction step.
    auto& ghostHolder = SceneObject::Create("ghost");
    ghostHolder.SetActive(false);
    ghostHolder.AddComponent<Probe>("ghost");
    SceneObject::Destroy(&ghostHolder);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SceneTest, WeakHandlesEmptyAtDestroyAndMemoryGoesAtEndOfFrame) {
    auto& obj = SceneObject::Create("obj");
    auto& c = obj.AddComponent<Probe>("x");
    Weak<SceneObject> wo(&obj);
    Weak<Probe> wc(&c);
    Weak<Component> wbase = wc;
    EXPECT_TRUE(wo && wc && wbase);
    SceneObject::Destroy(&obj);
    // Handles empty at the Destroy call and not when the memory goes, so holders cannot reach a
    // destroyed object through them during the rest of the frame.
    EXPECT_FALSE(wo);
    EXPECT_FALSE(wc);
    EXPECT_FALSE(wbase);
    // Still allocated during the frame: the running call may keep using it.
    EXPECT_EQ(obj.Name(), "obj");
    // The root list leaves out the destroyed object at once, though it is still allocated.
    EXPECT_EQ(Rt().ActiveScene().RootObjects().size(), 0u);
    StepFrame();
    EXPECT_EQ(Rt().LiveComponentCount(), 0u);
}

TEST_F(SceneTest, AStaleHandleStaysEmptyWhenItsObjectsPlaceIsTakenByANewOne) {
    std::vector<Weak<SceneObject>> stale;
    // Several rounds give the storage a chance to be reused more than once, each leaving one more
    // stale handle to test against the final object.
    for (int round = 0; round < 3; ++round) {
        auto& obj = SceneObject::Create("old");
        stale.emplace_back(&obj);
        Weak<SceneObject> again(&obj);  // a handle taken between destruction and freeing is empty too
        SceneObject::Destroy(&obj);
        EXPECT_FALSE(Weak<SceneObject>(&obj));
        // HasTarget tells a handle whose object has died from one that never had an object. It
        // stays true here because this handle was taken while the object lived.
        EXPECT_TRUE(again.HasTarget());
        StepFrame();  // freed: its slot (and often its address) serve the next object
    }
    auto& fresh = SceneObject::Create("new");
    Weak<SceneObject> live(&fresh);
    for (const auto& h : stale) {
        EXPECT_FALSE(h);
        EXPECT_EQ(h.Get(), nullptr);
        EXPECT_TRUE(h.HasTarget());
    }
    // The new object may occupy a place that stale handles once referred to, and its own handle
    // must still resolve.
    EXPECT_EQ(live.Get(), &fresh);
    // Converting a stale handle gives an empty one, with no target.
    Weak<Lifetime> converted = stale.front();
    EXPECT_FALSE(converted.HasTarget());
    EXPECT_FALSE(Weak<SceneObject>().HasTarget());
}

// Not derived from Component, so a search by this type has to look at what the component really
// is.
struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
struct Greeter : Component, IGreeter {
    std::string Greet() const override { return "hi"; }
};

TEST_F(SceneTest, GetComponentByClassAndInterfaceOnObjectAndChildren) {
    auto& root = SceneObject::Create("root");
    auto& mid = root.CreateChild("mid");
    auto& leaf = mid.CreateChild("leaf");
    leaf.AddComponent<Greeter>();
    // A plain GetComponent looks at the object itself and does not descend to "leaf".
    EXPECT_EQ(root.GetComponent<IGreeter>(), nullptr);
    ASSERT_NE(root.GetComponentInChildren<IGreeter>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<IGreeter>()->Greet(), "hi");
    EXPECT_NE(leaf.GetComponent<Greeter>(), nullptr);
    mid.SetActive(false);
    // Deactivating "mid" also hides "leaf" below it, even though leaf's own flag was not changed.
    // Passing true brings inactive objects back into the search.
    EXPECT_EQ(root.GetComponentInChildren<IGreeter>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<IGreeter>(true), nullptr);
    EXPECT_EQ(root.Find("mid/leaf"), &leaf);
    // The upward search starts at the object itself, so it finds leaf's own component, and it does
    // so although "mid" is still inactive.
    EXPECT_EQ(leaf.GetComponentInParent<Greeter>(), leaf.GetComponent<Greeter>());
}

TEST_F(SceneTest, TransformParentingKeepsWorldOrLocalPlacement) {
    auto& a = SceneObject::Create("a");
    a.GetTransform().SetLocalPosition({10, 0, 0});
    a.GetTransform().SetLocalRotation(90);
    a.GetTransform().SetLocalScale({2, 2, 1});
    auto& b = SceneObject::Create("b");
    b.GetTransform().SetPosition({10, 4, 0});

    // With true the world placement is kept and the local values are worked out again from the new
    // parent.
    b.SetParent(&a, true);
    Vector3 w = b.GetTransform().Position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 4, 1e-4);
    Vector3 l = b.GetTransform().LocalPosition();
    EXPECT_NEAR(l.x, 2, 1e-4);  // (0,4) in the parent's frame: rotated -90 and halved
    EXPECT_NEAR(l.y, 0, 1e-4);
    // World scale stays 1 under a parent scaled by 2, so the local scale must have become 0.5.
    EXPECT_NEAR(b.GetTransform().LossyScale().x, 1, 1e-4);

    auto& c = SceneObject::Create("c");
    c.GetTransform().SetLocalPosition({1, 0, 0});
    // With false the local values stay and the world placement moves: (1,0) doubled is (2,0),
    // turned by 90 degrees is (0,2), and shifted by the parent gives (10,2).
    c.SetParent(&a, false);
    Vector3 cw = c.GetTransform().Position();
    EXPECT_NEAR(cw.x, 10, 1e-4);
    EXPECT_NEAR(cw.y, 2, 1e-4);
    EXPECT_NEAR(c.GetTransform().Rotation(), 90, 1e-4);
    EXPECT_EQ(a.Children().size(), 2u);
    c.SetParent(nullptr);
    EXPECT_EQ(a.Children().size(), 1u);
    // Detaching without a second argument keeps the world placement. Keeping the local position
    // (1,0) would have given y = 0.
    EXPECT_NEAR(c.GetTransform().Position().y, 2, 1e-4);
}

TEST_F(SceneTestCalls, SceneLoadKeepsSurvivorsAndRunsStartupHookOnce) {
    int hookRuns = 0;
    std::vector<std::string> seenAtHook;
    // The hook is registered on the class and captures locals by reference, so it must be removed
    // before this test ends.
    Runtime::AddStartupHook("test", [&] {
        ++hookRuns;
        for (auto* r : Rt().ActiveScene().RootObjects()) {
            seenAtHook.push_back(r->Name());
        }
        seenAtHook.push_back(g_calls.empty() ? "no-create-yet" : "created-already");
    });
    Rt().RegisterScene(0, "Preloader", [](Scene&) { SceneObject::Create("pre").AddComponent<Probe>("pre"); });
    Rt().RegisterScene(1, "Game", [](Scene&) { SceneObject::Create("game").AddComponent<Probe>("game"); });
    Rt().Boot(0);
    Runtime::RemoveStartupHook("test");
    EXPECT_EQ(hookRuns, 1);
    // The hook runs between the two halves of a load: the builder has already made "pre", but no
    // creation step has run yet.
    EXPECT_EQ(seenAtHook, (std::vector<std::string>{"pre", "no-create-yet"}));
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 0);

    auto& keeper = SceneObject::Create("keeper");
    keeper.AddComponent<Probe>("keeper");
    keeper.SetSurviveSceneChange(true);
    g_calls.clear();
    Rt().LoadScene(1);
    // The old scene is torn down before the new one wakes, and keeper adds no entry because
    // surviving neither disables nor recreates its components.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"pre.disable", "pre.destroy", "game.create", "game.enable"}));
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 1);
    EXPECT_TRUE(keeper.SurvivesSceneChange());
    EXPECT_FALSE(keeper.IsDestroyed());

    auto op = Rt().LoadSceneAsync(0);
    op->allowSceneActivation = false;
    StepFrames(3);
    // Without permission to activate, the load waits at 0.9 however many frames pass, and the old
    // scene stays active.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 1);
    op->allowSceneActivation = true;
    StepFrame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 0);
    // No scene is registered under index 7, so the load is refused.
    EXPECT_FALSE(Rt().LoadScene(7));
}

// Records, in its creation step, whether a value the preparation kept but the builder did not take is still
// alive (a cache holding it weakly must still find it then).
struct KeptWatcher : Component {
    // The test fills in kept after AddComponent returns, which works only because creation steps
    // wait for the builder to finish.
    void OnCreate() override { aliveAtCreate = !kept.expired(); }
    std::weak_ptr<int> kept;
    bool aliveAtCreate = false;
};

TEST_F(SceneTestCalls, AScenesPreparationRunsAStepAFrameAndHandsItsResultsToTheBuild) {
    std::vector<std::string> order;
    std::weak_ptr<int> untaken;
    std::optional<std::string> taken, wrongType;
    Rt().RegisterScene(0, "Empty", [](Scene&) {});
    Rt().RegisterScene(
        1, "Prepared",
        [&](Scene& scene) {
            order.push_back("build");
            taken = scene.TakePrepared<std::string>("music");
            // The atlas was kept as a shared_ptr<int>, so asking for a string yields nothing and
            // leaves the value where it is.
            wrongType = scene.TakePrepared<std::string>("atlas");    // kept as another type: not handed over
            EXPECT_FALSE(scene.TakePrepared<std::string>("music"));  // handed over once
            auto& watcher = SceneObject::Create("watcher").AddComponent<KeptWatcher>();
            watcher.kept = untaken;
        },
        [&](ScenePreparation& p) {
            p.Step([&](ScenePreparation& q) {
                order.push_back("read");
                // A step queued from within a step goes to the back of the queue, so "decode" runs
                // after "throws" and "atlas".
                q.Step([&](ScenePreparation& r) {  // a step may queue more
                    order.push_back("decode");
                    r.Keep("music", std::string("samples"));
                });
            });
            p.Step([&](ScenePreparation&) {
                order.push_back("throws");
                // A step that throws is logged and skipped, and those behind it still run.
                throw std::runtime_error("disk gone");
            });
            p.Step([&](ScenePreparation& q) {
                // The local pointer dies with this lambda, so from then on the preparation's copy
                // is what keeps the value alive. The weak untaken shows when that copy is dropped.
                auto atlas = std::make_shared<int>(7);
                untaken = atlas;
                q.Keep("atlas", atlas);
                order.push_back("atlas");
            });
        });
    Rt().Boot(0);

    auto op = Rt().LoadSceneAsync(1);
    float last = op->progress;
    std::vector<std::size_t> perFrame;
    // The limit of 10 turns a load that never finishes into a failed check instead of an endless
    // loop.
    for (int frame = 0; frame < 10 && !op->isDone; ++frame) {
        std::size_t before = order.size();
        StepFrame();
        perFrame.push_back(order.size() - before);
        // Progress must not fall back even when a running step queues more work.
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(order, (std::vector<std::string>{"read", "throws", "atlas", "decode", "build"}));
    // Four preparation steps and one build make five frames with one entry each.
    EXPECT_EQ(perFrame, (std::vector<std::size_t>{1, 1, 1, 1, 1}));  // the build in a frame of its own
    EXPECT_EQ(Logs().Lines(LogLevel::Exception),
              (std::vector<std::string>{"Scene preparation step 2 failed: disk gone"}));
    EXPECT_EQ(taken, std::optional<std::string>("samples"));
    EXPECT_FALSE(wrongType);
    auto* watcher = Rt().FindFirst<KeptWatcher>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->aliveAtCreate);
    EXPECT_TRUE(untaken.expired());  // let go once the build is over

    // A load at once prepares nothing: the builder finds nothing kept and makes its own.
    order.clear();
    Rt().LoadScene(1);
    EXPECT_EQ(order, (std::vector<std::string>{"build"}));
    // The builder assigned taken again and got nothing, which replaced the "samples" left from the
    // first load.
    EXPECT_FALSE(taken);
}

struct Thrower : Component {
    void OnCreate() override { throw std::runtime_error("creation failed"); }
};

TEST_F(SceneTest, ACallbackErrorIsLoggedAndDoesNotStopTheFrame) {
    auto& obj = SceneObject::Create("bad");
    // No build is open, so the creation step runs and throws inside this call. The error is caught
    // and logged there, and the next AddComponent is still reached.
    obj.AddComponent<Thrower>();
    auto& p = obj.AddComponent<Probe>("after");
    (void)p;
    // The line names the component's type, its object and the step that failed.
    EXPECT_EQ(Logs().Lines(LogLevel::Exception),
              (std::vector<std::string>{"engine.(anonymous namespace).Thrower on 'bad' failed in OnCreate: "
                                        "creation failed"}));
    StepFrame();
    EXPECT_FALSE(obj.IsDestroyed());
}

struct TickThrower : Component {
    // An int is not a std::exception and carries no message, hence the "unknown error" text
    // expected below.
    void Tick() override { throw 7; }
};

TEST_F(SceneTest, AnUnknownErrorInATickNamesTheStepEveryFrame) {
    SceneObject::Create("ticker").AddComponent<TickThrower>();
    StepFrames(2);
    auto lines = Logs().Lines(LogLevel::Exception);
    // Two frames give two lines, so a component that throws is neither switched off nor silenced
    // after its first failure.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "engine.(anonymous namespace).TickThrower on 'ticker' failed in Tick: unknown error");
}

}  // namespace
}  // namespace engine
