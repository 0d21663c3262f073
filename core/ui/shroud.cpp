/*
 * Runs the backdrop's fades as frame-by-frame routines and passes taps on to the linked
 * controller. A caller links the controller with initialize, then runs show, which lets taps
 * through once the fade-in ends, and later hide, which stops them at once, raises onClosed and
 * destroys the scene object. Both routines hold a weak reference to the shroud, because it can be
 * destroyed during a wait between frames.
 */
#include "core/ui/shroud.h"

#include "core/app.h"
#include "engine/base/type_name.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

ENGINE_TYPE_NAME(Vant::Games::Core::Shroud, "Vant.Games.Core.Shroud");

namespace Vant::Games::Core {

namespace {
float DeltaTime() {
    return engine::Runtime::Current().GetClock().DeltaTime();
}
}  // namespace

void Shroud::OnCreate() {
    if (engine::Button* b = button.Get()) {
        b->AddListener(engine::Delegate<void()>::Bind<&Shroud::OnButtonClick>(this));
    }
}

Shroud& Shroud::initialize(IViewController* linkedController) {
    _linkedController = linkedController;
    _linkedLife = dynamic_cast<engine::Component*>(linkedController);
    return *this;
}

IViewController* Shroud::LinkedController() const {
    // A controller that is not a component cannot be seen destroyed; it is trusted as it is.
    if (_linkedController != nullptr && dynamic_cast<engine::Component*>(_linkedController) != nullptr &&
        !_linkedLife) {
        return nullptr;
    }
    return _linkedController;
}

void Shroud::OnButtonClick() {
    if (!_isInteractable) {
        return;
    }
    if (IViewController* controller = LinkedController()) {
        controller->OnShroudClicked();
    } else {
        App::LogError("The Shroud item does not have a dialog controller linked");
    }
}

void Shroud::SetImageColor(engine::Color color) {
    if (engine::Image* image = shroudImage.Get()) {
        image->SetColor(color);
    }
}

engine::Routine Shroud::show(float duration) {
    engine::Weak<Shroud> self(this);
    // A fade-out begun during this fade-in raises the count, say from 0 to 1; the mismatch after
    // the next wait ends this routine before it can re-enable taps.
    const int hides = _hideCount;
    _isInteractable = false;
    if (engine::Image* image = shroudImage.Get()) {
        image->SetEnabled(true);
    }
    if (engine::OpacityGroup* group = shroudGroup.Get()) {
        group->SetInteractable(true);
        group->SetBlocksInput(true);
    }
    if (duration > 0) {
        float t = 0;
        while (t < duration) {
            SetImageColor(shroudColor * engine::Clamp01(t / duration));
            t += DeltaTime();
            co_await engine::NextFrame();
            if (!self || _hideCount != hides) {
                co_return;
            }
        }
    }
    // The loop stops short of a full-strength step, so the exact colour is set here; a zero
    // duration comes straight to this line.
    SetImageColor(shroudColor);
    _isInteractable = true;
}

engine::Routine Shroud::hide(float duration) {
    engine::Weak<Shroud> self(this);
    ++_hideCount;
    _isInteractable = false;
    if (!(duration > 0)) {
        // Listeners run while the shroud still exists; one of them may destroy it, hence the check
        // before destroy().
        _onClosed.Raise(this);
        if (self) {
            destroy();
        }
        co_return;
    }
    const engine::Color from = shroudColor;
    const engine::Color to{0, 0, 0, 0};
    float t = 0;
    while (t < duration) {
        const float k = engine::Clamp01(t / duration);
        // Halfway through, k is 0.5 and the default alpha of 0.85 is drawn as 0.425.
        SetImageColor(from + (to - from) * k);
        t += DeltaTime();
        co_await engine::NextFrame();
        if (!self) {
            // Destruction during the fade ends the routine without raising onClosed.
            co_return;
        }
    }
    _onClosed.Raise(this);
    if (self) {
        destroy();
    }
}

void Shroud::destroy() {
    if (!IsDestroyed()) {
        engine::SceneObject::Destroy(&Object());
    }
}

}  // namespace Vant::Games::Core
