/*
 * Finds the topmost graphic under a point and turns a press followed by a release into a tap on
 * the control that owns it. Each query rebuilds the runtime's draw list and walks it backwards, so
 * later entries win. The pressed control is held weakly between the two calls, and the release
 * taps it only if it is still the topmost usable control there.
 */
#include "engine/ui/ui_hit_test.h"

#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/weak.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {
// The UI input state of one runtime: the control pressed and not yet released, and the draw list hit tests
// rebuild (kept so a query allocates little).
struct UiPressState : RuntimeExtension<UiPressState> {
    explicit UiPressState(Runtime&) {}
    Weak<Selectable> pressed;
    DrawList list;
};

// Nearest enabled control on the graphic's object or its ancestors, up to and including the canvas
// object, so a label inside a button resolves to the button.
Selectable* ControlFor(Graphic& graphic, const Canvas* canvas) {
    for (SceneObject* o = &graphic.Object(); o != nullptr; o = o->Parent()) {
        for (auto* s : o->GetComponents<Selectable>()) {
            if (s->Enabled()) {
                return s;
            }
        }
        if (canvas != nullptr && &canvas->Object() == o) {
            break;
        }
    }
    return nullptr;
}
}  // namespace

UiHit UiInput::RaycastTopmost(Vector2 p) {
    if (!Runtime::HasCurrent()) {
        return {};
    }
    DrawList& list = UiPressState::Current().list;
    list.Build(Runtime::Current(), Camera::Main());
    // The index is unsigned, so it is tested before the decrement: 3 canvases give 2, 1, 0, and an
    // empty list is skipped.
    for (std::size_t ci = list.CanvasCount(); ci-- > 0;) {
        const UiCanvasBatch& batch = list.Canvas(ci);
        if (!batch.canvas->ReceivesInput()) {
            continue;
        }
        for (auto it = batch.items.rbegin(); it != batch.items.rend(); ++it) {
            if (!it->graphic->RaycastTarget() || !it->group.blocksInput ||
                !it->graphic->IsActiveAndEnabled()) {
                continue;
            }
            // A zero determinant, as from a scale of 0, has no inverse to bring the point into
            // local space.
            if (it->localToScreen.Determinant() == 0 ||
                !it->rect.Contains(it->localToScreen.Inverse().Apply(p))) {
                continue;
            }
            UiHit hit;
            hit.graphic = it->graphic;
            Selectable* s = ControlFor(*it->graphic, batch.canvas);
            // A control that is not interactable still yields a hit without a control: it blocks
            // what lies behind, and no control further up is tried.
            if (s != nullptr && s->IsInteractable()) {
                hit.control = s;
            }
            return hit;
        }
    }
    return {};
}

bool UiInput::IsOverUi(Vector2 p) {
    return static_cast<bool>(RaycastTopmost(p));
}

bool UiInput::IsOverInteractable(Vector2 p) {
    return RaycastTopmost(p).control != nullptr;
}

bool UiInput::PointerDown(Vector2 p) {
    CancelPress();
    UiHit hit = RaycastTopmost(p);
    if (hit.control != nullptr) {
        UiPressState::Current().pressed = hit.control;
        hit.control->SetPressed(true);
    }
    return static_cast<bool>(hit);
}

bool UiInput::PointerUp(Vector2 p) {
    UiPressState* state = UiPressState::CurrentOrNull();
    if (state == nullptr) {
        return false;
    }
    Selectable* pressed = state->pressed.Get();
    // Cleared before OnTap, so the handler finds no press pending.
    state->pressed.Reset();
    if (pressed == nullptr) {
        return false;
    }
    pressed->SetPressed(false);
    UiHit hit = RaycastTopmost(p);
    if (hit.control != pressed || !pressed->IsInteractable()) {
        return false;
    }
    pressed->OnTap();
    return true;
}

bool UiInput::Tap(Vector2 p) {
    PointerDown(p);
    return PointerUp(p);
}

void UiInput::CancelPress() {
    UiPressState* state = UiPressState::CurrentOrNull();
    if (state == nullptr) {
        return;
    }
    if (Selectable* s = state->pressed.Get()) {
        s->SetPressed(false);
    }
    state->pressed.Reset();
}

}  // namespace engine
