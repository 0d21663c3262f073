/*
 * Draws the game's fixed shapes as white textures with coverage in alpha, and assembles buttons
 * and panel shadows from them. A fixed shape's getter looks in the current runtime's cache, draws
 * the texture on the first request and hands out the same shared pointer from then on. Rounded
 * rectangles depend on size and radius, so they bypass that cache and go straight to ui_shapes.
 * The two builders stack these textures with the framework's helpers, and the colour given to the
 * picture tints the white.
 */
#include "game/game_style.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"

namespace GameStyle {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Texture;
using engine::Vector2;

using engine::ui_shapes::SegmentDistance;

// White pixels whose alpha is coverage(x, y) for pixel centres.
template <typename F>
std::shared_ptr<Texture> Shape(int width, int height, F coverage) {
    return engine::ui_shapes::FromCoverage(width, height, coverage);
}

// The shapes of one runtime; textures go with it.
struct Shapes {
    explicit Shapes(engine::Runtime&) {}
    std::shared_ptr<Texture> solid, circle, triangle, play, cross, spark, ring;
};

Shapes& Cache() {
    return engine::Runtime::Current().Extension<Shapes>();
}

}  // namespace

std::shared_ptr<engine::Texture> RoundedRectTexture(Vector2 size, float radius) {
    return engine::ui_shapes::RoundedRect(size, radius);
}

std::shared_ptr<engine::Texture> SolidTexture() {
    // A reference to the cached pointer, so the assignment below fills the cache; with a copy each
    // call would draw a new texture.
    auto& t = Cache().solid;
    if (!t) {
        t = Shape(4, 4, [](float, float) { return 1.0f; });
    }
    return t;
}

std::shared_ptr<engine::Texture> TriangleTexture() {
    auto& t = Cache().triangle;
    if (!t) {
        // Apex at the top centre (rows run from the top), base along the bottom.
        t = Shape(128, 128, [](float x, float y) {
            // Half the width at row y: 0 at y = 4, 31 at y = 64, 62 at y = 124.
            float halfWidth = 62.0f * (y - 4) / 120.0f;
            float d = std::min({halfWidth - std::fabs(x - 64), 124.0f - y, y - 4});
            // The added half puts coverage 0.5 exactly on the outline, which softens the edge over
            // about one texel.
            return d + 0.5f;
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> CircleTexture() {
    auto& t = Cache().circle;
    if (!t) {
        t = Shape(128, 128, [](float x, float y) {
            // Coverage is 1 at 63 texels from the centre, 0.5 at 63.5 and 0 at 64.
            return 63.5f - Vector2::Distance({x, y}, {64, 64}) + 0.5f;
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> PlayTexture() {
    auto& t = Cache().play;
    if (!t) {
        // A right-pointing triangle with softened edges (rows run from the top).
        const Vector2 a{34, 22}, b{34, 106}, c{108, 64};
        t = Shape(128, 128, [=](float x, float y) {
            auto edge = [](Vector2 p, Vector2 u, Vector2 v) {
                Vector2 d = v - u;
                float len = std::hypot(d.x, d.y);
                // Cross product over edge length gives the signed distance to the edge's line. For
                // a to b it reduces to p.x - 34.
                return ((p.x - u.x) * d.y - (p.y - u.y) * d.x) / len;
            };
            Vector2 p{x, y};
            // With rows running down, a, b, c go clockwise on screen: inside is where every edge distance is
            // positive.
            float inside = std::min({edge(p, a, b), edge(p, b, c), edge(p, c, a)});
            return inside + 0.5f;
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> CrossTexture() {
    auto& t = Cache().cross;
    if (!t) {
        t = Shape(128, 128, [](float x, float y) {
            Vector2 p{x, y};
            float d =
                std::min(SegmentDistance(p, {24, 24}, {104, 104}), SegmentDistance(p, {104, 24}, {24, 104}));
            // The nearer stroke wins, so the two diagonals merge into one shape, each reaching 11
            // texels either side of its line.
            return 11.0f - d + 0.5f;
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> SparkTexture() {
    auto& t = Cache().spark;
    if (!t) {
        t = Shape(64, 64, [](float x, float y) {
            float d = Vector2::Distance({x, y}, {32, 32}) / 31.5f;
            // Clamped before the power because the corners lie beyond d = 1, and a negative base
            // with a fractional exponent is NaN. Halfway out the alpha is about 0.33, so the glow
            // gathers in the middle.
            return std::pow(engine::Clamp01(1 - d), 1.6f);
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> RingTexture() {
    auto& t = Cache().ring;
    if (!t) {
        // A band 10 texels wide at radius 54, fading out over 6 texels either side.
        t = Shape(128, 128, [](float x, float y) {
            float d = std::fabs(Vector2::Distance({x, y}, {64, 64}) - 54.0f);
            // At radius 62, d is 8 and the alpha is 0.5.
            return engine::Clamp01(1 - std::max(0.0f, d - 5) / 6);
        });
    }
    return t;
}

std::pair<engine::Button*, engine::Text*> FilledButton(SceneObject& container, const char* name, Color colour,
                                                       Vector2 size, bool round) {
    auto& o = container.CreateChild(name);
    Stretched(o);
    // The radius is half the height up to 48: a height of 80 gives 40, fully rounded ends, while
    // 150 gives 48. The circle ignores `size` and stretches with the container, so it stays round
    // only in a square one.
    Picture(o, round ? CircleTexture() : RoundedRectTexture(size, std::min(size.y * 0.5f, 48.0f)), colour);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(Color{0.82f, 0.82f, 0.82f, 1});
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, LabelSize, true, OnColour);
    return {&button, &label};
}

void PanelShadow(SceneObject& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto& shadow = parent.CreateChild("Shadow");
    // The same enlarged size goes to the texture below, so the corners keep their proportions.
    Placed(shadow, anchor, pos + Vector2{0, -12}, size + Vector2{24, 24});
    // Not a raycast target, so the shadow takes no touches meant for what is around the panel.
    Picture(shadow, RoundedRectTexture(size + Vector2{24, 24}, 60), Shadow).SetRaycastTarget(false);
}

}  // namespace GameStyle
