#pragma once
// The game's one look: its palettes (light and dark), type scales, generated shapes and the few builders its
// screens, menus and dialogs share, on top of the framework's building steps (engine/ui/ui_build.h). Sizes
// are in the 1080 x 1920 reference units of the UI canvas; at a phone's usual density 1 dp is about 2.6
// units, so every tappable button is at least 130 units high (48 dp).
//
// The play screen and the menus were drawn to slightly different scales and inks; both are kept here side
// by side, so a screen's pixels do not move when it changes which helper it calls.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/ui_build.h"

namespace engine {
class Button;
class Graphic;
class Image;
class SceneObject;
class Sprite;
class Text;
class Texture;
class Toggle;
class UIRect;
}  // namespace engine

namespace GameLook {

// The colours that change with the dark-mode option, one record per theme.
struct Palette {
    // Menus.
    engine::Color screen;     // behind everything
    engine::Color panel;      // dialog panels and cards
    engine::Color ink;        // titles and body text
    engine::Color softInk;    // secondary text
    engine::Color header;     // the lobby's top bar
    engine::Color cardShade;  // empty slots
    engine::Color line;       // separators, switch tracks when off
    // The play screen, its dialogs and the start-up.
    engine::Color playInk;      // text on light surfaces
    engine::Color playSoftInk;  // secondary text
    engine::Color paper;        // panels
    engine::Color chip;         // HUD chips over the picture: opaque
    engine::Color chipRim;      // their outline, read on white art
};
const Palette& Light();
const Palette& Dark();

// The dark theme's colour for a light one of the palette: text roles when `text`, surfaces otherwise (white
// is both a chip and the text on coloured buttons); a colour that is no role stays as it is.
engine::Color DarkOf(engine::Color light, bool text);

// Colours that stay the same in both themes.
inline constexpr engine::Color Brand{0.718f, 0.569f, 0.718f, 1};   // #B791B7: the emblem, the found count
inline constexpr engine::Color Primary{0.36f, 0.66f, 0.42f, 1};    // go, accept (play dialogs)
inline constexpr engine::Color Reward{0.96f, 0.60f, 0.26f, 1};     // rewarded videos, hints
inline constexpr engine::Color Link{0.33f, 0.42f, 0.78f, 1};       // links
inline constexpr engine::Color Shadow{0, 0, 0, 0.22f};             // soft drop shadows
inline constexpr engine::Color OnColour{1, 1, 1, 1};               // text on coloured buttons
inline constexpr engine::Color SwitchOff{0.80f, 0.78f, 0.82f, 1};  // a play-screen switch when off
inline constexpr engine::Color Accent{0.96f, 0.55f, 0.22f, 1};     // the menus' warm orange
inline constexpr engine::Color Go{0.33f, 0.69f, 0.40f, 1};         // confirm (menus)
inline constexpr engine::Color Muted{0.62f, 0.62f, 0.66f, 1};      // greyed-out
inline constexpr engine::Color Star{1.0f, 0.78f, 0.18f, 1};
inline constexpr engine::Color PressedTint{0.82f, 0.82f, 0.82f, 1};

// Type scale of the play screen and its dialogs (reference units).
inline constexpr float CaptionSize = 40;
inline constexpr float BodySize = 48;
inline constexpr float LabelSize = 56;
inline constexpr float TitleSize = 72;
inline constexpr float DisplaySize = 96;
inline constexpr float ButtonHeight = 150;
inline constexpr float RoundButton = 140;
// Type scale of the menus.
inline constexpr float MenuTitleSize = 68;
inline constexpr float MenuBodySize = 46;
inline constexpr float MenuButtonTextSize = 50;
inline constexpr float MenuButtonHeight = 140;

// Generated shapes, white with the shape in alpha so an image's colour tints them; made once per runtime.
// A rounded rectangle for a surface of `size` units with corners of `radius` (drawn at half resolution, so
// its corners stay round when the image stretches it to `size`).
std::shared_ptr<engine::Texture> RoundedRectTexture(engine::Vector2 size, float radius);
std::shared_ptr<engine::Texture> SolidTexture();
std::shared_ptr<engine::Texture> CircleTexture();
std::shared_ptr<engine::Texture> TriangleTexture();  // pointing up: a cat's ear
std::shared_ptr<engine::Texture> PlayTexture();      // a play triangle: "watch a video"
std::shared_ptr<engine::Texture> CrossTexture();     // the miss marker
std::shared_ptr<engine::Texture> SparkTexture();     // a soft round spark
std::shared_ptr<engine::Texture> RingTexture();      // a soft ring: the mark of a hinted cat
// The menus' pictures: the rounded rectangle as a sprite (one per texture), fully rounded ends for a
// surface of `size`, a circle, a star and a check mark.
std::shared_ptr<engine::Sprite> RoundedSprite(engine::Vector2 size, float radius);
std::shared_ptr<engine::Sprite> PillSprite(engine::Vector2 size);
std::shared_ptr<engine::Sprite> CircleSprite();
std::shared_ptr<engine::Sprite> StarSprite();
std::shared_ptr<engine::Sprite> CheckSprite();
// In colour (not tinted): a green disc with a white check, 128 pixels at 100 per unit.
std::shared_ptr<engine::Sprite> CheckBadgeSprite();

// A HUD chip over the picture: a soft drop shadow, a rim that reads on white art and a face, drawn as one
// picture instead of three layers on top of each other, made once per runtime for each shape, size, pair of
// colours and scale (texels a unit: the screen pixels a unit, so that it is drawn one texel a pixel, as
// sharp as the layers were). `radius` < 0 makes a round chip of `size`.
struct ChipLook {
    engine::Vector2 size;
    float radius = -1;
    engine::Color face;
    engine::Color rim;
};
// The stacked layers a chip bakes, relative to the chip of `size` (units, y up).
inline constexpr engine::Vector2 ChipShadowOffset{0, -8};
inline constexpr float ChipShadowGrowth = 20;  // units wider and taller than the chip
inline constexpr float ChipRimGrowth = 8;
struct BakedChip {
    // Straight alpha; edges of one clear texel.
    std::shared_ptr<engine::Texture> texture;
    // Texel coordinates (rows from the top) of the chip's centre.
    engine::Vector2 centre;
    // Texel rectangles (x0, y0 inclusive, x1, y1 exclusive) that together hold every texel that is not
    // clear, in bands from the top, and last the `core`, which holds only the face's flat colour and is drawn
    // as an opaque quad of that colour, without blending.
    struct Piece {
        int x0, y0, x1, y1;
        bool core;
    };
    std::vector<Piece> pieces;
    engine::Color face;
    float scale = 1;  // texels a unit
};
std::shared_ptr<const BakedChip> Chip(const ChipLook& look, float scale = 1);
// White, opaque and filtered by nearest texel, so that it is never packed with the blended small images: a
// flat opaque surface of any colour, drawn without blending.
std::shared_ptr<engine::Texture> OpaqueTexture();

// Builders (the framework's, engine/ui/ui_build.h).
using engine::ui_build::Label;
using engine::ui_build::Picture;
using engine::ui_build::Placed;
using engine::ui_build::Stretched;

// Recolours a graphic with the dark-mode option, at once and on every change.
void Themed(engine::Graphic& graphic, engine::Color normal, engine::Color dark);
// The same with the dark colour the palette gives the graphic's own (`DarkOf`, a text's as text); a colour
// the dark theme keeps is left alone.
engine::Text& Themed(engine::Text& text);
engine::Image& Themed(engine::Image& image);

// A child `name` filling `container` of `size`: a rounded coloured button in the play screen's manner, with
// a centred label.
std::pair<engine::Button*, engine::Text*> FilledButton(engine::SceneObject& container, const char* name,
                                                       engine::Color colour, engine::Vector2 size);
// A child button filling `container`: a pill of `colour` with a centred white label, in the menus' manner.
std::pair<engine::Button*, engine::Text*> PillButton(engine::SceneObject& container, const char* name,
                                                     engine::Color colour, const std::string& text);
// A soft drop shadow behind a panel of `size` at `pos`.
void PanelShadow(engine::SceneObject& parent, engine::Vector2 anchor, engine::Vector2 pos,
                 engine::Vector2 size);

// Moves a switch's knob and colours its track from the toggle's value, so changes made by code without
// notifying show too.
class SwitchLook : public engine::Component {
  public:
    engine::Weak<engine::Toggle> toggle;
    engine::Weak<engine::Image> track;
    engine::Weak<engine::UIRect> knob;
    float knobTravel = 37;  // units either side of the centre
    engine::Color onColour = Primary;
    engine::Color offColour = SwitchOff;

  protected:
    void OnEnable() override { Apply(); }
    void LateTick() override { Apply(); }

  private:
    void Apply();
};

// Makes a whole row (which has a rectangle) an on/off switch in the menus' manner, drawn at its right end:
// a track that turns accent-coloured with a knob that moves right while on.
engine::Toggle& Switch(engine::SceneObject& row);

}  // namespace GameLook
