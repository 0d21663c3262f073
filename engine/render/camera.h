#pragma once
// An orthographic camera looking down -z at the xy plane. The view is `OrthographicSize` world units from
// the centre to the top edge; the width follows the aspect of the target (pixel width / pixel height).
// Screen coordinates are pixels with the origin at the bottom-left, y up.

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {

class Camera : public Component {
  public:
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    // Render target size in pixels; the backend sets it from the window or offscreen frame.
    int PixelWidth() const { return _pixelWidth; }
    int PixelHeight() const { return _pixelHeight; }
    void SetPixelSize(int width, int height) {
        _pixelWidth = width;
        _pixelHeight = height;
    }
    float Aspect() const { return _pixelHeight > 0 ? static_cast<float>(_pixelWidth) / _pixelHeight : 1.0f; }
    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color c) { _background = c; }
    // Bit mask of render layers this camera draws (all by default).
    unsigned CullingMask() const { return _cullingMask; }
    void SetCullingMask(unsigned mask) { _cullingMask = mask; }

    // World rectangle currently visible.
    Rect ViewRect() const;
    Vector2 WorldToScreen(Vector3 world) const;
    // The point on the plane `distance` units in front of the camera (z = camera z + distance).
    Vector3 ScreenToWorld(Vector2 screen, float distance = 0) const;
    // Where the screen ray meets the plane z = planeZ.
    Vector3 ScreenToWorldOnPlane(Vector2 screen, float planeZ) const;

    // The camera tagged as the main one (the first enabled camera when none is tagged).
    static Camera* Main();
    void SetMain();

  protected:
    void OnDestroy() override;

  private:
    float _orthographicSize = 5;
    int _pixelWidth = 1080;
    int _pixelHeight = 1920;
    Color _background{0, 0, 0, 1};
    unsigned _cullingMask = ~0u;
    // Weak: a tagged camera may be destroyed without ever having run its creation step.
    static Weak<Camera> s_main;
};

}  // namespace engine
