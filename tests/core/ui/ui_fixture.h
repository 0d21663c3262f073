/*
 * Support for tests that drive the UI service through its signals and then look at the views, the
 * scene and the log. The fixture's constructor registers the view templates; Start then writes the
 * settings that name them, sets the service registry, boots the host and caches pointers to the
 * two services. The accessors and Show dereference those pointers, so a test calls Start first.
 * Show dispatches a ShowView and picks up the result as the service's last dialog, while the audio
 * and view doubles record what reaches them.
 */
#pragma once
// A booted host with the UI service (and a recording audio service for the views' injection), the
// framework's templates, the views container on a screen-space canvas and a few test views:
//   "TestDialog"  a curve-driven dialog with a 200x200 panel in the middle of the screen
//   "TestScreen"  a screen
//   "ClipDialog"  a dialog whose clip player lacks its 0.5 s show clip (repaired at creation)
//   "Broken"      a template without a view controller
// and the framework's "AlertDialog".

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/ui/base_view_controller.h"
#include "core/ui/ui_service.h"
#include "core/ui/ui_templates.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace uitest {

using namespace Vant::Games::Core;
using Vant::Games::Core::Services::UIService;

class RecordingAudioService : public Service, public Services::IAudioService {
    VANT_INJECTION_ALIAS(Services::IAudioService);
    VANT_INJECT(RecordingAudioService, Service);

  public:
    bool IsSoundEnabled() const override { return true; }
    void SetIsSoundEnabled(bool) override {}
    bool IsMusicEnabled() const override { return true; }
    void SetIsMusicEnabled(bool) override {}
    std::vector<engine::AudioClipRef>& SoundClips() override { return _clips; }
    std::vector<engine::AudioClipRef>& MusicClips() override { return _clips; }
    // The two flags become suffixes in a fixed order, so one string holds the whole call: "click"
    // with isUI and randomPitch both set is stored as "click:ui:random". The other overloads
    // record nothing.
    void PlaySound(const std::string& soundName, bool isUI, bool randomPitch) override {
        played.push_back(soundName + (isUI ? ":ui" : "") + (randomPitch ? ":random" : ""));
    }
    void PlaySound(const engine::AudioClipRef&, bool, bool) override {}
    void PlaySound(engine::SceneObject*, const std::string&, bool, bool) override {}
    void PlaySound(engine::SceneObject*, const engine::AudioClipRef&, bool, bool) override {}
    void PlayMusic(const std::string&, bool, bool, float) override {}
    void PlayMusic(const engine::AudioClipRef&, bool, bool, float) override {}
    void StopMusic(bool) override {}

    std::vector<std::string> played;

  private:
    std::vector<engine::AudioClipRef> _clips;
};

// Records what the service and the shroud do to it.
class TestView : public BaseViewController {
  public:
    void InitWithData(const std::any& data) override { payloads.push_back(data); }
    // Counts before calling the base class, so a tap that was delivered shows in shroudClicks even
    // when the view declines to close.
    void OnShroudClicked() override {
        ++shroudClicks;
        BaseViewController::OnShroudClicked();
    }
    using BaseViewController::HandleCloseButton;
    using BaseViewController::StartBlockingOperation;
    std::vector<std::any> payloads;
    int shroudClicks = 0;
};

// Counts a view's events.
struct EventCounter {
    int closingBegin = 0;
    int closed = 0;
    void OnClosingBegin(IViewController*) { ++closingBegin; }
    void OnClosed(IViewController*) { ++closed; }
    // Both delegates keep this counter's address and nothing here unsubscribes them, so the
    // counter must stay in place for as long as the view can raise its events.
    void Watch(IViewController* view) {
        view->onClosingBegin().Subscribe(
            engine::Delegate<void(IViewController*)>::Bind<&EventCounter::OnClosingBegin>(this));
        view->onClosed().Subscribe(
            engine::Delegate<void(IViewController*)>::Bind<&EventCounter::OnClosed>(this));
    }
};

inline void BuildTestView(engine::SceneObject& root, ViewType type) {
    root.AddComponent<engine::UIRect>().Stretch();
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& view = root.AddComponent<TestView>();
    view.viewType = type;
    view.viewGroup = &group;
    view.inCurve = engine::EasingCurve::Linear(0, 0, 1, 1);
    view.outCurve = engine::EasingCurve::Linear(0, 0, 1, 1);
    view.inDuration = 0.5f;
    view.outDuration = 0.25f;
    auto& panel = root.CreateChild("Panel");
    auto& r = panel.AddComponent<engine::UIRect>();
    // Small enough to leave the shroud exposed around it; the tests tap at (60, 60) to hit the
    // shroud and not the panel.
    r.SetSizeDelta({200, 200});
    panel.AddComponent<engine::Image>().SetColor({1, 1, 1, 1});
}

class UITest : public hosttest::HostTest {
  protected:
    // Ends in a space, ready to be joined to a message. Some expected lines, such as "Can't find
    // dialog TestDialog to close", come without it.
    static constexpr const char* kPrefix = "[Vant.Games.Core.Services.UIService] ";

    UITest() {
        RegisterUITemplates(Rt().GetTemplates());
        auto& t = Rt().GetTemplates();
        t.Register("TestDialog", [](engine::SceneObject& root) { BuildTestView(root, ViewType::Dialog); });
        t.Register("TestScreen", [](engine::SceneObject& root) { BuildTestView(root, ViewType::Screen); });
        // BuildTestView has to run first, since the view it adds is looked up here. The clip goes
        // to the view's showClip but not to the player, which is the mismatch that creation
        // repairs. Its opacity curve ends at 0.5, the same as the clip's length.
        t.Register("ClipDialog", [](engine::SceneObject& root) {
            BuildTestView(root, ViewType::Dialog);
            auto& player = root.AddComponent<engine::ClipPlayer>();
            auto* view = root.GetComponent<TestView>();
            view->dialogAnimation = &player;
            engine::AnimationClip clip;
            clip.name = "open";
            clip.length = 0.5f;
            clip.opacity = engine::EasingCurve::Linear(0, 0, 0.5f, 1);
            view->showClip = clip;
        });
        t.Register("Broken", [](engine::SceneObject& root) { root.AddComponent<engine::UIRect>(); });
    }

    // Boots the host with the UI service; `names` / `templates` are the JSON lists of UISystemSettings.
    void Start(
        const std::string& names = R"(["TestDialog","TestScreen","ClipDialog","Broken","AlertDialog"])",
        const std::string& templates = R"(["TestDialog","TestScreen","ClipDialog","Broken","AlertDialog"])",
        bool withRoots = true) {
        // The list entry is the asset's path without ".json"; the two have to stay in step.
        WriteCoreSettings(R"("CoreSettingsList":["Settings/UISystemSettings"])");
        WriteAsset(
            "Settings/UISystemSettings.json",
            R"({"class":"UISystemSettings","shroudTemplate":"Shroud","uiLockerTemplate":"UILocker","names":)" +
                names + R"(,"templates":)" + templates + "}");
        // Set before Boot, so that both services are components of the app's object when they are
        // looked up below.
        App::SetServiceRegistry({ServiceRegistration::Of<UIService>("UIService"),
                                 ServiceRegistration::Of<RecordingAudioService>("RecordingAudioService")});
        Boot();
        StepFrame();
        ASSERT_TRUE(App::Initialized());
        _ui = App::Instance()->Object().GetComponent<UIService>();
        _audio = App::Instance()->Object().GetComponent<RecordingAudioService>();
        if (withRoots) {
            _roots = &CreateUIRoots(*_ui);
        }
        // Drops what booting logged, so a test can compare the complete list of lines with its own
        // actions.
        Logs().Clear();
    }

    UIService& Ui() { return *_ui; }
    RecordingAudioService& Audio() { return *_audio; }
    engine::SceneObject* Roots() { return _roots; }
    ISignalsBroker& Broker() { return *App::Instance(); }

    // The cast gives null when the newest view is not a TestView, as with "AlertDialog". Screens
    // are found this way too, because the service's last dialog covers every kind of view shown
    // here. An error thrown while creating the view passes through Dispatch to the caller.
    TestView* Show(const std::string& name, ViewCreationOptions options = ViewCreationOptions::None,
                   std::any data = {}) {
        Broker().Dispatch(ShowView{std::move(data), options, name});
        return dynamic_cast<TestView*>(Ui().GetLastDialog());
    }
    static engine::SceneObject& ObjectOf(IViewController* view) {
        // Casts sideways from the interface to the engine component, so the view must be both.
        return dynamic_cast<engine::Component*>(view)->Object();
    }
    static float Opacity(IViewController* view) { return view->ViewGroup()->Opacity(); }
    static float Scale(IViewController* view) { return ObjectOf(view).GetTransform().LocalScale().x; }
    // Info lines of the UI service, without its prefix, and plain lines as they are.
    std::vector<std::string> InfoLines() { return Logs().Lines(engine::LogLevel::Info); }

  private:
    // Not owned: the services belong to the app's object. Null until Start has run, and _roots
    // stays null when withRoots is false.
    UIService* _ui = nullptr;
    RecordingAudioService* _audio = nullptr;
    engine::SceneObject* _roots = nullptr;
};

}  // namespace uitest
