/*
 * Draws the menus' pictures in code and builds their shared controls from them. Most shapes are
 * given as signed distances and become white sprites that take their colour from the image showing
 * them, while the check badge is painted pixel by pixel in its own colours. The fixed sprites are
 * made once per runtime and handed out shared; PillButton and Switch then put pictures, labels and
 * behaviour onto scene nodes, and Themed gives a graphic its pair of colours.
 */
#include "game/ui/menu_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include "core/services/game_options/dark_theme_controllers.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"

namespace MenuLook {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;

using engine::ui_shapes::Byte;
using engine::ui_shapes::SegmentDistance;

// A white picture whose alpha is the coverage of a signed distance (negative inside), one pixel of soft
// edge.
template <typename Distance>
std::shared_ptr<engine::Sprite> Shape(int width, int height, Distance distance) {
    return engine::Sprite::Create(engine::ui_shapes::FromDistance(width, height, distance));
}

float RoundedBox(float x, float y, float w, float h, float radius) {
    return engine::ui_shapes::RoundedBoxDistance(x, y, w, h, radius);
}

// Five-pointed star: inside when the point is inside the polygon of its ten corners; the distance is the
// distance to the nearest edge, signed.
float StarDistance(float x, float y, float size) {
    // The tips stop 2 pixels short of the border, which leaves room for the soft edge. For a size
    // of 128 the centre is 64, the outer radius 62 and the inner one 27.9.
    const float c = size / 2, outer = size / 2 - 2, inner = outer * 0.45f;
    Vector2 corners[10];
    for (int i = 0; i < 10; ++i) {
        // Even corners are tips and odd ones notches, 36 degrees apart, starting straight up. The
        // sine is subtracted because y grows downwards: at size 128 the first tip lies at y = 2.
        float r = i % 2 == 0 ? outer : inner;
        float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        corners[i] = {c + r * std::cos(a), c - r * std::sin(a)};
    }
    Vector2 p{x, y};
    float best = 1e9f;
    bool inside = false;
    // j trails i by one corner and starts at 9, so the edge that closes the star is covered too.
    for (int i = 0, j = 9; i < 10; j = i++) {
        best = std::min(best, SegmentDistance(p, corners[j], corners[i]));
        // Even-odd rule: each edge crossed by a ray from the point towards larger x flips the
        // flag. The first test also rules out level edges, so the division below it never has a
        // zero divisor.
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
    // The badge is laid out on a grid of 96 and scaled by k. At size 128, k is 1.33, so the rim of
    // 5 becomes about 6.7 pixels and the check's half width of 7 about 9.3.
    const float c = static_cast<float>(size) / 2, k = static_cast<float>(size) / 96;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Half a pixel is added to measure from the pixel's centre.
            Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float r = (p - Vector2{c, c}).Length();
            // Coverage falls from 1 to 0 across one pixel: at size 128 it is full up to a radius
            // of 62.5 and gone at 63.5. The inner disc does the same, one rim width further in.
            float disc = engine::Clamp01(c - 1 - r + 0.5f);
            float inner = engine::Clamp01(c - 1 - 5 * k - r + 0.5f);
            float d = std::min(SegmentDistance(p, Vector2{26, 50} * k, Vector2{42, 66} * k),
                               SegmentDistance(p, Vector2{42, 66} * k, Vector2{72, 32} * k));
            float check = engine::Clamp01(7 * k - d + 0.5f);
            // White rim and check over the green inside.
            float white = std::max(disc - inner, check * inner);
            Color green = kGo;
            float rr = green.r * (1 - white) + white, gg = green.g * (1 - white) + white,
                  bb = green.b * (1 - white) + white;
            std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                4;
            px[i] = Byte(rr);
            px[i + 1] = Byte(gg);
            px[i + 2] = Byte(bb);
            // Alpha follows the whole disc, so the rim and the check are as opaque as the green.
            px[i + 3] = Byte(disc);
        }
    }
    return engine::Sprite::Create(engine::Texture::FromPixels(size, size, std::move(px)));
}

struct MenuSprites {
    explicit MenuSprites(engine::Runtime&)
        : circle(Shape(96, 96, [](float x, float y) { return RoundedBox(x, y, 96, 96, 47); })),
          star(Shape(128, 128, [](float x, float y) { return StarDistance(x, y, 128); })),
          badge(CheckBadge(128)),
          check(Shape(96, 96, [](float x, float y) {
              Vector2 p{x, y};
              float d =
                  std::min(SegmentDistance(p, {22, 50}, {40, 70}), SegmentDistance(p, {40, 70}, {74, 28}));
              return d - 8;  // stroke 16 px wide
          })) {}
    std::shared_ptr<engine::Sprite> circle, star, badge, check;
    // Keyed by the texture, so equal requests share one sprite as long as they are given the same
    // texture.
    std::map<const engine::Texture*, std::shared_ptr<engine::Sprite>> rounded;
};

MenuSprites& Sprites() {
    return engine::Runtime::Current().Extension<MenuSprites>();
}

// Moves a switch's knob and colours its track from the toggle's value, so changes made by code without
// notifying show too.
class SwitchLook : public engine::Component {
  public:
    engine::Weak<engine::Toggle> toggle;
    engine::Weak<engine::UIRect> knob;
    engine::Weak<engine::Image> track;

  protected:
    void OnStart() override { Apply(); }
    void LateTick() override { Apply(); }

  private:
    // Sets the look outright from the current value, without a remembered state, so it can run any
    // number of times. It does nothing until the toggle is linked.
    void Apply() {
        engine::Toggle* t = toggle.Get();
        if (t == nullptr) {
            return;
        }
        if (engine::UIRect* k = knob.Get()) {
            // The knob is 82 wide on a track of 170. At 36 from the centre its edge reaches 77 of
            // the 85 to the track's end, so 8 units of track stay visible beside it.
            k->SetAnchoredPosition({t->IsOn() ? 36.0f : -36.0f, 0});
        }
        if (engine::Image* i = track.Get()) {
            i->SetColor(t->IsOn() ? kAccent : kMuted);
        }
    }
};

}  // namespace

// The colours are matched by position, so their order here and in Dark must stay the same. The
// palette is built on the first call and the reference stays valid afterwards.
const Palette& Light() {
    static const Palette p{
        {0.99f, 0.95f, 0.89f, 1}, {1, 1, 1, 1},
        {0.22f, 0.17f, 0.27f, 1}, {0.45f, 0.40f, 0.48f, 1},
        {0.98f, 0.86f, 0.70f, 1}, {0.93f, 0.89f, 0.84f, 1},
        {0.88f, 0.84f, 0.80f, 1},
    };
    return p;
}

const Palette& Dark() {
    static const Palette p{
        {0.10f, 0.10f, 0.14f, 1}, {0.18f, 0.18f, 0.24f, 1}, {0.94f, 0.93f, 0.96f, 1},
        {0.72f, 0.70f, 0.78f, 1}, {0.16f, 0.15f, 0.22f, 1}, {0.22f, 0.22f, 0.28f, 1},
        {0.30f, 0.30f, 0.36f, 1},
    };
    return p;
}

std::shared_ptr<engine::Sprite> RoundedSprite(Vector2 size, float radius) {
    // The picture is the framework's rounded rectangle; one sprite over each.
    auto texture = engine::ui_shapes::RoundedRect(size, radius);
    // The lookup adds an empty slot for a new texture, which is filled just below; a later call
    // with that texture finds the sprite ready.
    auto& slot = Sprites().rounded[texture.get()];
    if (!slot) {
        slot = engine::Sprite::Create(texture);
    }
    return slot;
}
std::shared_ptr<engine::Sprite> PillSprite(Vector2 size) {
    // Half the shorter side rounds the ends fully: 170 by 100 gives a radius of 50.
    return RoundedSprite(size, std::min(size.x, size.y) / 2);
}
std::shared_ptr<engine::Sprite> CircleSprite() {
    return Sprites().circle;
}
std::shared_ptr<engine::Sprite> StarSprite() {
    return Sprites().star;
}
std::shared_ptr<engine::Sprite> CheckBadgeSprite() {
    return Sprites().badge;
}
std::shared_ptr<engine::Sprite> CheckSprite() {
    return Sprites().check;
}

// The normal colour is applied at once, so the graphic has a right light look before its
// controller first acts. The controller is given both colours to choose from.
void Themed(engine::Graphic& graphic, Color normal, Color dark) {
    graphic.SetColor(normal);
    auto& c = graphic.Object().AddComponent<Vant::Games::Core::Services::DarkThemeColorController>();
    c.graphic = &graphic;
    c.normalColor = normal;
    c.darkColor = dark;
}

// The container must already have a UIRect of its final size: it is read here without a check, and
// the pill's picture is made for that size. The button goes on a new child that fills the
// container, with the label in a child of its own. The returned pointers refer to components of
// those nodes, so the caller must not delete them.
std::pair<engine::Button*, engine::Text*> PillButton(SceneObject& container, const char* name, Color color,
                                                     const std::string& text) {
    auto& o = container.CreateChild(name);
    Stretched(o);
    Picture(o, PillSprite(container.GetComponent<engine::UIRect>()->Size()), color);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(kPressedTint);
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, kButtonTextSize, true, Color::White(), text);
    return {&button, &label};
}

engine::Toggle& Switch(SceneObject& row) {
    // The whole row takes the tap, so the target is as tall as the row, not just the small switch.
    row.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});
    auto& toggle = row.AddComponent<engine::Toggle>();
    auto& o = row.CreateChild("Switch");
    Placed(o, {1, 0.5f}, {-110, 0}, {170, 100});
    auto& track = Picture(o, PillSprite({170, 100}), kMuted);
    // The track and the knob let taps through, so that they land on the row's transparent image.
    track.SetRaycastTarget(false);
    auto& knobObject = o.CreateChild("Knob");
    // Starts at the off position that SwitchLook uses, -36, so the knob does not jump when an
    // unset switch first appears.
    auto& knob = Placed(knobObject, {0.5f, 0.5f}, {-36, 0}, {82, 82});
    Picture(knobObject, CircleSprite(), Color::White()).SetRaycastTarget(false);
    auto& look = row.AddComponent<SwitchLook>();
    look.toggle = &toggle;
    look.knob = &knob;
    look.track = &track;
    return toggle;
}

}  // namespace MenuLook
