/*
 * Drives the loader's bar from progress signals and limits when its cancel button can be pressed.
 * OnAppInitialized empties the bar, hides the button and schedules ShowCancel; the start of
 * closing sets _closing, which stops a late ShowCancel. OnDestroy undoes the delayed call and the
 * closing subscription, both bound to this object.
 */
#include "game/ui/wheel_loader.h"

#include "engine/scene/scene_object.h"

using Vant::Games::Core::IViewController;

void WheelLoader::OnAppInitialized() {
    BaseViewController::OnAppInitialized();
    if (engine::Image* bar = progressBar.Get()) {
        bar->SetFillAmount(0);
    }
    Subscribe<OnLoadingImageProgress>(
        Vant::Games::Core::Action<OnLoadingImageProgress>::Bind<&WheelLoader::OnProgress>(this));
    _closingBegin = onClosingBegin().Connect(
        engine::Delegate<void(IViewController*)>::Bind<&WheelLoader::OnClosingStarted>(this));
    if (engine::Button* b = cancelButton.Get()) {
        // Without a delayed call service nothing schedules ShowCancel, and the button stays
        // hidden.
        b->SetInteractable(false);
        b->Object().SetActive(false);
    }
    if (_delayedCallService != nullptr) {
        _delayedCallService->DelayedCall(kCancelDelay,
                                         engine::Delegate<void()>::Bind<&WheelLoader::ShowCancel>(this));
    }
}

void WheelLoader::OnDestroy() {
    // The pending call holds this loader; it must not outlive it.
    if (_delayedCallService != nullptr) {
        _delayedCallService->RemoveDelayedCallsTo(
            engine::Delegate<void()>::Bind<&WheelLoader::ShowCancel>(this));
    }
    _closingBegin.Reset();
    BaseViewController::OnDestroy();
}

void WheelLoader::OnProgress(const OnLoadingImageProgress& signal) {
    if (engine::Image* bar = progressBar.Get()) {
        bar->SetFillAmount(signal.Progress);
    }
}

void WheelLoader::OnClosingStarted(IViewController*) {
    // Covers a close within the delay: if closing starts at 0.3 s, the call at 0.5 s finds the
    // flag set and returns.
    _closing = true;
    if (engine::Button* b = cancelButton.Get()) {
        b->SetInteractable(false);
    }
}

void WheelLoader::ShowCancel() {
    if (IsDestroyed() || _closing) {
        return;  // a loader that has begun to close keeps its cancel button off
    }
    if (engine::Button* b = cancelButton.Get()) {
        b->SetInteractable(true);
        b->Object().SetActive(true);
    }
}
