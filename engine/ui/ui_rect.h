#pragma once
// An anchored rectangle. Inside a parent rectangle the anchors (normalised corners of the parent) give a
// reference area; the size is that area plus `SizeDelta`, and the pivot (normalised within the rectangle)
// sits at `AnchoredPosition` from the reference point. The rectangle drives its transform's local x and y;
// a move of the transform made directly is adopted into the anchored position at the next layout.
// World corners are in screen pixels under an overlay canvas and in world units elsewhere.

#include <array>

#include "engine/base/math.h"
#include "engine/render/affine2d.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;

class UIRect : public Component {
  public:
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 p);
    Vector2 AnchoredPosition();
    void SetAnchoredPosition(Vector2 p);
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 s);
    // Stretches to fill the parent exactly.
    void Stretch();

    // The rectangle in its own local space (the pivot at the origin).
    Rect LocalRect() const;
    Vector2 Size() const { return LocalRect().Size(); }
    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> WorldCorners();
    void GetWorldCorners(Vector3 out[4]);
    // Local space to world (screen pixels for an overlay canvas, world units otherwise).
    Affine2D LocalToWorld();
    // Local space to screen pixels (through the main camera for world-space canvases).
    Affine2D LocalToScreen();
    // Axis-aligned bounds in screen pixels.
    Rect ScreenRect();
    bool ContainsScreenPoint(Vector2 screen);

    // The canvas whose tree holds this rectangle (the nearest one above, or on, its object).
    Canvas* GetCanvas() const;
    // The parent's rectangle, if the parent object has one.
    UIRect* ParentRect() const;
    // Brings the transform in line with the anchors; the parent must already be laid out.
    void Layout();

  private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100, 100};
    Vector2 _written;
    bool _hasWritten = false;
    void LayoutChain();
};

}  // namespace engine
