/*
 * Creates views from templates, tracks the open ones and closes them, through direct calls or the
 * signals subscribed in Run. CreateDialog enters a view in a map by id, a list pairing dialogs
 * with shrouds, and a stack whose top counts as the last view. The view's own events drive the way
 * out: closing-begin fades the shroud, closed removes the records. Views destroyed without those
 * events are purged by ForgetDestroyedViews, which creation and the lookups by id or name run
 * first. Blocking operations are counted separately and share one locker.
 */
#include "core/ui/ui_service.h"

#include <algorithm>
#include <stdexcept>

#include "core/app.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/base_view_controller.h"
#include "core/ui/ui_templates.h"
#include "engine/base/format.h"
#include "engine/base/type_name.h"
#include "engine/scene/runtime.h"

ENGINE_TYPE_NAME(Vant::Games::Core::Services::IUIService, "Vant.Games.Core.Services.IUIService");
ENGINE_TYPE_NAME(Vant::Games::Core::Services::UIService, "Vant.Games.Core.Services.UIService");

namespace Vant::Games::Core::Services {

using engine::Format;
using engine::SceneObject;

namespace {
constexpr const char* kDefaultLockerRoot = "Default Locker Root";
const char* DescriptionOf(const std::optional<std::string>& d) {
    return d ? d->c_str() : "UNKNOWN";
}
}  // namespace

// ShowView and ShowAlert both end in CreateDialog and CloseView in CloseDialogByName, so signals
// and direct calls share the same checks and records.
void UIService::Run() {
    RegisterUITemplates(engine::Runtime::Current().GetTemplates(), false);
    Subscribe<ShowView>(Action<ShowView>::Bind<&UIService::OnShowView>(this));
    Subscribe<CloseView>(Action<CloseView>::Bind<&UIService::OnCloseView>(this));
    Subscribe<ShowAlert>(Action<ShowAlert>::Bind<&UIService::OnShowAlert>(this));
    Subscribe<UiBlockingOperationStart>(
        Action<UiBlockingOperationStart>::Bind<&UIService::OnUiBlockingOperationStart>(this));
    Subscribe<UiBlockingOperationEnd>(
        Action<UiBlockingOperationEnd>::Bind<&UIService::OnUiBlockingOperationEnd>(this));
    Service::Run();
}

Settings::UISystemSettings& UIService::SystemSettings() const {
    if (_uiSystemSettings == nullptr) {
        throw std::logic_error("UIService is used before its UISystemSettings was injected");
    }
    return *_uiSystemSettings;
}

// The object is entered in no record here, so closing by id or name cannot find it and its removal
// is up to the caller.
SceneObject* UIService::AddViewFromTemplate(const std::string& viewTemplate) {
    auto& templates = engine::Runtime::Current().GetTemplates();
    if (!templates.Has(viewTemplate)) {
        LogError("Template {0} is not registered", viewTemplate);
        return nullptr;
    }
    return templates.Instantiate(viewTemplate, _dialogsRoot.Get());
}

SceneObject* UIService::RootFor(ViewType type) const {
    switch (type) {
        case ViewType::Screen:
            return _screensRoot.Get();
        case ViewType::Widget:
            return _widgetsRoot.Get();
        case ViewType::Dialog:
            return _dialogsRoot.Get();
        case ViewType::Loader:
            return _loaderRoot.Get();
        case ViewType::Locker:
            return _lockerRoot.Get();
    }
    return nullptr;
}

// Each successful call makes a new view, even for a name that is already open. The view's events
// are subscribed before Open, because the first opening frame runs inside this call and may
// already close the view. The result is null when the view did not survive that frame; a missing
// template or controller throws instead.
IViewController* UIService::CreateDialog(const std::string& viewName, ViewCreationOptions options) {
    ForgetDestroyedViews();
    auto& templates = engine::Runtime::Current().GetTemplates();
    // 1. The template; a name listed with a template the registry does not know has none either.
    std::optional<std::string> viewTemplate = SystemSettings().GetDialogTemplateForName(viewName);
    if (!viewTemplate || !templates.Has(*viewTemplate)) {
        throw std::runtime_error(Format("The view {0} has no linked template", viewName));
    }
    // 2. The id.
    const std::string id = std::to_string(_viewIdsCounter);
    // Advanced before the object exists: its creation step may itself create a view, which must
    // get another id. An id is not given back when a later step throws.
    ++_viewIdsCounter;
    // 3. The object, whose creation step runs here, before it has a name or id.
    SceneObject* object = templates.Instantiate(*viewTemplate);
    if (object == nullptr) {
        throw std::runtime_error(Format("The view {0} has no linked template", viewName));
    }
    object->SetActive(true);
    // 4. The name.
    object->SetName(Format("{0}_id:{1}", viewName, id));
    // 5. The controller.
    auto* controller = object->GetComponent<BaseViewController>();
    if (controller == nullptr) {
        throw std::runtime_error(
            Format("The dialog {0} does not have BaseDialogController attached", viewName));
    }
    IViewController* view = controller;
    ViewRef ref{view, engine::Weak<engine::Component>(controller)};
    // 6.
    view->SetViewUID(id);
    view->SetViewName(viewName);
    _lastView = ref;
    // 7.
    StartRoutine(controller->InitializeDialog());
    // 8. The shroud enters the dialogs root before the view, so the view draws above it.
    if (!HasFlag(options, ViewCreationOptions::NoShroud) && controller->viewType == ViewType::Dialog) {
        const std::string& shroudTemplate = SystemSettings().shroudTemplate;
        SceneObject* shroudObject = templates.Has(shroudTemplate)
                                        ? templates.Instantiate(shroudTemplate, _dialogsRoot.Get())
                                        : nullptr;
        Shroud* shroud = shroudObject ? shroudObject->GetComponent<Shroud>() : nullptr;
        if (shroud == nullptr) {
            // A dialog without its backdrop is still usable; a missing template must not cost the view.
            LogError("The shroud template '{0}' is not registered or has no Shroud attached", shroudTemplate);
            if (shroudObject != nullptr) {
                SceneObject::Destroy(shroudObject);
            }
        } else {
            shroudObject->SetName(Format("Shroud_{0}", object->Name()));
            shroud->initialize(view);
            // The shroud fades in over InDuration even when the view is told to open without
            // animation.
            StartRoutine(shroud->show(view->InDuration()));
            _shroudsByDialog.emplace_back(view, engine::Weak<Shroud>(shroud));
        }
    }
    // 9.
    _dialogsById[id] = ref;
    // 10.
    if (SceneObject* root = RootFor(controller->viewType)) {
        object->SetParent(root, false);
    }
    // 11.
    view->onClosingBegin().Subscribe(
        engine::Delegate<void(IViewController*)>::Bind<&UIService::OnDialogClosingBegin>(this));
    view->onClosed().Subscribe(
        engine::Delegate<void(IViewController*)>::Bind<&UIService::OnDialogClosed>(this));
    // 12. Its first frame runs now.
    StartRoutine(view->Open(HasFlag(options, ViewCreationOptions::DisplayWithoutAnimation)));
    // 13.
    if (ref.Alive()) {
        // A view that was destroyed in its first frame must not be stacked, or a dead entry would
        // sit on top and count as a displayed dialog.
        _dialogStack.push_back(ref);
        _isDisplayingDialog = true;
    }
    return ref.Alive() ? view : nullptr;
}

void UIService::OnShowView(const ShowView& signal) {
    // InitWithData runs after Open has had its first frame, so the data is not there yet during
    // that frame; a view gone by then is skipped.
    IViewController* view = CreateDialog(signal.ViewName, signal.Options);
    if (view != nullptr) {
        view->InitWithData(signal.Data);
    }
}

void UIService::OnCloseView(const CloseView& signal) {
    CloseDialogByName(signal.ViewName, signal.Instant);
}

void UIService::CloseDialogByName(const std::string& viewName, bool instant) {
    Log("Closing dialog: {0}", viewName);
    if (IViewController* view = GetOpenedDialogByViewName(viewName)) {
        view->CloseDialog(instant);
    } else {
        App::Log("Can't find dialog {0} to close", viewName);
    }
}

void UIService::CloseDialog(const std::string& id) {
    Log("Closing dialog: {0}", id);
    ForgetDestroyedViews();
    auto it = _dialogsById.find(id);
    if (it == _dialogsById.end()) {
        throw std::runtime_error("Can't find dialog " + id + " to close");
    }
    // The purge above has dropped destroyed views, so this pointer can be used. The map entry
    // stays until the view raises onClosed.
    it->second.view->CloseDialog(false);
}

IViewController* UIService::GetLastDialog() {
    ForgetDestroyedViews();
    return _lastView.Alive() ? _lastView.view : nullptr;
}

IViewController* UIService::GetOpenedDialogByViewName(std::string_view viewName) {
    ForgetDestroyedViews();
    // Searches from the top: with views 3 (Menu), 4 (Shop) and 5 (Menu) stacked, asking for Menu
    // returns 5. A view whose closing animation is still running is found too, since it leaves the
    // stack only on onClosed.
    for (auto it = _dialogStack.rbegin(); it != _dialogStack.rend(); ++it) {
        if (it->view->ViewName() == viewName) {
            return it->view;
        }
    }
    return nullptr;
}

std::size_t UIService::OpenViewCount() {
    ForgetDestroyedViews();
    return _dialogStack.size();
}

// Views are compared by address alone and not dereferenced. Null covers both a view without a
// shroud and a shroud already destroyed.
Shroud* UIService::GetShroud(const IViewController* view) const {
    for (const auto& [v, shroud] : _shroudsByDialog) {
        if (v == view) {
            return shroud.Get();
        }
    }
    return nullptr;
}

void UIService::OnDialogClosingBegin(IViewController* view) {
    Log("Dialog {0} started to close", view->ViewUID());
    // Instant closes fade the shroud too, over the view's OutDuration.
    if (Shroud* shroud = GetShroud(view)) {
        // OutDuration is at least 0.01, so hide takes its fading path: an authored 0 gives a 0.01
        // second fade.
        StartRoutine(shroud->hide(view->OutDuration()));
    }
}

void UIService::OnDialogClosed(IViewController* view) {
    Log("Dialog closed: {0}. Id = {1}", view->ViewName(), view->ViewUID());
    view->onClosingBegin().Unsubscribe(
        engine::Delegate<void(IViewController*)>::Bind<&UIService::OnDialogClosingBegin>(this));
    view->onClosed().Unsubscribe(
        engine::Delegate<void(IViewController*)>::Bind<&UIService::OnDialogClosed>(this));
    Forget(view);
}

// Removes a view from all three records by address, then picks the new last view. Only the
// shroud's pairing goes; a fade-out already running carries on.
void UIService::Forget(IViewController* view) {
    for (auto it = _dialogsById.begin(); it != _dialogsById.end(); ++it) {
        if (it->second.view == view) {
            _dialogsById.erase(it);
            break;
        }
    }
    _shroudsByDialog.erase(std::remove_if(_shroudsByDialog.begin(), _shroudsByDialog.end(),
                                          [view](const auto& e) { return e.first == view; }),
                           _shroudsByDialog.end());
    _dialogStack.erase(std::remove_if(_dialogStack.begin(), _dialogStack.end(),
                                      [view](const ViewRef& r) { return r.view == view; }),
                       _dialogStack.end());
    UpdateLastView();
}

// With views 1 and 2 stacked, forgetting 2 makes 1 the last view; forgetting 1 as well clears the
// displaying flag.
void UIService::UpdateLastView() {
    if (!_dialogStack.empty()) {
        _lastView = _dialogStack.back();
    } else {
        _isDisplayingDialog = false;
        _lastView = {};
    }
}

// Catches views destroyed without onClosed, for example through Destroy(), which raises no event.
// Must run before a stored view pointer is dereferenced.
void UIService::ForgetDestroyedViews() {
    bool forgot = false;
    for (auto it = _dialogsById.begin(); it != _dialogsById.end();) {
        if (!it->second.Alive()) {
            it = _dialogsById.erase(it);
            forgot = true;
        } else {
            ++it;
        }
    }
    auto dead =
        std::remove_if(_dialogStack.begin(), _dialogStack.end(), [](const ViewRef& r) { return !r.Alive(); });
    if (dead != _dialogStack.end()) {
        _dialogStack.erase(dead, _dialogStack.end());
        forgot = true;
    }
    // Comes after the stack is purged, because a pairing is kept only while its view is on the
    // stack.
    _shroudsByDialog.erase(std::remove_if(_shroudsByDialog.begin(), _shroudsByDialog.end(),
                                          [this](const auto& e) {
                                              return std::none_of(
                                                  _dialogStack.begin(), _dialogStack.end(),
                                                  [&e](const ViewRef& r) { return r.view == e.first; });
                                          }),
                           _shroudsByDialog.end());
    // The second condition covers a view that died after becoming _lastView but before it entered
    // the map or the stack.
    if (forgot || (_lastView.view != nullptr && !_lastView.Alive())) {
        UpdateLastView();
    }
}

// Setting the same root again moves nothing. A null root only empties the slot: the children stay
// under the old root.
IUIService& UIService::ReplaceRoot(engine::Weak<SceneObject>& slot, SceneObject* root) {
    SceneObject* previous = slot.Get();
    if (previous != nullptr && root != nullptr && previous != root) {
        for (SceneObject* child : previous->Children()) {
            child->SetParent(root, false);
        }
    }
    slot = root;
    return *this;
}

// The alert's fields are filled after CreateDialog returns, so its first opening frame runs before
// they are set. The cast gives null both when the alert did not survive that frame and when its
// controller is of another type; both cases throw.
void UIService::OnShowAlert(const ShowAlert& signal) {
    Log("Show alert");
    auto* alert = dynamic_cast<AlertDialog*>(CreateDialog(ViewNames::AlertDialog, ViewCreationOptions::None));
    if (alert == nullptr) {
        throw std::runtime_error("Could not create Alert dialog");
    }
    alert->SetType(signal.AlertType)
        .SetTitle(signal.Title)
        .SetTitleAlignment(signal.TitleAlignment)
        .SetBody(signal.Message)
        .SetBodyAlignment(signal.MessageAlignment)
        .SetPayload(signal.Payload)
        .SetCloseDelegate(signal.CloseDelegate)
        .SetButtonsText(signal.PositiveButtonText, signal.NegativeButtonText);
}

// Overlapping operations share one locker: two starts and one end leave the count at 1 and the
// locker up, and the second end removes it.
void UIService::OnUiBlockingOperationStart(const UiBlockingOperationStart& signal) {
    App::Log("UiBlockingOperationStart");
    // Raised before the early returns, so the matching end stays balanced even when no locker
    // could be made; the next start then tries again.
    ++_blockingOperationsCount;
    Log("Added operation. Description: {0}. Blocking operations count: {1}",
        DescriptionOf(signal.OperationDescription), _blockingOperationsCount);
    if (_uiLocker) {
        return;
    }
    if (!_lockerRoot) {
        _lockerRoot = &SceneObject::Create(kDefaultLockerRoot);
    }
    auto& templates = engine::Runtime::Current().GetTemplates();
    const std::string& lockerTemplate = SystemSettings().uiLockerTemplate;
    SceneObject* object =
        templates.Has(lockerTemplate) ? templates.Instantiate(lockerTemplate, _lockerRoot.Get()) : nullptr;
    UILocker* locker = object ? object->GetComponent<UILocker>() : nullptr;
    if (locker == nullptr) {
        LogError("The locker template '{0}' is not registered or has no UILocker attached", lockerTemplate);
        if (object != nullptr) {
            SceneObject::Destroy(object);
        }
        return;
    }
    _uiLocker = locker;
}

void UIService::OnUiBlockingOperationEnd(const UiBlockingOperationEnd& signal) {
    App::Log("UiBlockingOperationEnd");
    // An end without an open start leaves the count at 0; going below would stop later starts and
    // ends from balancing.
    if (_blockingOperationsCount > 0) {
        --_blockingOperationsCount;
    }
    Log("Removed operation. Description: {0}. Blocking operations count: {1}",
        DescriptionOf(signal.OperationDescription), _blockingOperationsCount);
    if (_blockingOperationsCount == 0 && _uiLocker) {
        _uiLocker->destroy();
        _uiLocker.Reset();
    }
}

}  // namespace Vant::Games::Core::Services
