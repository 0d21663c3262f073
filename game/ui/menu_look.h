#pragma once
// The look shared by the menus: the palette (light and dark), generated pictures (rounded panels,
// circles, stars, a check mark) and small builders for rectangles, labels and buttons. Sizes are in the
// UI's 1080 x 1920 reference units; at a phone's usual density 1 dp is about 2.6 units, so every
// tappable button is at least 130 units high (48 dp).

#include <memory>
#include <string>
#include <utility>

#include "engine/base/math.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_build.h"

namespace engine {
class Button;
class Graphic;
class Image;
class SceneObject;
class Text;
class Toggle;
class UIRect;
}  // namespace engine

namespace MenuLook {

struct Palette {
    engine::Color screen;     // behind everything
    engine::Color panel;      // dialog panels and cards
    engine::Color ink;        // titles and body text
    engine::Color softInk;    // secondary text
    engine::Color header;     // the lobby's top bar
    engine::Color cardShade;  // empty slots
    engine::Color line;       // separators, switch tracks when off
};
const Palette& Light();
const Palette& Dark();

// Button and accent colours, the same in both themes.
inline constexpr engine::Color kAccent{0.96f, 0.55f, 0.22f, 1};  // warm orange
inline constexpr engine::Color kGo{0.33f, 0.69f, 0.40f, 1};      // confirm
inline constexpr engine::Color kMuted{0.62f, 0.62f, 0.66f, 1};   // greyed-out
inline constexpr engine::Color kStar{1.0f, 0.78f, 0.18f, 1};
inline constexpr engine::Color kPressedTint{0.82f, 0.82f, 0.82f, 1};

inline constexpr float kButtonHeight = 140;  // units: above 48 dp
inline constexpr float kTitleSize = 68;
inline constexpr float kBodySize = 46;
inline constexpr float kButtonTextSize = 50;

// Generated pictures, made once per runtime (white, shaped by alpha, tinted by the image's colour).
// A rounded rectangle for a surface of `size` units with corners of `radius` units (drawn at half
// resolution and kept per size, so its corners stay round where the image stretches it to `size`).
std::shared_ptr<engine::Sprite> RoundedSprite(engine::Vector2 size, float radius);
// Fully rounded ends for a surface of `size`.
std::shared_ptr<engine::Sprite> PillSprite(engine::Vector2 size);
std::shared_ptr<engine::Sprite> CircleSprite();
std::shared_ptr<engine::Sprite> StarSprite();
std::shared_ptr<engine::Sprite> CheckSprite();
// In colour (not tinted): a green disc with a white check, 128 pixels at 100 per unit.
std::shared_ptr<engine::Sprite> CheckBadgeSprite();

// Builders (the framework's, engine/ui/ui_build.h).
using engine::ui_build::Label;
using engine::ui_build::Picture;
using engine::ui_build::Placed;
using engine::ui_build::Stretched;

// Recolours a graphic with the dark-mode option, at once and on every change.
void Themed(engine::Graphic& graphic, engine::Color normal, engine::Color dark);

// A child button filling `container`: a pill of `color` with a centred white label.
std::pair<engine::Button*, engine::Text*> PillButton(engine::SceneObject& container, const char* name,
                                                     engine::Color color, const std::string& text);
// Makes a whole row (which has a rectangle) an on/off switch, drawn at its right end: a track that turns
// accent-coloured with a knob that moves right while on.
engine::Toggle& Switch(engine::SceneObject& row);

}  // namespace MenuLook
