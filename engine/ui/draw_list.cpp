/*
 * Turns the scene tree into sorted sprites and canvas batches. Build resets the counters and walks
 * from the roots; Walk passes its batch, matrix and opacity state down by value, so a branch
 * cannot affect its siblings. The walk order is hierarchy order, and the stable sorts afterwards
 * keep it for ties. The pointers gathered are not owned and describe the scene as it was during
 * Build.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <numeric>

#include "engine/render/camera.h"
#include "engine/render/camera_matrix.h"
#include "engine/render/render_layers.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/transform_matrix.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UICanvasBatch& DrawList::NewBatch(engine::Canvas* canvas) {
    // Batches from earlier frames are used again before new ones are made, and clearing the items
    // keeps their capacity.
    if (_canvasCount == _canvases.size()) {
        _canvases.emplace_back();
    }
    UICanvasBatch& b = _canvases[_canvasCount++];
    b.canvas = canvas;
    b.hierarchyIndex = _hierarchyCounter++;
    b.items.clear();
    return b;
}

void DrawList::Build(Runtime& runtime, const Camera* camera) {
    _camera = camera;
    _worldToScreen = camera ? WorldToScreenMatrix(*camera) : Affine2D::Identity();
    _sprites.clear();
    _canvasCount = 0;
    _hierarchyCounter = 0;
    for (SceneObject* root : runtime.Roots()) {
        Walk(*root, WalkState{});
    }
    std::stable_sort(_sprites.begin(), _sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
        return a->SortingOrder() < b->SortingOrder();
    });
    // Indexes are sorted in place of the batches, which keep their slots. Sizing to the count in
    // use leaves out old batches beyond it.
    _order.resize(_canvasCount);
    std::iota(_order.begin(), _order.end(), 0);
    std::stable_sort(_order.begin(), _order.end(), [this](std::size_t a, std::size_t b) {
        const engine::Canvas* ca = _canvases[a].canvas;
        const engine::Canvas* cb = _canvases[b].canvas;
        if (ca->IsWorldSpace() != cb->IsWorldSpace()) {
            // World-space canvases come first whatever their sorting order: a world canvas of
            // order 10 is drawn before an overlay of order 0.
            return ca->IsWorldSpace();
        }
        return ca->SortingOrder() < cb->SortingOrder();
    });
}

void DrawList::Walk(SceneObject& object, WalkState state) {
    // Returning here drops the whole subtree, sprites included.
    if (!object.ActiveSelf() || object.IsDestroyed()) {
        return;
    }
    engine::Canvas* canvas = nullptr;
    // The canvas is found before other components are handled, because it decides the batch and
    // matrix they use. A disabled canvas is passed over, so its graphics join the enclosing
    // canvas, if there is one.
    for (const auto& c : object.AllComponents()) {
        if (c->IsDestroyed() || !c->Enabled()) {
            continue;
        }
        if (auto* cv = dynamic_cast<engine::Canvas*>(c.get())) {
            canvas = cv;
            break;
        }
    }
    UIRect* rect = object.GetComponent<UIRect>();
    if (canvas != nullptr) {
        bool root = state.batch < 0;
        if (root && canvas->IsWorldSpace() && _camera == nullptr) {
            return;  // nothing to see it through
        }
        state.batch = static_cast<int>(&NewBatch(canvas) - _canvases.data());
        if (root) {
            // An outermost canvas sets up the matrix for its subtree: through the camera in world
            // space, from its rectangle if it has one, or else with its origin at the screen's
            // centre, (540, 960) on a 1080x1920 screen.
            if (canvas->IsWorldSpace()) {
                state.toScreen = _worldToScreen * WorldMatrix(object.GetTransform());
            } else if (rect != nullptr) {
                state.toScreen = rect->LocalToWorld();
            } else {
                float sf = canvas->ScaleFactor();
                Vector2 half = Screen::Size() / 2;
                state.toScreen = Affine2D::Translation(half) * Affine2D::Scaling({sf, sf});
            }
        } else {
            // A nested canvas continues its parent's matrix but has a batch of its own, so it is
            // sorted separately from its parent. Layout comes first, so the matrix is read from
            // the laid-out transform.
            if (rect != nullptr) {
                rect->Layout();
            }
            state.toScreen = state.toScreen * LocalMatrix(object.GetTransform());
        }
    } else if (state.batch >= 0) {
        if (rect != nullptr) {
            rect->Layout();
        }
        state.toScreen = state.toScreen * LocalMatrix(object.GetTransform());
    }

    // Opacity groups are applied in a pass before graphics are collected, so a group affects its
    // object's graphics even when it comes after them in the component list.
    for (const auto& c : object.AllComponents()) {
        if (c->IsDestroyed() || !c->Enabled()) {
            continue;
        }
        Component* comp = c.get();
        if (auto* g = dynamic_cast<OpacityGroup*>(comp)) {
            state.group = g->Apply(state.group);
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
            // Sprites do not depend on the batch, so one below a canvas is still drawn among the
            // world sprites.
            if (_camera != nullptr && sr->IsCreated() && sr->HasSomethingToDraw() &&
                RenderLayers::InMask(object.Layer(), _camera->CullingMask())) {
                _sprites.push_back(sr);
            }
        }
    }
    if (state.batch >= 0) {
        // Found by index, since batches may move in memory when the vector grows.
        UICanvasBatch& batch = _canvases[static_cast<std::size_t>(state.batch)];
        for (const auto& c : object.AllComponents()) {
            if (c->IsDestroyed() || !c->Enabled() || !c->IsCreated()) {
                continue;
            }
            if (auto* g = dynamic_cast<Graphic*>(c.get())) {
                Rect r = rect ? rect->LocalRect() : Rect{};
                batch.items.push_back({g, state.toScreen, r, state.group});
            }
        }
    }
    // Children come after the object's own graphics, so within a batch they are drawn over it, and
    // they inherit its group and matrix.
    object.ForEachChild([&](SceneObject& child) { Walk(child, state); });
}

}  // namespace engine
