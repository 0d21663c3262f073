/*
 * Draws the UI's basic shapes in code and assembles simple widgets from them. A texture getter
 * looks in the current runtime's cache and, on the first request, has Shape rasterise a coverage
 * function into white texels with varying alpha. Because the texels are white, one texture serves
 * every colour: Picture applies the tint on the image. The layout helpers add a rect to an object,
 * and FilledButton and PanelShadow combine rects, pictures and labels into finished pieces.
 */
#include "game/ui/game_style.h"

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

namespace GameStyle {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Texture;
using engine::UIRect;
using engine::Vector2;

// Clamping here lets coverage functions return values below 0 or above 1, so they can hand back a
// plain distance. 0.5 becomes 128.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(engine::Clamp01(v) * 255));
}

// White pixels whose alpha is coverage(x, y) for pixel centres.
template <typename F>
std::shared_ptr<Texture> Shape(int width, int height, F coverage) {
    // Filling with 255 sets the colour channels to white once; the loop then writes just the alpha
    // byte. The cast comes first so the product is not computed in int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            px[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = Byte(coverage(x + 0.5f, y + 0.5f));
        }
    }
    return Texture::FromPixels(width, height, std::move(px));
}

// Signed distance to the outline, negative inside, turned into a ramp one texel wide. With w = h =
// 100 and r = 20, the point (99.5, 50) gives qx = 19.5, qy = -30 and d = -0.5, so coverage is 1;
// on the edge at x = 100 it is 0.5.
float RoundedRectCoverage(float x, float y, float w, float h, float r) {
    float qx = std::fabs(x - w / 2) - (w / 2 - r);
    float qy = std::fabs(y - h / 2) - (h / 2 - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
    return 0.5f - d;
}

// Distance from p to the segment ab.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    // Clamping the projection to the segment gives strokes round ends. The two ends must differ,
    // or this divides by zero.
    float t = engine::Clamp01(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y));
    return Vector2::Distance(p, a + ab * t);
}

// The shapes of one runtime; textures go with it.
struct Shapes {
    explicit Shapes(engine::Runtime&) {}
    std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>> rounded;
    std::shared_ptr<Texture> solid, circle, triangle, play, cross, spark, ring;
};

Shapes& Cache() {
    return engine::Runtime::Current().Extension<Shapes>();
}

}  // namespace

// Drawn at half the requested size, with the radius held to half the shorter side: {170, 96} with
// radius 48 becomes 85 x 48 texels with radius 24. The key holds the rounded numbers, so a width
// of 169 shares that texture.
std::shared_ptr<engine::Texture> RoundedRectTexture(Vector2 size, float radius) {
    int w = std::max(4, static_cast<int>(std::lround(size.x / 2)));
    int h = std::max(4, static_cast<int>(std::lround(size.y / 2)));
    int r = std::max(1, std::min(static_cast<int>(std::lround(radius / 2)), std::min(w, h) / 2));
    auto& slot = Cache().rounded[{w, h, r}];
    if (!slot) {
        slot = Shape(
            w, h, [=](float x, float y) { return RoundedRectCoverage(x, y, float(w), float(h), float(r)); });
    }
    return slot;
}

std::shared_ptr<engine::Texture> SolidTexture() {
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
            // The half width grows from 0 at y = 4 to 62 at y = 124, so the base spans x = 2 to
            // 126.
            float halfWidth = 62.0f * (y - 4) / 120.0f;
            float d = std::min({halfWidth - std::fabs(x - 64), 124.0f - y, y - 4});
            return d + 0.5f;
        });
    }
    return t;
}

std::shared_ptr<engine::Texture> CircleTexture() {
    auto& t = Cache().circle;
    if (!t) {
        t = Shape(128, 128, [](float x, float y) {
            // Full at radius 63 and gone at 64, so the soft edge ends exactly at the texture's
            // border.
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
                // Dividing by the length gives a distance in texels, so all three edges soften
                // equally. The sign depends on corner order: reversing it would leave the whole
                // texture blank.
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
            // The nearer of the two diagonals counts, which merges them into one cross with
            // strokes 22 texels thick.
            float d =
                std::min(SegmentDistance(p, {24, 24}, {104, 104}), SegmentDistance(p, {104, 24}, {24, 104}));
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
            // The clamp must come before pow: in the corners 1 - d is negative, and a fractional
            // power of that is not a number. Halfway out the alpha is already down to about 0.33.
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
            return engine::Clamp01(1 - std::max(0.0f, d - 5) / 6);
        });
    }
    return t;
}

UIRect& Stretched(SceneObject& o) {
    auto& r = o.AddComponent<UIRect>();
    r.Stretch();
    return r;
}

// Both anchors are the same point, so size is the real size and pos an offset from that point. A
// caller that later spreads the anchors turns size into an addition to the stretched span, where 0
// means the parent's full width.
UIRect& Placed(SceneObject& o, Vector2 anchor, Vector2 pos, Vector2 size, Vector2 pivot) {
    auto& r = o.AddComponent<UIRect>();
    r.SetAnchors(anchor, anchor);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return r;
}

engine::Image& Picture(SceneObject& o, const std::shared_ptr<Texture>& texture, Color c) {
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(engine::Sprite::Create(texture));
    image.SetColor(c);
    return image;
}

engine::Text& Label(SceneObject& o, float size, bool bold, Color c) {
    auto& text = o.AddComponent<engine::Text>();
    text.SetFontSize(size);
    text.SetBold(bold);
    text.SetColor(c);
    text.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);
    return text;
}

std::pair<engine::Button*, engine::Text*> FilledButton(SceneObject& container, const char* name, Color colour,
                                                       Vector2 size, bool round) {
    auto& o = container.CreateChild(name);
    Stretched(o);
    // The button fills its container, so size should match the container's or the corners come out
    // distorted. Corners stop growing at 48: a button 80 high gets 40, one 132 high gets 48. A
    // round button ignores size.
    Picture(o, round ? CircleTexture() : RoundedRectTexture(size, std::min(size.y * 0.5f, 48.0f)), colour);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(Color{0.82f, 0.82f, 0.82f, 1});
    // The finish dialog finds this child by the name "Text" to shift or retext the label, so
    // renaming it breaks that lookup.
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, LabelSize, true, OnColour);
    return {&button, &label};
}

// Call this before creating the panel: later siblings are drawn on top, so the shadow would
// otherwise cover it.
void PanelShadow(SceneObject& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto& shadow = parent.CreateChild("Shadow");
    Placed(shadow, anchor, pos + Vector2{0, -12}, size + Vector2{24, 24});
    // The shadow reaches past the panel, so it must not catch taps meant for what lies behind.
    Picture(shadow, RoundedRectTexture(size + Vector2{24, 24}, 60), Shadow).SetRaycastTarget(false);
}

}  // namespace GameStyle
