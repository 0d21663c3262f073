#pragma once
// The framework service that owns every view on screen. Game code dispatches ShowView with a view name
// (or calls CreateDialog); the service builds the view from the template UISystemSettings names for it,
// gives it an id ("0", "1", ... over the service's life), puts it under the root of its kind, backs a
// dialog with a shroud, starts its opening and keeps it in the dialog stack until its closed event. It
// also closes views by name (CloseView), shows the generic alert (ShowAlert) and counts blocking
// operations, covering the UI with the input locker while at least one runs.
//
// Views are held with weak handles: a view destroyed without closing (IViewController::Destroy, or with
// its scene) is forgotten as if it had closed, rather than left dangling in the stack.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/ui/i_ui_service.h"
#include "core/ui/shroud.h"
#include "core/ui/ui_locker.h"
#include "core/ui/ui_signals.h"
#include "core/ui/ui_system_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/weak.h"

namespace Vant::Games::Core {
class BaseViewController;
}

namespace Vant::Games::Core::Services {

class UIService : public Service, public IUIService {
  public:
    VANT_INJECTION_ALIAS(IUIService);
    VANT_INJECT(UIService, Service, &UIService::_uiSystemSettings);

    // Registers the framework's templates that are missing, subscribes the five UI signals (ShowView,
    // CloseView, ShowAlert, UiBlockingOperationStart, UiBlockingOperationEnd), then marks itself running.
    void Run() override;

    bool IsDisplayingDialog() const override { return _isDisplayingDialog; }
    void SetIsDisplayingDialog(bool displaying) override { _isDisplayingDialog = displaying; }
    engine::SceneObject* AddViewFromTemplate(const std::string& viewTemplate) override;
    void CloseDialog(const std::string& id) override;
    void CloseDialogByName(const std::string& viewName, bool instant) override;
    IViewController* CreateDialog(const std::string& viewName, ViewCreationOptions options) override;
    IViewController* GetLastDialog() override;
    IViewController* GetOpenedDialogByViewName(std::string_view viewName) override;

    engine::SceneObject* GetScreensRoot() const override { return _screensRoot.Get(); }
    engine::SceneObject* GetWidgetsRoot() const override { return _widgetsRoot.Get(); }
    engine::SceneObject* GetDialogsRoot() const override { return _dialogsRoot.Get(); }
    engine::SceneObject* GetLoaderRoot() const override { return _loaderRoot.Get(); }
    engine::SceneObject* GetLockerRoot() const override { return _lockerRoot.Get(); }
    IUIService& SetScreensRoot(engine::SceneObject* root) override { return ReplaceRoot(_screensRoot, root); }
    IUIService& SetWidgetsRoot(engine::SceneObject* root) override { return ReplaceRoot(_widgetsRoot, root); }
    IUIService& SetDialogsRoot(engine::SceneObject* root) override { return ReplaceRoot(_dialogsRoot, root); }
    IUIService& SetLoaderRoot(engine::SceneObject* root) override { return ReplaceRoot(_loaderRoot, root); }
    IUIService& SetLockerRoot(engine::SceneObject* root) override { return ReplaceRoot(_lockerRoot, root); }

    // Signal handlers.
    void OnShowView(const ShowView& signal);
    void OnCloseView(const CloseView& signal);
    void OnShowAlert(const ShowAlert& signal);
    void OnUiBlockingOperationStart(const UiBlockingOperationStart& signal);
    void OnUiBlockingOperationEnd(const UiBlockingOperationEnd& signal);

    // For inspection.
    std::uint32_t BlockingOperationsCount() const { return _blockingOperationsCount; }
    UILocker* GetUILocker() const { return _uiLocker.Get(); }
    // The shroud of an open view, none when it has none (or it already faded out).
    Shroud* GetShroud(const IViewController* view) const;
    std::size_t OpenViewCount();
    std::int32_t ViewIdsCounter() const { return _viewIdsCounter; }

  private:
    struct ViewRef {
        IViewController* view = nullptr;
        engine::Weak<engine::Component> life;  // the view's controller, to see it destroyed
        bool Alive() const { return view != nullptr && static_cast<bool>(life); }
    };

    IUIService& ReplaceRoot(engine::Weak<engine::SceneObject>& slot, engine::SceneObject* root);
    engine::SceneObject* RootFor(ViewType type) const;
    void OnDialogClosingBegin(IViewController* view);
    void OnDialogClosed(IViewController* view);
    void Forget(IViewController* view);
    void ForgetDestroyedViews();
    void UpdateLastView();
    Settings::UISystemSettings& SystemSettings() const;

    std::unordered_map<std::string, ViewRef> _dialogsById;
    std::vector<ViewRef> _dialogStack;
    std::vector<std::pair<IViewController*, engine::Weak<Shroud>>> _shroudsByDialog;
    std::uint32_t _blockingOperationsCount = 0;
    engine::Weak<engine::SceneObject> _screensRoot;
    engine::Weak<engine::SceneObject> _widgetsRoot;
    engine::Weak<engine::SceneObject> _dialogsRoot;
    engine::Weak<engine::SceneObject> _loaderRoot;
    engine::Weak<engine::SceneObject> _lockerRoot;
    ViewRef _lastView;
    engine::Weak<UILocker> _uiLocker;
    Settings::UISystemSettings* _uiSystemSettings = nullptr;
    std::int32_t _viewIdsCounter = 0;
    bool _isDisplayingDialog = false;
};

}  // namespace Vant::Games::Core::Services
