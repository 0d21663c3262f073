#include "game/game_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "core/services/game_options/dark_theme_controllers.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"

namespace GameLook {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Texture;
using engine::Vector2;

using engine::ui_shapes::Byte;
using engine::ui_shapes::SegmentDistance;

// White pixels whose alpha is coverage(x, y) for pixel centres.
template <typename Coverage>
std::shared_ptr<Texture> CoverageShape(int width, int height, Coverage coverage) {
    return engine::ui_shapes::FromCoverage(width, height, coverage);
}

// A white picture whose alpha is the coverage of a signed distance (negative inside), one pixel of soft
// edge.
template <typename Distance>
std::shared_ptr<engine::Sprite> DistanceSprite(int width, int height, Distance distance) {
    return engine::Sprite::Create(engine::ui_shapes::FromDistance(width, height, distance));
}

// Five-pointed star: inside when the point is inside the polygon of its ten corners; the distance is the
// distance to the nearest edge, signed.
float StarDistance(float x, float y, float size) {
    const float c = size / 2, outer = size / 2 - 2, inner = outer * 0.45f;
    Vector2 corners[10];
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        corners[i] = {c + r * std::cos(a), c - r * std::sin(a)};
    }
    Vector2 p{x, y};
    float best = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        best = std::min(best, SegmentDistance(p, corners[j], corners[i]));
        if ((corners[i].y > y) != (corners[j].y > y) &&
            x < (corners[j].x - corners[i].x) * (y - corners[i].y) / (corners[j].y - corners[i].y) +
                    corners[i].x) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

// A green disc with a white check and a thin white rim: the mark on a found cat, readable on any picture.
std::shared_ptr<engine::Sprite> CheckBadge(int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    const float c = static_cast<float>(size) / 2, k = static_cast<float>(size) / 96;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float r = (p - Vector2{c, c}).Length();
            float disc = engine::Clamp01(c - 1 - r + 0.5f);
            float inner = engine::Clamp01(c - 1 - 5 * k - r + 0.5f);
            float d = std::min(SegmentDistance(p, Vector2{26, 50} * k, Vector2{42, 66} * k),
                               SegmentDistance(p, Vector2{42, 66} * k, Vector2{72, 32} * k));
            float check = engine::Clamp01(7 * k - d + 0.5f);
            // White rim and check over the green inside.
            float white = std::max(disc - inner, check * inner);
            Color green = Go;
            float rr = green.r * (1 - white) + white, gg = green.g * (1 - white) + white,
                  bb = green.b * (1 - white) + white;
            std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                4;
            px[i] = Byte(rr);
            px[i + 1] = Byte(gg);
            px[i + 2] = Byte(bb);
            px[i + 3] = Byte(disc);
        }
    }
    return engine::Sprite::Create(engine::Texture::FromPixels(size, size, std::move(px)));
}

float CircleCoverage(float x, float y) {
    return 63.5f - Vector2::Distance({x, y}, {64, 64}) + 0.5f;
}

// A chip's shape as its texture holds it (CircleTexture, RoundedRectTexture): coverage bytes at texel
// centres, sampled as the renderer's bilinear filter samples them (edges clamped).
struct CoverageGrid {
    int width = 0, height = 0;
    std::vector<float> values;

    template <typename Coverage>
    CoverageGrid(int w, int h, Coverage coverage) : width(w), height(h) {
        values.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                values[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                       static_cast<std::size_t>(x)] =
                    Byte(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) / 255.0f;
            }
        }
    }
    float At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // `u`, `v` in texels from the top-left corner.
    float Sample(float u, float v) const {
        u -= 0.5f;
        v -= 0.5f;
        const float fu = std::floor(u), fv = std::floor(v);
        const int x = static_cast<int>(fu), y = static_cast<int>(fv);
        const float tu = u - fu, tv = v - fv;
        const float top = At(x, y) * (1 - tu) + At(x + 1, y) * tu;
        const float bottom = At(x, y + 1) * (1 - tu) + At(x + 1, y + 1) * tu;
        return top * (1 - tv) + bottom * tv;
    }
};

CoverageGrid ChipShape(const ChipLook& look) {
    if (look.radius < 0) {
        return CoverageGrid(128, 128, CircleCoverage);
    }
    // As engine::ui_shapes::RoundedRect draws it (RoundedRectTexture): half resolution. Worked out here,
    // not read from that texture, so a remake needs no runtime.
    const int w = std::max(4, static_cast<int>(std::lround(look.size.x / 2)));
    const int h = std::max(4, static_cast<int>(std::lround(look.size.y / 2)));
    const int r = std::clamp(static_cast<int>(std::lround(look.radius / 2)), 1, std::min(w, h) / 2);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h), fr = static_cast<float>(r);
    return CoverageGrid(w, h, [=](float x, float y) {
        return 0.5f - engine::ui_shapes::RoundedBoxDistance(x, y, fw, fh, fr);
    });
}

// Where the uncropped picture of a chip puts the chip's centre, and its size: room for the shadow below and
// the rim above, and two clear texels round it.
struct ChipFrame {
    int width, height;
    Vector2 centre;  // texels, rows from the top
};
ChipFrame FullFrame(const ChipLook& look, float scale) {
    const float top = std::max(ChipRimGrowth / 2, ChipShadowGrowth / 2 + ChipShadowOffset.y);
    const float bottom = std::max(ChipRimGrowth / 2, ChipShadowGrowth / 2 - ChipShadowOffset.y);
    const float side = std::max(ChipRimGrowth, ChipShadowGrowth) / 2 + std::fabs(ChipShadowOffset.x);
    const int w = static_cast<int>(std::ceil((look.size.x + 2 * side) * scale)) + 4;
    const int h = static_cast<int>(std::ceil((look.size.y + top + bottom) * scale)) + 4;
    return {w, h, {static_cast<float>(w) / 2, 2 + (look.size.y / 2 + top) * scale}};
}

// The chip's three layers drawn over one another on a clear target, as the renderer blends them (straight
// alpha; clear texels black, the shadow's colour), over the texels [x0, x1) x [y0, y1) of its full frame.
std::vector<std::uint8_t> ChipPixels(const ChipLook& look, float scale, int x0, int y0, int x1, int y1) {
    const CoverageGrid shape = ChipShape(look);
    const ChipFrame frame = FullFrame(look, scale);
    struct Layer {
        Vector2 centre, size;  // units from the chip's centre, y up
        Color color;
    };
    auto quantised = [](Color c) {
        return Color{Byte(c.r) / 255.0f, Byte(c.g) / 255.0f, Byte(c.b) / 255.0f, Byte(c.a) / 255.0f};
    };
    const Layer layers[] = {
        {ChipShadowOffset, look.size + Vector2{ChipShadowGrowth, ChipShadowGrowth}, quantised(Shadow)},
        {{0, 0}, look.size + Vector2{ChipRimGrowth, ChipRimGrowth}, quantised(look.rim)},
        {{0, 0}, look.size, quantised(look.face)},
    };
    const int w = x1 - x0, h = y1 - y0;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vector2 p{(static_cast<float>(x) + 0.5f - frame.centre.x) / scale,
                            (frame.centre.y - static_cast<float>(y) - 0.5f) / scale};
            float r = 0, g = 0, b = 0, a = 0;  // premultiplied
            for (const Layer& layer : layers) {
                const float u = (p.x - (layer.centre.x - layer.size.x / 2)) / layer.size.x;
                const float v = ((layer.centre.y + layer.size.y / 2) - p.y) / layer.size.y;
                // A layer's quad covers the pixel centres inside its rectangle, and nothing outside.
                if (u < 0 || u > 1 || v < 0 || v > 1) {
                    continue;
                }
                const float alpha = layer.color.a * shape.Sample(u * static_cast<float>(shape.width),
                                                                 v * static_cast<float>(shape.height));
                r = layer.color.r * alpha + r * (1 - alpha);
                g = layer.color.g * alpha + g * (1 - alpha);
                b = layer.color.b * alpha + b * (1 - alpha);
                a = alpha + a * (1 - alpha);
            }
            std::uint8_t* out = &px[(static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) +
                                     static_cast<std::size_t>(x - x0)) *
                                    4];
            if (a > 0) {
                out[0] = Byte(r / a);
                out[1] = Byte(g / a);
                out[2] = Byte(b / a);
            }
            out[3] = Byte(a);
        }
    }
    return px;
}

constexpr int kChipBand = 16;  // texel rows of one band of a chip's pieces

// Cuts a baked chip into bands: each band's quads span only its texels that are not clear (with one clear
// texel either side, so filtering at the edge reads what it read before), and the bands that cross the
// face's flat middle leave the largest rectangle of it to an opaque quad.
std::vector<BakedChip::Piece> ChipPieces(const std::vector<std::uint8_t>& px, int w, int h, Color face) {
    auto texel = [&](int x, int y) {
        return &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                   4];
    };
    const std::uint8_t fr = Byte(face.r), fg = Byte(face.g), fb = Byte(face.b);
    auto flat = [&](int x, int y) {
        const std::uint8_t* t = texel(x, y);
        return t[3] == 255 && t[0] == fr && t[1] == fg && t[2] == fb;
    };
    // Each row's run of flat texels through the middle column (the shapes are convex).
    std::vector<int> left(static_cast<std::size_t>(h), 0), right(static_cast<std::size_t>(h), 0);
    const int mid = w / 2;
    for (int y = 0; y < h; ++y) {
        if (!flat(mid, y)) {
            continue;
        }
        int l = mid, r = mid + 1;
        while (l > 0 && flat(l - 1, y)) {
            --l;
        }
        while (r < w && flat(r, y)) {
            ++r;
        }
        left[static_cast<std::size_t>(y)] = l;
        right[static_cast<std::size_t>(y)] = r;
    }
    // The largest rectangle of flat texels, kept two texels inside them: a screen pixel of the core then
    // samples only flat texels, even rounded to whole pixels at another scale.
    constexpr int kInset = 2;
    int best = 0, cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
    for (int y0 = 0; y0 < h; ++y0) {
        int l = 0, r = w;
        for (int y1 = y0; y1 < h && right[static_cast<std::size_t>(y1)] > 0; ++y1) {
            l = std::max(l, left[static_cast<std::size_t>(y1)]);
            r = std::min(r, right[static_cast<std::size_t>(y1)]);
            const int area = (r - l - 2 * kInset) * (y1 + 1 - y0 - 2 * kInset);
            if (r - l > 2 * kInset && y1 + 1 - y0 > 2 * kInset && area > best) {
                best = area;
                cx0 = l + kInset;
                cx1 = r - kInset;
                cy0 = y0 + kInset;
                cy1 = y1 + 1 - kInset;
            }
        }
    }
    // Band edges: the core's top and bottom among them.
    std::vector<int> edges;
    auto split = [&edges](int from, int to) {
        const int n = std::max(1, (to - from + kChipBand - 1) / kChipBand);
        for (int i = 0; i < n; ++i) {
            edges.push_back(from + (to - from) * i / n);
        }
    };
    if (best > 0) {
        split(0, cy0);
        split(cy0, cy1);
        split(cy1, h);
    } else {
        split(0, h);
    }
    edges.push_back(h);
    std::vector<BakedChip::Piece> pieces;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i], y1 = edges[i + 1];
        if (y1 <= y0) {
            continue;
        }
        int l = w, r = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < w; ++x) {
                if (texel(x, y)[3] != 0) {
                    l = std::min(l, x);
                    r = std::max(r, x + 1);
                }
            }
        }
        if (r <= l) {
            continue;
        }
        l = std::max(0, l - 1);
        r = std::min(w, r + 1);
        if (best > 0 && y0 >= cy0 && y1 <= cy1) {
            pieces.push_back({l, y0, cx0, y1, false});
            pieces.push_back({cx1, y0, r, y1, false});
        } else {
            pieces.push_back({l, y0, r, y1, false});
        }
    }
    // The core last and whole: its edges are the bands' own, and the blended pieces go to the renderer in
    // one run.
    if (best > 0) {
        pieces.push_back({cx0, cy0, cx1, cy1, true});
    }
    return pieces;
}

// A baked chip: the layers drawn once, cropped to the texels that are not clear and one clear texel round
// them.
std::shared_ptr<BakedChip> BakeChip(const ChipLook& look, float scale) {
    const ChipFrame frame = FullFrame(look, scale);
    const std::vector<std::uint8_t> full = ChipPixels(look, scale, 0, 0, frame.width, frame.height);
    int x0 = frame.width, y0 = frame.height, x1 = 0, y1 = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (full[(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                      static_cast<std::size_t>(x)) *
                         4 +
                     3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    if (x1 <= x0) {
        x0 = y0 = 0;
        x1 = y1 = 1;
    }
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(frame.width, x1 + 1);
    y1 = std::min(frame.height, y1 + 1);
    auto chip = std::make_shared<BakedChip>();
    std::vector<std::uint8_t> px = ChipPixels(look, scale, x0, y0, x1, y1);
    chip->pieces = ChipPieces(px, x1 - x0, y1 - y0, look.face);
    chip->texture = Texture::FromPixels(x1 - x0, y1 - y0, std::move(px));
    if (chip->texture) {
        // Drawn again when another renderer needs it; no CPU copy is kept once uploaded.
        chip->texture->SetRemake(
            [look, scale, x0, y0, x1, y1] { return ChipPixels(look, scale, x0, y0, x1, y1); });
    }
    chip->centre = frame.centre - Vector2{static_cast<float>(x0), static_cast<float>(y0)};
    chip->face = look.face;
    chip->scale = scale;
    return chip;
}

// The shapes of one runtime, each made on first use; they go with the runtime.
struct Shapes {
    explicit Shapes(engine::Runtime&) {}
    std::shared_ptr<Texture> solid, circle, triangle, play, cross, spark, ring, opaque;
    // Held by the images that draw them: a picture made for a scale no longer drawn goes.
    std::map<std::vector<float>, std::weak_ptr<const BakedChip>> chips;
    std::shared_ptr<engine::Sprite> circleSprite, star, badge, check;
    std::map<const Texture*, std::shared_ptr<engine::Sprite>> rounded;
};

Shapes& Cache() {
    return engine::Runtime::Current().Extension<Shapes>();
}

// Makes a shape once per runtime.
template <typename T, typename Make>
const std::shared_ptr<T>& Once(std::shared_ptr<T>& slot, Make make) {
    if (!slot) {
        slot = make();
    }
    return slot;
}

// The palette's roles, told apart by kind, for finding a light colour's dark twin.
constexpr Color Palette::*kTextRoles[] = {&Palette::ink, &Palette::softInk, &Palette::playInk,
                                          &Palette::playSoftInk};
constexpr Color Palette::*kSurfaceRoles[] = {&Palette::screen,    &Palette::panel,  &Palette::header,
                                             &Palette::cardShade, &Palette::line,   &Palette::paper,
                                             &Palette::chip,      &Palette::chipRim};

// One button: the picture of `colour` filling `container`, the pressed tint and a centred label.
template <typename Picture_>
std::pair<engine::Button*, engine::Text*> ColouredButton(SceneObject& container, const char* name,
                                                         const std::shared_ptr<Picture_>& picture,
                                                         Color colour, float textSize,
                                                         const std::string& text) {
    auto& o = container.CreateChild(name);
    Stretched(o);
    Picture(o, picture, colour);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(PressedTint);
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, textSize, true, OnColour, text);
    return {&button, &label};
}

}  // namespace

const Palette& Light() {
    static const Palette p{
        .screen = {0.99f, 0.95f, 0.89f, 1},
        .panel = {1, 1, 1, 1},
        .ink = {0.22f, 0.17f, 0.27f, 1},
        .softInk = {0.45f, 0.40f, 0.48f, 1},
        .header = {0.98f, 0.86f, 0.70f, 1},
        .cardShade = {0.93f, 0.89f, 0.84f, 1},
        .line = {0.88f, 0.84f, 0.80f, 1},
        .playInk = {0.20f, 0.16f, 0.26f, 1},
        .playSoftInk = {0.38f, 0.33f, 0.44f, 1},
        .paper = {0.99f, 0.97f, 0.93f, 1},
        .chip = {1.0f, 1.0f, 1.0f, 1},
        .chipRim = {0.20f, 0.16f, 0.26f, 0.55f},
    };
    return p;
}

const Palette& Dark() {
    // The play screen takes the menus' dark panel for its surfaces and their light ink for its text.
    static const Palette p{
        .screen = {0.10f, 0.10f, 0.14f, 1},
        .panel = {0.18f, 0.18f, 0.24f, 1},
        .ink = {0.94f, 0.93f, 0.96f, 1},
        .softInk = {0.72f, 0.70f, 0.78f, 1},
        .header = {0.16f, 0.15f, 0.22f, 1},
        .cardShade = {0.22f, 0.22f, 0.28f, 1},
        .line = {0.30f, 0.30f, 0.36f, 1},
        .playInk = {0.94f, 0.93f, 0.96f, 1},
        .playSoftInk = {0.72f, 0.70f, 0.78f, 1},
        .paper = {0.18f, 0.18f, 0.24f, 1},
        .chip = {0.18f, 0.18f, 0.24f, 1},
        .chipRim = {0, 0, 0, 0.7f},
    };
    return p;
}

Color DarkOf(Color light, bool text) {
    auto twin = [light](const auto& roles) -> const Color* {
        for (auto role : roles) {
            if (Light().*role == light) {
                return &(Dark().*role);
            }
        }
        return nullptr;
    };
    const Color* dark = text ? twin(kTextRoles) : twin(kSurfaceRoles);
    return dark != nullptr ? *dark : light;
}

std::shared_ptr<Texture> RoundedRectTexture(Vector2 size, float radius) {
    return engine::ui_shapes::RoundedRect(size, radius);
}

std::shared_ptr<const BakedChip> Chip(const ChipLook& look, float scale) {
    // Steps of 1/256: a scale a layout computes a little differently each time finds the same picture.
    scale = std::clamp(std::round(scale * 256) / 256, 1.0f / 64, 8.0f);
    const std::vector<float> key{look.size.x, look.size.y, look.radius, look.face.r, look.face.g, look.face.b,
                                 look.face.a, look.rim.r,  look.rim.g,  look.rim.b,  look.rim.a,  scale};
    auto& slot = Cache().chips[key];
    std::shared_ptr<const BakedChip> chip = slot.lock();
    if (!chip) {
        chip = BakeChip(look, scale);
        slot = chip;
    }
    return chip;
}

std::shared_ptr<Texture> OpaqueTexture() {
    return Once(Cache().opaque, [] {
        auto texture = Texture::Solid(4, 4, Color::White());
        texture->SetFilter(engine::TextureFilter::Nearest);
        return texture;
    });
}

std::shared_ptr<Texture> SolidTexture() {
    return Once(Cache().solid, [] { return CoverageShape(4, 4, [](float, float) { return 1.0f; }); });
}

std::shared_ptr<Texture> TriangleTexture() {
    return Once(Cache().triangle, [] {
        // Apex at the top centre (rows run from the top), base along the bottom.
        return CoverageShape(128, 128, [](float x, float y) {
            float halfWidth = 62.0f * (y - 4) / 120.0f;
            float d = std::min({halfWidth - std::fabs(x - 64), 124.0f - y, y - 4});
            return d + 0.5f;
        });
    });
}

std::shared_ptr<Texture> CircleTexture() {
    return Once(Cache().circle, [] { return CoverageShape(128, 128, CircleCoverage); });
}

std::shared_ptr<Texture> PlayTexture() {
    return Once(Cache().play, [] {
        // A right-pointing triangle with softened edges (rows run from the top).
        const Vector2 a{34, 22}, b{34, 106}, c{108, 64};
        return CoverageShape(128, 128, [=](float x, float y) {
            auto edge = [](Vector2 p, Vector2 u, Vector2 v) {
                Vector2 d = v - u;
                float len = std::hypot(d.x, d.y);
                return ((p.x - u.x) * d.y - (p.y - u.y) * d.x) / len;
            };
            Vector2 p{x, y};
            // With rows running down, a, b, c go clockwise on screen: inside is where every edge distance is
            // positive.
            float inside = std::min({edge(p, a, b), edge(p, b, c), edge(p, c, a)});
            return inside + 0.5f;
        });
    });
}

std::shared_ptr<Texture> CrossTexture() {
    return Once(Cache().cross, [] {
        return CoverageShape(128, 128, [](float x, float y) {
            Vector2 p{x, y};
            float d =
                std::min(SegmentDistance(p, {24, 24}, {104, 104}), SegmentDistance(p, {104, 24}, {24, 104}));
            return 11.0f - d + 0.5f;
        });
    });
}

std::shared_ptr<Texture> SparkTexture() {
    return Once(Cache().spark, [] {
        return CoverageShape(64, 64, [](float x, float y) {
            float d = Vector2::Distance({x, y}, {32, 32}) / 31.5f;
            return std::pow(engine::Clamp01(1 - d), 1.6f);
        });
    });
}

std::shared_ptr<Texture> RingTexture() {
    return Once(Cache().ring, [] {
        // A band 10 texels wide at radius 54, fading out over 6 texels either side.
        return CoverageShape(128, 128, [](float x, float y) {
            float d = std::fabs(Vector2::Distance({x, y}, {64, 64}) - 54.0f);
            return engine::Clamp01(1 - std::max(0.0f, d - 5) / 6);
        });
    });
}

std::shared_ptr<engine::Sprite> RoundedSprite(Vector2 size, float radius) {
    // The picture is the framework's rounded rectangle; one sprite over each.
    auto texture = engine::ui_shapes::RoundedRect(size, radius);
    return Once(Cache().rounded[texture.get()], [&texture] { return engine::Sprite::Create(texture); });
}

std::shared_ptr<engine::Sprite> PillSprite(Vector2 size) {
    return RoundedSprite(size, std::min(size.x, size.y) / 2);
}

std::shared_ptr<engine::Sprite> CircleSprite() {
    return Once(Cache().circleSprite, [] {
        return DistanceSprite(
            96, 96, [](float x, float y) { return engine::ui_shapes::RoundedBoxDistance(x, y, 96, 96, 47); });
    });
}

std::shared_ptr<engine::Sprite> StarSprite() {
    return Once(Cache().star, [] {
        return DistanceSprite(128, 128, [](float x, float y) { return StarDistance(x, y, 128); });
    });
}

std::shared_ptr<engine::Sprite> CheckBadgeSprite() {
    return Once(Cache().badge, [] { return CheckBadge(128); });
}

std::shared_ptr<engine::Sprite> CheckSprite() {
    return Once(Cache().check, [] {
        return DistanceSprite(96, 96, [](float x, float y) {
            Vector2 p{x, y};
            float d =
                std::min(SegmentDistance(p, {22, 50}, {40, 70}), SegmentDistance(p, {40, 70}, {74, 28}));
            return d - 8;  // stroke 16 px wide
        });
    });
}

void Themed(engine::Graphic& graphic, Color normal, Color dark) {
    graphic.SetColor(normal);
    auto& c = graphic.Object().AddComponent<Vant::Games::Core::Services::DarkThemeColorController>();
    c.graphic = &graphic;
    c.normalColor = normal;
    c.darkColor = dark;
}

namespace {
void ThemedFromPalette(engine::Graphic& graphic, bool text) {
    const Color light = graphic.GetColor();
    const Color dark = DarkOf(light, text);
    if (dark != light) {
        Themed(graphic, light, dark);
    }
}
}  // namespace

engine::Text& Themed(engine::Text& text) {
    ThemedFromPalette(text, true);
    return text;
}

engine::Image& Themed(engine::Image& image) {
    ThemedFromPalette(image, false);
    return image;
}

std::pair<engine::Button*, engine::Text*> FilledButton(SceneObject& container, const char* name, Color colour,
                                                       Vector2 size) {
    return ColouredButton(container, name, RoundedRectTexture(size, std::min(size.y * 0.5f, 48.0f)), colour,
                          LabelSize, "");
}

std::pair<engine::Button*, engine::Text*> PillButton(SceneObject& container, const char* name, Color colour,
                                                     const std::string& text) {
    return ColouredButton(container, name, PillSprite(container.GetComponent<engine::UIRect>()->Size()),
                          colour, MenuButtonTextSize, text);
}

void PanelShadow(SceneObject& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto& shadow = parent.CreateChild("Shadow");
    Placed(shadow, anchor, pos + Vector2{0, -12}, size + Vector2{24, 24});
    Picture(shadow, RoundedRectTexture(size + Vector2{24, 24}, 60), Shadow).SetRaycastTarget(false);
}

void SwitchLook::Apply() {
    engine::Toggle* t = toggle.Get();
    if (t == nullptr) {
        return;
    }
    const bool on = t->IsOn();
    if (auto* image = track.Get()) {
        image->SetColor(on ? onColour : offColour);
    }
    if (auto* rect = knob.Get()) {
        Vector2 p = rect->AnchoredPosition();
        float x = on ? knobTravel : -knobTravel;
        if (p.x != x) {
            rect->SetAnchoredPosition({x, p.y});
        }
    }
}

engine::Toggle& Switch(SceneObject& row) {
    // The whole row takes the tap, so the target is as tall as the row, not just the small switch.
    row.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});
    auto& toggle = row.AddComponent<engine::Toggle>();
    auto& o = row.CreateChild("Switch");
    Placed(o, {1, 0.5f}, {-110, 0}, {170, 100});
    auto& track = Picture(o, PillSprite({170, 100}), Muted);
    track.SetRaycastTarget(false);
    auto& knobObject = o.CreateChild("Knob");
    auto& knob = Placed(knobObject, {0.5f, 0.5f}, {-36, 0}, {82, 82});
    Picture(knobObject, CircleSprite(), Color::White()).SetRaycastTarget(false);
    auto& look = row.AddComponent<SwitchLook>();
    look.toggle = &toggle;
    look.knob = &knob;
    look.track = &track;
    look.knobTravel = 36;
    look.onColour = Accent;
    look.offColour = Muted;
    return toggle;
}

}  // namespace GameLook
