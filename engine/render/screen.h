#pragma once
// Size of the render target in pixels. The render system sets it every frame; UI layout and hit testing
// read it between frames. Screen pixels have the origin at the bottom-left, y up.

#include "engine/base/math.h"

namespace engine {

class Screen {
  public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    static Vector2 Size() { return {static_cast<float>(s_width), static_cast<float>(s_height)}; }
    static void SetSize(int width, int height) {
        s_width = width > 0 ? width : 1;
        s_height = height > 0 ? height : 1;
    }

  private:
    static inline int s_width = 1080;
    static inline int s_height = 1920;
};

}  // namespace engine
