#pragma once
// What a frame draws, in order: the world sprites (by sorting order, ties in hierarchy order), then the
// world-space canvases, then the overlay canvases (each kind by sorting order), each canvas's graphics in
// hierarchy order. Building it also lays out every rectangle. Hit testing walks the same list backwards,
// so what is drawn on top is what a tap reaches first.

#include <vector>

#include "engine/render/affine2d.h"
#include "engine/ui/opacity_group.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;
class Runtime;
class SceneObject;
class SpriteRenderer;

struct UIDrawItem {
    Graphic* graphic = nullptr;
    Affine2D localToScreen;
    Rect rect;
    OpacityGroup::State group;
};

struct UICanvasBatch {
    Canvas* canvas = nullptr;
    int hierarchyIndex = 0;
    std::vector<UIDrawItem> items;
};

class DrawList {
  public:
    // `camera` is the view for sprites and world-space canvases (none: those are left out).
    void Build(Runtime& runtime, const Camera* camera);

    const std::vector<SpriteRenderer*>& Sprites() const { return _sprites; }
    // Canvases in draw order (only the first `CanvasCount()` entries are in use).
    const std::vector<UICanvasBatch>& Canvases() const { return _canvases; }
    std::size_t CanvasCount() const { return _canvasCount; }
    const UICanvasBatch& Canvas(std::size_t i) const { return _canvases[_order[i]]; }

  private:
    struct WalkState {
        int batch = -1;  // index into _canvases, -1 outside canvases
        Affine2D toScreen;
        OpacityGroup::State group;
    };
    void Walk(SceneObject& object, WalkState state);
    UICanvasBatch& NewBatch(engine::Canvas* canvas);

    const Camera* _camera = nullptr;
    Affine2D _worldToScreen;
    std::vector<SpriteRenderer*> _sprites;
    std::vector<UICanvasBatch> _canvases;  // reused between frames
    std::vector<std::size_t> _order;
    std::size_t _canvasCount = 0;
    int _hierarchyCounter = 0;
};

}  // namespace engine
