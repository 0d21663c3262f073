#pragma once
// The root of a UI tree. A screen-space overlay canvas lays its children out in reference pixels: its size
// is the screen size divided by the scale factor, which blends (in log space) between matching the
// reference width and the reference height of a portrait 1080x1920 layout. A world-space canvas is a
// rectangle of its own size delta in world units, placed by its transform and seen through the main
// camera. World-space canvases draw after the world sprites, overlay canvases after those; within each
// kind the sorting order decides (ties keep hierarchy order).

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
  public:
    CanvasRenderMode RenderMode() const { return _mode; }
    void SetRenderMode(CanvasRenderMode mode) { _mode = mode; }
    bool IsWorldSpace() const { return _mode == CanvasRenderMode::WorldSpace; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r) { _reference = r; }
    // 0 matches the width, 1 the height; 0.5 (the default) keeps a portrait layout usable on both tall
    // phones and wide tablets.
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m) { _match = Clamp01(m); }
    // Taps are tested against this canvas's graphics.
    bool ReceivesInput() const { return _receivesInput; }
    void SetReceivesInput(bool r) { _receivesInput = r; }

    // Screen pixels per canvas unit (1 for world-space canvases).
    float ScaleFactor() const;
    float ScaleFactorFor(Vector2 screenSize) const;

  private:
    CanvasRenderMode _mode = CanvasRenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Vector2 _reference{1080, 1920};
    float _match = 0.5f;
    bool _receivesInput = true;
};

}  // namespace engine
