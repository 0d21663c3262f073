/*
 * Drives how a view appears and disappears: a named clip when both player and clip exist,
 * otherwise opacity and scale stepped along a curve each frame. Open and Close are routines that
 * finish the view's state themselves, while StartDisplay and StartHide guard against overlap with
 * _isAnimating and launch display_co and hide_co. Initialisation first takes durations from the
 * clips. Since event subscribers and waits can outlive the view, the Open and Close paths recheck
 * a weak self reference before touching it again.
 */
#include "core/ui/base_view_controller.h"

#include <cmath>
#include <limits>

#include "core/app.h"
#include "core/ui/ui_signals.h"
#include "engine/base/enum_names.h"
#include "engine/base/math.h"
#include "engine/base/type_name.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

ENGINE_TYPE_NAME(Vant::Games::Core::BaseViewController, "Vant.Games.Core.BaseViewController");

namespace Vant::Games::Core {

namespace {

float DeltaTime() {
    return engine::Runtime::Current().GetClock().DeltaTime();
}

// Normalised time of a curve-driven animation; a duration of 0 or less is over at once.
float Normalised(float t, float duration) {
    // Infinity exceeds every finite end time, so CurveRunning stops at the first step and no
    // division by zero occurs.
    return duration > 0 ? t / duration : std::numeric_limits<float>::infinity();
}

// True while the curve can still rise: an authored curve that never reaches 1 must not keep a view
// animating for ever, so the animation also ends once both its duration and the curve's keys are past.
bool CurveRunning(const engine::EasingCurve& curve, float normalised, float p) {
    // With a duration of 0.5 s and a curve that peaks at 0.9 with its last key at 1, p stays below
    // 1 and the animation ends once t passes 0.5 s. A last key at 1.5 would extend that to 0.75 s.
    return p < 1 && normalised <= std::max(1.0f, curve.EndTime());
}

}  // namespace

std::string ViewTypeName(ViewType type) {
    static constexpr engine::EnumName<ViewType> VIEW_TYPE_NAMES[] = {{ViewType::Screen, "Screen"},
                                                                     {ViewType::Widget, "Widget"},
                                                                     {ViewType::Dialog, "Dialog"},
                                                                     {ViewType::Loader, "Loader"},
                                                                     {ViewType::Locker, "Locker"}};
    // A value outside the table falls through to its number, so a log line still identifies it.
    if (const char* name = engine::NameOf(type, VIEW_TYPE_NAMES, nullptr)) {
        return name;
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

void BaseViewController::OnAppInitialized() {
    DIBehaviour::OnAppInitialized();
    // The data is gathered before SetDialogData uses the clips, and the buttons are wired last.
    GetDialogData();
    SetDialogData();
    SetButtonListeners();
}

void BaseViewController::OnDisable() {
    // StartDisplay and StartHide return at once while this flag is set, so clearing it lets a view
    // disabled midway be started again.
    _isAnimating = false;
}

void BaseViewController::Destroy() {
    // The guard makes a repeated call harmless.
    if (!IsDestroyed()) {
        engine::SceneObject::Destroy(&Object());
    }
}

void BaseViewController::InitWithData(const std::any&) {}

void BaseViewController::OnShroudClicked() {
    if (_isCloseEnable) {
        CloseDialog(false);
    }
}

void BaseViewController::CloseDialog(bool instant) {
    // When closing is disabled the request is dropped, not queued; a later change of the flag does
    // not revive it.
    if (_isCloseEnable) {
        StartRoutine(Close(instant));
    }
}

// Takes the durations from the assigned clips and makes sure the clip player knows them by name,
// because the routines play clips by name.
void BaseViewController::SetDialogData() {
    auto adopt = [this](const engine::AnimationClip& clip, const char* which) {
        engine::ClipPlayer* player = dialogAnimation.Get();
        if (player != nullptr && player->HasClip(clip.name)) {
            return;
        }
        App::LogError("View {0} of kind {1}: its {2} clip '{3}' is not assigned to its clip player",
                      Object().Name(), ViewTypeName(viewType), which, clip.name);
        // The missing clip is reported and then added, so it can still be played. Without a player
        // there is nothing to add to, and the curves run instead, over the clip's length.
        if (player != nullptr) {
            player->AddClip(clip);
        }
    };
    if (showClip) {
        inDuration = showClip->length;
        adopt(*showClip, "show");
    }
    if (hideClip) {
        outDuration = hideClip->length;
        adopt(*hideClip, "hide");
    }
}

void BaseViewController::SetOpacity(float opacity) {
    if (engine::OpacityGroup* group = viewGroup.Get()) {
        group->SetOpacity(opacity);
    }
}

void BaseViewController::SetScale(float scale) {
    GetTransform().SetLocalScale({scale, scale, scale});
}

void BaseViewController::SetGroupInput(bool enabled) {
    if (engine::OpacityGroup* group = viewGroup.Get()) {
        // Both switches move together: one governs whether the group's controls respond, the other
        // whether it stops input.
        group->SetInteractable(enabled);
        group->SetBlocksInput(enabled);
    }
}

bool BaseViewController::OpenStep(float t) {
    const float n = Normalised(t, inDuration);
    const float p = inCurve.Evaluate(n);
    // The last step draws nothing and returns false; callers then set the exact end value, so the
    // view does not stay at something like 0.98.
    if (!CurveRunning(inCurve, n, p)) {
        return false;
    }
    if (animAlpha) {
        // p is below 1 here, so the clamp matters for a curve that dips under 0: -0.1 is drawn as
        // 0.
        SetOpacity(engine::Clamp01(p));
    }
    if (animScale) {
        SetScale(engine::Clamp01(p));
    }
    return true;
}

bool BaseViewController::CloseStep(float t, bool checkGroup) {
    const float n = Normalised(t, outDuration);
    const float p = outCurve.Evaluate(n);
    if (!CurveRunning(outCurve, n, p)) {
        return false;
    }
    if (animAlpha && (!checkGroup || viewGroup)) {
        // The closing curve also rises from 0 to 1 and is inverted here: p = 0.3 leaves an opacity
        // of 0.7.
        SetOpacity(1 - engine::Clamp01(p));
    }
    if (animScale) {
        SetScale(1 - engine::Clamp01(p));
    }
    return true;
}

engine::Routine BaseViewController::InitializeDialog() {
    engine::Weak<BaseViewController> self(this);
    // Only the curve path needs its start values set, and only for the channels it animates; with
    // a clip, the clip governs the look.
    if (!dialogAnimation || !showClip) {
        if (animAlpha) {
            SetOpacity(0);
        }
        if (animScale) {
            SetScale(0);
        }
    }
    // self is tested before _started because the view may be destroyed during the wait for the
    // next frame.
    while (self && !self->_started) {
        co_await engine::NextFrame();
    }
}

engine::Routine BaseViewController::Open(bool instant) {
    engine::Weak<BaseViewController> self(this);
    // Screens skip the animation whatever the caller asked for.
    if (viewType == ViewType::Screen) {
        instant = true;
    }
    if (!instant) {
        if (dialogAnimation && showClip) {
            dialogAnimation->Play(showClip->name);
            co_await engine::Seconds(showClip->length);
            if (!self) {
                co_return;
            }
        } else {
            float t = 0;
            // The first step is drawn at t = 0, before any wait; time then grows by the frame's
            // delta.
            while (OpenStep(t)) {
                t += DeltaTime();
                co_await engine::EndOfFrame();
                if (!self) {
                    co_return;
                }
            }
            if (animAlpha) {
                SetOpacity(1);
            }
            if (animScale) {
                SetScale(1);
            }
        }
    }
    // Reached by the instant, clip and curve paths alike, so each ends fully opaque, at full scale
    // and accepting input, even if a channel was not animated.
    SetOpacity(1);
    SetGroupInput(true);
    _isAnimating = false;
    SetScale(1);
}

engine::Routine BaseViewController::Close(bool instant) {
    engine::Weak<BaseViewController> self(this);
    // Subscribers are told before the animation starts, and one of them may destroy the view,
    // hence the check that follows.
    _onClosingBegin.Raise(this);
    if (!self) {
        co_return;
    }
    if (viewType == ViewType::Screen) {
        instant = true;
    }
    if (!instant) {
        if (dialogAnimation && hideClip) {
            dialogAnimation->Play(hideClip->name);
            co_await engine::Seconds(hideClip->length);
            if (!self) {
                co_return;
            }
        } else {
            float t = 0;
            while (CloseStep(t, true)) {
                t += DeltaTime();
                co_await engine::EndOfFrame();
                if (!self) {
                    co_return;
                }
            }
            if (animAlpha && viewGroup) {
                SetOpacity(0);
            }
            if (animScale) {
                SetScale(0);
            }
        }
    }
    if (!self) {
        co_return;
    }
    // The view is already invisible when the closed event is raised, so subscribers can open
    // something else without an overlap on screen.
    SetScale(0);
    SetOpacity(0);
    _isAnimating = false;
    onClosedInternal();
    // A subscriber of the closed event may have destroyed the view already; only a surviving one
    // is destroyed here.
    if (self) {
        engine::SceneObject::Destroy(&Object());
    }
}

void BaseViewController::onClosedInternal() {
    _onClosed.Raise(this);
}

void BaseViewController::StartDisplay(bool instant) {
    if (_isAnimating) {
        return;
    }
    _isAnimating = true;
    // Activation has to precede the ActiveInHierarchy() test below, which still fails when a
    // parent is inactive.
    Object().SetActive(true);
    // Input stays off while the view is appearing; display_co or the instant branch turns it back
    // on.
    SetGroupInput(false);
    if (instant) {
        SetScale(1);
        SetOpacity(1);
        SetGroupInput(true);
        _isAnimating = false;
    } else if (Object().ActiveInHierarchy()) {
        StartRoutine(display_co());
    }
}

void BaseViewController::StartHide(bool instant) {
    if (_isAnimating) {
        return;
    }
    _isAnimating = true;
    SetGroupInput(true);
    if (instant) {
        // The weak reference is taken before the event because a subscriber may destroy the view.
        engine::Weak<BaseViewController> self(this);
        onClosedInternal();
        if (self) {
            engine::SceneObject::Destroy(&Object());
        }
    } else if (Object().ActiveInHierarchy()) {
        // Here the closed event comes before the hide animation, whereas Close() raises it
        // afterwards. This path also ends with a deactivated object, not a destroyed one.
        onClosedInternal();
        StartRoutine(hide_co());
    }
}

engine::Routine BaseViewController::display_co() {
    if (dialogAnimation && showClip) {
        dialogAnimation->Play(showClip->name);
        co_await engine::Seconds(showClip->length);
    } else {
        float t = 0;
        while (OpenStep(t)) {
            t += DeltaTime();
            co_await engine::EndOfFrame();
        }
        // Only the animated channels are brought to their end value; unlike Open(), an untouched
        // opacity or scale keeps what it had.
        if (animAlpha) {
            SetOpacity(1);
        }
        if (animScale) {
            SetScale(1);
        }
    }
    SetGroupInput(true);
    _isAnimating = false;
}

engine::Routine BaseViewController::hide_co() {
    if (dialogAnimation && hideClip) {
        dialogAnimation->Play(hideClip->name);
        co_await engine::Seconds(hideClip->length);
    } else {
        float t = 0;
        while (CloseStep(t, false)) {
            t += DeltaTime();
            co_await engine::EndOfFrame();
        }
        if (animAlpha) {
            SetOpacity(0);
        }
        if (animScale) {
            SetScale(0);
        }
    }
    // The flag is cleared before deactivation, so a later StartDisplay, which activates the object
    // again, is not refused.
    _isAnimating = false;
    Object().SetActive(false);
}

void BaseViewController::StartBlockingOperation(std::optional<std::string> description) {
    // The description is moved into the signal; an empty optional is passed on as such.
    Dispatch(UiBlockingOperationStart{std::move(description)});
}

void BaseViewController::EndBlockingOperation(std::optional<std::string> description) {
    Dispatch(UiBlockingOperationEnd{std::move(description)});
}

void BaseViewController::HandleCloseButton() {
    if (IsCloseEnable() && _iuiService != nullptr) {
        // Asks the UI service to close the view by its id instead of starting Close() directly;
        // without a service the press does nothing.
        _iuiService->CloseDialog(_viewUID);
    }
}

}  // namespace Vant::Games::Core
