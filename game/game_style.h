#pragma once
// The game's one look: a palette, a type scale and the shapes its screens and dialogs are drawn with, in
// the 1080x1920 reference pixels of the UI canvas (a 48 dp touch target is about 126 of them on a phone of
// that size, so every button here is at least 132 high).

#include <memory>
#include <string>
#include <utility>

#include "engine/base/math.h"
#include "engine/ui/ui_build.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
class Texture;
class UIRect;
}  // namespace engine

namespace GameStyle {

// Palette.
inline constexpr engine::Color Ink{0.20f, 0.16f, 0.26f, 1};          // text on light surfaces
inline constexpr engine::Color SoftInk{0.38f, 0.33f, 0.44f, 1};      // secondary text
inline constexpr engine::Color Paper{0.99f, 0.97f, 0.93f, 1};        // panels
inline constexpr engine::Color Chip{1.0f, 1.0f, 1.0f, 1};            // HUD chips over the picture: opaque
inline constexpr engine::Color ChipRim{0.20f, 0.16f, 0.26f, 0.55f};  // their outline, read on white art
inline constexpr engine::Color Accent{0.718f, 0.569f, 0.718f, 1};    // #B791B7, the found count
inline constexpr engine::Color Primary{0.36f, 0.66f, 0.42f, 1};      // go, accept
inline constexpr engine::Color Reward{0.96f, 0.60f, 0.26f, 1};       // rewarded videos, hints
inline constexpr engine::Color Link{0.33f, 0.42f, 0.78f, 1};         // links
inline constexpr engine::Color Shadow{0, 0, 0, 0.22f};
inline constexpr engine::Color OnColour{1, 1, 1, 1};  // text on coloured buttons
inline constexpr engine::Color SwitchOff{0.80f, 0.78f, 0.82f, 1};

// Type scale (reference pixels).
inline constexpr float CaptionSize = 40;
inline constexpr float BodySize = 48;
inline constexpr float LabelSize = 56;
inline constexpr float TitleSize = 72;
inline constexpr float DisplaySize = 96;

// Touch targets (reference pixels).
inline constexpr float ButtonHeight = 150;
inline constexpr float RoundButton = 140;

// Shapes, white with the shape in alpha so an image's colour tints them; made once per runtime.
// A rounded rectangle for a surface of `size` reference pixels with corners of `radius` (drawn at half
// resolution, so its corners stay round when the image stretches it to `size`).
std::shared_ptr<engine::Texture> RoundedRectTexture(engine::Vector2 size, float radius);
std::shared_ptr<engine::Texture> SolidTexture();
std::shared_ptr<engine::Texture> CircleTexture();
std::shared_ptr<engine::Texture> TriangleTexture();  // pointing up: a cat's ear
std::shared_ptr<engine::Texture> PlayTexture();      // a play triangle: "watch a video"
std::shared_ptr<engine::Texture> CrossTexture();     // the miss marker
std::shared_ptr<engine::Texture> SparkTexture();     // a soft round spark
std::shared_ptr<engine::Texture> RingTexture();      // a soft ring: the mark of a hinted cat

// Builders (the framework's, engine/ui/ui_build.h).
using engine::ui_build::Label;
using engine::ui_build::Picture;
using engine::ui_build::Placed;
using engine::ui_build::Stretched;
// A child `name` filling `container`: a rounded (or round) coloured button with a centred label.
std::pair<engine::Button*, engine::Text*> FilledButton(engine::SceneObject& container, const char* name,
                                                       engine::Color colour, engine::Vector2 size,
                                                       bool round = false);
// A soft drop shadow behind a panel of `size` at `pos`.
void PanelShadow(engine::SceneObject& parent, engine::Vector2 anchor, engine::Vector2 pos,
                 engine::Vector2 size);

}  // namespace GameStyle
