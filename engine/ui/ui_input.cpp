/*
 * Maps pointer positions to UI graphics and their controls, and tracks one press per runtime from
 * pointer down to pointer up. Hit testing, hover queries and both pointer steps share one topmost
 * search over a freshly built draw list. PointerDown must come before PointerUp, since a release
 * with no stored press does nothing.
 */
#include "engine/ui/ui_input.h"

#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/weak.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_control.h"

namespace engine {

namespace {
// The UI input state of one runtime: the control pressed and not yet released, and the draw list hit tests
// rebuild (kept so a query allocates little).
struct UIPressState : RuntimeExtension<UIPressState> {
    explicit UIPressState(Runtime&) {}
    Weak<UIControl> pressed;
    DrawList list;
};

// Walks up from the graphic so that a child picture or label acts for its control. Disabled
// controls are passed over, and the walk ends after the canvas object, so controls above it are
// not found.
UIControl* ControlFor(Graphic& graphic, const Canvas* canvas) {
    for (SceneObject* o = &graphic.Object(); o != nullptr; o = o->Parent()) {
        for (auto* s : o->GetComponents<UIControl>()) {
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

UIHit UIInput::TopmostAt(Vector2 p) {
    if (!Runtime::HasCurrent()) {
        return {};
    }
    DrawList& list = UIPressState::Current().list;
    list.Build(Runtime::Current(), Camera::Main());
    for (std::size_t ci = list.CanvasCount(); ci-- > 0;) {
        const UICanvasBatch& batch = list.Canvas(ci);
        if (!batch.canvas->ReceivesInput()) {
            continue;
        }
        for (auto it = batch.items.rbegin(); it != batch.items.rend(); ++it) {
            // A graphic skipped here lets the point through to the entries behind it.
            if (!it->graphic->RaycastTarget() || !it->group.blocksInput ||
                !it->graphic->IsActiveAndEnabled()) {
                continue;
            }
            if (it->localToScreen.Determinant() == 0 ||
                !it->rect.Contains(it->localToScreen.Inverse().Apply(p))) {
                continue;
            }
            UIHit hit;
            hit.graphic = it->graphic;
            UIControl* s = ControlFor(*it->graphic, batch.canvas);
            if (s != nullptr && s->InteractableInHierarchy()) {
                hit.control = s;
            }
            // The first graphic containing the point ends the search, even when it has no usable
            // control.
            return hit;
        }
    }
    return {};
}

bool UIInput::IsOverUI(Vector2 p) {
    return static_cast<bool>(TopmostAt(p));
}

bool UIInput::IsOverInteractable(Vector2 p) {
    return TopmostAt(p).control != nullptr;
}

bool UIInput::PointerDown(Vector2 p) {
    // A press still pending is released without a tap, so at most one control is held at a time.
    CancelPress();
    UIHit hit = TopmostAt(p);
    if (hit.control != nullptr) {
        UIPressState::Current().pressed = hit.control;
        hit.control->SetPressed(true);
    }
    // True for a hit on a plain graphic too, whereas PointerUp returns true only when a control
    // was tapped.
    return static_cast<bool>(hit);
}

bool UIInput::PointerUp(Vector2 p) {
    UIPressState* state = UIPressState::CurrentOrNull();
    if (state == nullptr) {
        return false;
    }
    UIControl* pressed = state->pressed.Get();
    state->pressed.Reset();
    if (pressed == nullptr) {
        return false;
    }
    pressed->SetPressed(false);
    // Searched again at the release point: pressing one button and releasing over another taps
    // neither.
    UIHit hit = TopmostAt(p);
    if (hit.control != pressed || !pressed->InteractableInHierarchy()) {
        return false;
    }
    pressed->OnTap();
    return true;
}

bool UIInput::Tap(Vector2 p) {
    PointerDown(p);
    return PointerUp(p);
}

void UIInput::CancelPress() {
    UIPressState* state = UIPressState::CurrentOrNull();
    if (state == nullptr) {
        return;
    }
    // The weak reference yields null if the control is gone, and then only the reference is
    // cleared.
    if (UIControl* s = state->pressed.Get()) {
        s->SetPressed(false);
    }
    state->pressed.Reset();
}

}  // namespace engine
