#pragma once
// A runtime drawn into a memory surface by the software renderer, so frames are exact and repeatable.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace testsupport {

class RenderTest : public EngineTest {
  protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 400;

    RenderTest() : _renderer(engine::RenderSystem::ForSurface(kWidth, kHeight)) {
        _renderer->Install(Rt().Loop());
    }

    engine::RenderSystem& Renderer() { return *_renderer; }
    // A camera at the origin showing `halfHeight` world units above and below the centre.
    engine::Camera& MakeCamera(float halfHeight, engine::Color background = engine::Color::Black()) {
        auto& o = engine::SceneObject::Create("Camera");
        o.GetTransform().SetPosition({0, 0, -10});
        auto& cam = o.AddComponent<engine::Camera>();
        cam.SetOrthographicSize(halfHeight);
        cam.SetBackgroundColor(background);
        cam.SetMain();
        return cam;
    }
    engine::Color Pixel(int x, int y) { return _renderer->PixelAt(x, y); }

  private:
    std::unique_ptr<engine::RenderSystem> _renderer;
};

// Channels compared as bytes, within `tolerance` steps of 255.
inline ::testing::AssertionResult ColorNear(engine::Color actual, engine::Color expected, int tolerance = 2) {
    auto b = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    int d[4] = {b(actual.r) - b(expected.r), b(actual.g) - b(expected.g), b(actual.b) - b(expected.b),
                b(actual.a) - b(expected.a)};
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure()
                   << "colour (" << b(actual.r) << ", " << b(actual.g) << ", " << b(actual.b) << ", "
                   << b(actual.a) << ") is not near (" << b(expected.r) << ", " << b(expected.g) << ", "
                   << b(expected.b) << ", " << b(expected.a) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// RGBA texels every one of which differs from its neighbours, so any shift or rounding shows; every alpha
// is `alpha`.
inline std::vector<std::uint8_t> PatternPixels(int w, int h, std::uint8_t alpha) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        px[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 9));
    }
    for (std::size_t i = 3; i < px.size(); i += 4) {
        px[i] = alpha;
    }
    return px;
}

}  // namespace testsupport
