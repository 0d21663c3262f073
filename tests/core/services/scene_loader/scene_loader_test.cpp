/*
 * Checks scene changes behind a fading cover: when the cover turns opaque, when unused assets are
 * released, when the new scene is active and when the cover goes. Settings records name the fade
 * template and its durations, and Record() gathers loader events and asset releases into one
 * ordered list. A forced load, or one with no usable template, finishes inside the LoadScene call,
 * while a faded load advances as frames are stepped. Two tests await the load from a component to
 * show what becomes of the waiting routine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/scene_loader/scene_fade_template.h"
#include "core/services/services_fixture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/opacity_group.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Services::SceneFadeTemplate;
using Vant::Games::Core::Services::SceneLoaderService;

class SceneLoaderTest : public ServicesTest {
  protected:
    // Scene 1 has to be registered before a test loads it; the tests start out in scene 0.
    SceneLoaderTest() {
        Rt().RegisterScene(1, "Game", [](engine::Scene&) { engine::SceneObject::Create("GameThing"); });
    }
    SceneLoaderService& Loader() { return Get<SceneLoaderService>(); }
    engine::SceneObject* FindFade() {
        for (auto* o : Rt().Roots()) {
            // An object already marked destroyed can still be listed among the roots, so it is
            // skipped and counts as gone.
            if (o->Name() == SceneFadeTemplate::NAME && !o->IsDestroyed()) {
                return o;
            }
        }
        return nullptr;
    }
    float FadeOpacity() {
        auto* fade = FindFade();
        // -1 lies outside the range 0..1, so a missing cover cannot be mistaken for a fully
        // transparent one.
        return fade ? fade->GetComponent<engine::OpacityGroup>()->Opacity() : -1;
    }
    // What the loader's events and the asset release saw, in order.
    void Record() {
        // Opacity and scene are sampled inside the handler, so an entry shows the state at the
        // moment of the event. std::to_string prints six decimals, hence "1.000000" in the
        // expected texts.
        Loader().OnStartLoading().Subscribe([this] {
            _events.push_back("start opacity=" + std::to_string(FadeOpacity()) +
                              " scene=" + std::to_string(Rt().ActiveScene().BuildIndex()));
        });
        Loader().OnEndLoading().Subscribe([this] {
            _events.push_back("end opacity=" + std::to_string(FadeOpacity()) +
                              " scene=" + std::to_string(Rt().ActiveScene().BuildIndex()));
        });
        engine::Application::UnloadingUnusedAssets().Subscribe(_onUnload);
    }
    // The release event is reached through a static call and is not part of this fixture. A
    // handler left subscribed could later write into an _events that no longer exists.
    ~SceneLoaderTest() override { engine::Application::UnloadingUnusedAssets().Unsubscribe(_onUnload); }

    std::vector<std::string> _events;
    // Kept as a member because the destructor must unsubscribe the same delegate that Record()
    // subscribed.
    engine::Delegate<void()> _onUnload{[this] { _events.push_back("release"); }};
};

TEST_F(SceneLoaderTest, AForcedLoadRaisesBothEventsWithinTheCallAndShowsNoFade) {
    WriteRecord("SceneLoaderSettings", R"("loaderTemplate":"SceneFade")");
    Start();
    Record();
    // The routine is neither awaited nor stepped: both events are already in the list when the
    // call returns. The list also has no "release" entry, unlike that of a faded load.
    auto routine = Loader().LoadScene(1, true);
    EXPECT_EQ(_events,
              (std::vector<std::string>{"start opacity=-1.000000 scene=0", "end opacity=-1.000000 scene=1"}));
    EXPECT_EQ(FindFade(), nullptr);
}

TEST_F(SceneLoaderTest, WithoutATemplateTheLoadIsImmediate) {
    Start();
    Record();
    Loader().LoadScene(1, false);
    EXPECT_EQ(_events.size(), 2u);
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 1);
}

TEST_F(SceneLoaderTest, TheFadeIsOpaqueBeforeTheLoadAndGoneAfterTheFadeOut) {
    WriteRecord("SceneLoaderSettings",
                R"("loaderTemplate":"SceneFade","fadeInDuration":0.25,"fadeOutDuration":0.5)");
    // At 0.05 s a frame the fade-in of 0.25 s takes about 5 frames and the fade-out of 0.5 s about
    // 10. The limit of 40 frames below leaves room for both and ends the loop if the cover never
    // goes.
    Driver().SetFrameSeconds(0.05);
    Start();
    Record();
    Loader().LoadScene(1, false);
    ASSERT_NE(FindFade(), nullptr);
    // Without this the scene change would take the cover away together with the old scene.
    EXPECT_TRUE(FindFade()->SurvivesSceneChange());
    EXPECT_GE(FindFade()->GetComponent<engine::Canvas>()->SortingOrder(), SceneFadeTemplate::SORTING_ORDER);

    std::vector<float> opacities;
    for (int frame = 0; frame < 40 && FindFade(); ++frame) {
        StepFrame();
        // Sampled after the step, so the frame in which the cover goes adds a final -1.
        opacities.push_back(FadeOpacity());
    }
    EXPECT_EQ(FindFade(), nullptr);
    // Assets are released twice: once before the start event, and once between start and end. Both
    // events find the cover fully opaque, and the active scene changes between them.
    EXPECT_EQ(_events, (std::vector<std::string>{"release", "start opacity=1.000000 scene=0", "release",
                                                 "end opacity=1.000000 scene=1"}));
    // Rises to opaque, holds while loading, then falls; never outside 0..1.
    auto peak = std::find(opacities.begin(), opacities.end(), 1.0f);
    ASSERT_NE(peak, opacities.end());
    EXPECT_TRUE(std::is_sorted(opacities.begin(), peak));
    auto fall = std::find_if(peak, opacities.end(), [](float o) { return o < 1.0f; });
    // Leaves out the last entry, the -1 of the vanished cover.
    EXPECT_TRUE(std::is_sorted(fall, opacities.end() - 1, std::greater<float>()));
    for (float o : opacities) {
        EXPECT_GE(o, -1.0f);
        EXPECT_LE(o, 1.0f);
    }
}

// The cover takes taps while the old scene goes and the new one loads; once the new scene is loaded and
// shows through the fading cover, taps reach it (a player who taps a cat the moment it appears finds it).
TEST_F(SceneLoaderTest, TheFadeTakesTapsUntilTheNewSceneHasLoadedAndNotDuringTheFadeOut) {
    WriteRecord("SceneLoaderSettings",
                R"("loaderTemplate":"SceneFade","fadeInDuration":0.25,"fadeOutDuration":0.5)");
    Driver().SetFrameSeconds(0.05);
    Start();
    Record();
    Loader().LoadScene(1, false);
    int blockingFrames = 0, openFadeOutFrames = 0;
    for (int frame = 0; frame < 40 && FindFade(); ++frame) {
        // rfind with position 0 matches only at the beginning, so this asks whether the latest
        // entry starts with "end". It is read before the step, together with the blocking state it
        // is compared with.
        const bool ended = !_events.empty() && _events.back().rfind("end", 0) == 0;
        const bool blocks = FindFade()->GetComponent<engine::OpacityGroup>()->BlocksInput();
        SCOPED_TRACE(frame);
        if (ended) {
            EXPECT_FALSE(blocks) << "the new scene is loaded: taps reach it";
            openFadeOutFrames += FadeOpacity() > 0 ? 1 : 0;
        } else {
            EXPECT_TRUE(blocks) << "the old scene is going: taps stop at the cover";
            ++blockingFrames;
        }
        StepFrame();
    }
    EXPECT_EQ(FindFade(), nullptr);
    // The fade-in alone spans about 0.25 / 0.05 = 5 frames and the fade-out about 10, so more than
    // 4 of each must be seen. The counts also keep the test from passing when one branch is never
    // entered.
    EXPECT_GT(blockingFrames, 4);
    EXPECT_GT(openFadeOutFrames, 4);
}

TEST_F(SceneLoaderTest, AZeroFadeInGoesStraightToOpaque) {
    WriteRecord("SceneLoaderSettings", R"("loaderTemplate":"SceneFade","fadeInDuration":0)");
    Start();
    Record();
    Loader().LoadScene(1, false);
    // No frame has been stepped: the opaque cover, the first release and the start event all fall
    // within the call. The end event is still to come.
    EXPECT_EQ(_events, (std::vector<std::string>{"release", "start opacity=1.000000 scene=0"}));
}

TEST_F(SceneLoaderTest, TheLoadOutlivesACallerInTheReplacedScene) {
    WriteRecord("SceneLoaderSettings",
                R"("loaderTemplate":"SceneFade","fadeInDuration":0.1,"fadeOutDuration":0.1)");
    Start();
    struct Caller : engine::Component {
        SceneLoaderService* loader = nullptr;
        // Points to a variable of the test, because the component is destroyed with its scene and
        // cannot be read afterwards.
        bool* resumed = nullptr;
        engine::Routine Go() {
            co_await loader->LoadScene(1, false);
            *resumed = true;
        }
    };
    bool resumed = false;
    auto& caller = engine::SceneObject::Create("Caller").AddComponent<Caller>();
    caller.loader = &Loader();
    caller.resumed = &resumed;
    // The waiting routine belongs to a component of scene 0 and ends with it. The load must not
    // depend on that routine: scene 1 still becomes active and the cover still goes.
    caller.StartRoutine(caller.Go());
    StepFrames(60);
    EXPECT_EQ(Rt().ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(FindFade(), nullptr);
    EXPECT_FALSE(resumed);  // the caller went with its scene
}

TEST_F(SceneLoaderTest, ACallerThatSurvivesResumesWhenTheFadeHasEnded) {
    WriteRecord("SceneLoaderSettings",
                R"("loaderTemplate":"SceneFade","fadeInDuration":0.1,"fadeOutDuration":0.1)");
    Start();
    struct Caller : engine::Component {
        SceneLoaderService* loader = nullptr;
        // Called at the moment the routine resumes, so it tells whether the cover had gone by then
        // and not merely by the end of the test.
        std::function<bool()> fadeGone;
        bool resumedAfterFade = false;
        engine::Routine Go() {
            co_await loader->LoadScene(1, false);
            resumedAfterFade = fadeGone();
        }
    };
    auto& object = engine::SceneObject::Create("Caller");
    // Keeps the object through the scene change, so its routine can resume and the component can
    // still be read at the end.
    object.SetSurviveSceneChange(true);
    auto& caller = object.AddComponent<Caller>();
    caller.loader = &Loader();
    caller.fadeGone = [this] { return FindFade() == nullptr; };
    caller.StartRoutine(caller.Go());
    StepFrames(60);
    EXPECT_TRUE(caller.resumedAfterFade);
}

TEST_F(SceneLoaderTest, AnUnknownFadeTemplateLoadsWithoutAFade) {
    WriteRecord("SceneLoaderSettings", R"("loaderTemplate":"NotRegistered")");
    Start();
    Record();
    Loader().LoadScene(1, false);
    // Start and end are both there without a step, so a name that is not registered costs the fade
    // but not the load.
    EXPECT_EQ(_events.size(), 2u);
    EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning),
              std::vector<std::string>{
                  "[Vant.Games.Core.Services.SceneLoaderService] Fade template \"NotRegistered\" "
                  "is not registered; scene 1 loads without a fade"});
}

TEST_F(SceneLoaderTest, AFadeTemplateWithoutOpacityControlLoadsAtOnceAndLeavesNothingBehind) {
    // The template is registered but builds an object with no OpacityGroup, so there is nothing to
    // fade.
    Rt().GetTemplates().Register("Plain", [](engine::SceneObject&) {});
    WriteRecord("SceneLoaderSettings", R"("loaderTemplate":"Plain")");
    Start();
    Record();
    Loader().LoadScene(1, false);
    EXPECT_EQ(_events.size(), 2u);
    // Gives the destroyed object a frame to leave the roots; the loop below does not skip
    // destroyed objects as FindFade() does.
    StepFrame();
    for (auto* o : Rt().Roots()) {
        EXPECT_NE(o->Name(), "Plain");
    }
}

}  // namespace
}  // namespace servicestest
