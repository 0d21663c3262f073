/*
 * Checks what happens when the object tree changes at awkward moments: while an object switches
 * off, while a destroyed sibling is still listed, and while a template or scene is being built.
 * Small components act as probes, either running a callback or appending to the shared list
 * g_steps, whose order the tests compare. The build tests rest on one rule: components added
 * during a build get their creation and enable steps after the builder returns, in the order they
 * were added, and their start step in the next frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

using HierarchyTest = testsupport::EngineTest;

// Turns objects into names so that one comparison checks both membership and order. It reads
// through each pointer, so the objects must still be allocated.
std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> out;
    for (auto* o : objects) {
        out.push_back(o->Name());
    }
    return out;
}

// Runs a probe from its switch-off step, where the object is between two places.
struct DisableWatcher : Component {
    std::function<void(DisableWatcher&)> onDisable;
    void OnDisable() override {
        // Calling an empty std::function throws, and a watcher has no callback until the test
        // assigns one.
        if (onDisable) {
            onDisable(*this);
        }
    }
};

TEST_F(HierarchyTest, MovingUnderAnInactiveParentSwitchesOffWithAConsistentPlace) {
    auto& hidden = SceneObject::Create("hidden");
    hidden.SetActive(false);
    auto& other = SceneObject::Create("other");
    auto& mover = SceneObject::Create("mover");
    auto& watcher = mover.AddComponent<DisableWatcher>();
    // No object here can have index 99, so the checks below fail if the switch-off step never ran.
    std::size_t index = 99;
    Scene* scene = nullptr;
    watcher.onDisable = [&](DisableWatcher& w) {
        index = w.Object().SiblingIndex();
        scene = w.Object().GetScene();
    };
    mover.SetParent(&hidden);
    // The inactive "hidden" counts as a sibling: hidden is 0, other is 1 and mover is 2.
    EXPECT_EQ(index, 2u);  // still the third top-level object while it switches off
    EXPECT_EQ(scene, &Rt().ActiveScene());
    EXPECT_EQ(mover.Parent(), &hidden);
    EXPECT_FALSE(mover.ActiveInHierarchy());
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"hidden", "other"}));

    // A switch-off step that moves the object elsewhere wins; the original move is dropped.
    auto& second = SceneObject::Create("second");
    auto& w2 = second.AddComponent<DisableWatcher>();
    // This move runs inside the outer SetParent call below, which must notice on return that the
    // parent has already changed.
    w2.onDisable = [&](DisableWatcher& w) { w.Object().SetParent(&other); };
    second.SetParent(&hidden);
    EXPECT_EQ(second.Parent(), &other);
    EXPECT_TRUE(second.ActiveInHierarchy());
    EXPECT_EQ(Names(hidden.Children()), (std::vector<std::string>{"mover"}));
    StepFrame();
}

TEST_F(HierarchyTest, SiblingIndexCountsOnlyLiveSiblings) {
    for (const char* name : {"a", "b", "c", "d"}) {
        SceneObject::Create(name);
    }
    // This is a snapshot of a, b, c, d. Later lines index into it, so roots[1] stays "b" however
    // the live order changes.
    auto roots = Rt().ActiveScene().RootObjects();
    SceneObject::Destroy(roots[0]);  // still in the list until the end of the frame
    SceneObject* d = roots[3];
    EXPECT_EQ(d->SiblingIndex(), 2u);
    // Index 1 counts live siblings, giving b, d, c. Had the destroyed "a" been counted, d would
    // have landed ahead of b.
    d->SetSiblingIndex(1);
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"b", "d", "c"}));
    EXPECT_EQ(d->SiblingIndex(), 1u);
    d->SetSiblingIndex(0);
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"d", "b", "c"}));
    roots[1]->SetAsLastSibling();
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"d", "c", "b"}));
    StepFrame();
    // Freeing "a" at the end of the frame must not disturb the order of the others.
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"d", "c", "b"}));
}

// Shared by the tests in this process, so it must be emptied before each one that compares it.
std::vector<std::string> g_steps;

struct Step : Component {
    explicit Step(std::string tag) : _tag(std::move(tag)) {}
    void OnCreate() override { g_steps.push_back(_tag + ".create"); }
    void OnEnable() override { g_steps.push_back(_tag + ".enable"); }
    void OnStart() override { g_steps.push_back(_tag + ".start"); }
    std::string _tag;
};

class BuildTest : public HierarchyTest {
  protected:
    BuildTest() { g_steps.clear(); }
};

TEST_F(BuildTest, CreationStepsWaitForTheEndOfTheBuild) {
    auto& outside = SceneObject::Create("outside");
    // The builder touches three kinds of target: the new root, an object that existed before, and
    // a separate new object. Their steps must all wait.
    Rt().GetTemplates().Register("t", [&outside](SceneObject& root) {
        auto& c = root.AddComponent<Step>("root");
        c.SetEnabled(false);
        c.SetEnabled(true);  // a builder switching a component back on must not create it early
        outside.AddComponent<Step>("outside");
        SceneObject::Create("extra").AddComponent<Step>("extra");
        g_steps.push_back("built");
    });
    Rt().GetTemplates().Instantiate("t");
    // Each component finishes create and enable before the next one begins. Switching the root
    // component off and on leaves no extra entry.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"built", "root.create", "root.enable", "outside.create",
                                                 "outside.enable", "extra.create", "extra.enable"}));
    g_steps.clear();
    StepFrame();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"root.start", "outside.start", "extra.start"}));
}

TEST_F(BuildTest, SceneBuilderAddingToASurvivorCreatesIt) {
    auto& keeper = SceneObject::Create("keeper");
    // Needed before the boot, since loading a scene destroys objects without this flag and the
    // builder holds a reference to keeper.
    keeper.SetSurviveSceneChange(true);
    Rt().RegisterScene(0, "Zero", [&keeper](Scene&) {
        SceneObject::Create("own").AddComponent<Step>("own");
        keeper.AddComponent<Step>("keeper");
    });
    Rt().Boot(0);
    EXPECT_EQ(g_steps,
              (std::vector<std::string>{"own.create", "own.enable", "keeper.create", "keeper.enable"}));
}

TEST_F(BuildTest, AFailingSceneBuilderIsLoggedAndTheRuntimeGoesOn) {
    Rt().RegisterScene(0, "Broken", [](Scene&) {
        SceneObject::Create("made").AddComponent<Step>("made");
        throw std::runtime_error("scene builder failed");
    });
    Rt().RegisterScene(1, "Fine", [](Scene&) {});
    // The load reports success although its builder threw; the failure shows in the log instead.
    EXPECT_TRUE(Rt().LoadScene(0));
    EXPECT_TRUE(Logs().Contains("scene builder failed"));
    // If the building state outlived the exception, later components would keep waiting for a
    // build to end. The "later" object below checks this by being created at once.
    EXPECT_FALSE(Rt().Building());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"made.create", "made.enable"}));
    g_steps.clear();
    SceneObject::Create("later").AddComponent<Step>("later");
    EXPECT_EQ(g_steps, (std::vector<std::string>{"later.create", "later.enable"}));
    EXPECT_TRUE(Rt().LoadScene(1));
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 1);
}

// Loads another scene from its creation step, as a boot scene that only hands over might.
struct HandOver : Component {
    // Starts a second load while the first is still running creation steps.
    void OnCreate() override { Runtime::Current().LoadScene(1); }
};

TEST_F(BuildTest, ASceneLoadedFromACreationStepReplacesTheLoadInProgress) {
    std::vector<std::string> loaded;
    Rt().SceneLoaded().Subscribe([&loaded](Scene& s) { loaded.push_back(s.Name()); });
    Rt().RegisterScene(0, "Boot", [](Scene&) {
        SceneObject::Create("boot").AddComponent<HandOver>();
        SceneObject::Create("late").AddComponent<Step>("late");
    });
    Rt().RegisterScene(1, "Menu", [](Scene&) { SceneObject::Create("menu").AddComponent<Step>("menu"); });
    Rt().Boot(0);
    // "Boot" is never announced, and "late" never gets its creation step, because the nested load
    // discards the rest of the outer one.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(Rt().ActiveScene().Name(), "Menu");
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu.create", "menu.enable"}));
    StepFrame();
    EXPECT_EQ(Names(Rt().ActiveScene().RootObjects()), (std::vector<std::string>{"menu"}));

    // A builder that loads another scene instead: that scene's objects still wake.
    g_steps.clear();
    loaded.clear();
    // Here the nested load starts earlier, inside the builder itself, so "menu" is made while an
    // outer build is still open and must not be left waiting.
    Rt().RegisterScene(2, "Redirect", [](Scene&) { Runtime::Current().LoadScene(1); });
    EXPECT_TRUE(Rt().LoadScene(2));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu.create", "menu.enable"}));
}

}  // namespace
}  // namespace engine
