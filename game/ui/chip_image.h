#pragma once
// A HUD chip (GameLook::Chip: shadow, rim and face baked into one picture, at the scale it is drawn) drawn
// over its rectangle, which is the chip's own: the picture reaches past it by the shadow and the rim.
// Upright, it is drawn in bands
// whose edges fall on whole pixels, so they meet without a seam on any renderer, and the face's flat middle
// is an opaque quad the renderer copies without blending; turned, as one quad. Its colour is white: a
// button's pressed tint multiplies the whole chip. ChipThemeController switches it with the dark-mode
// option.

#include <memory>

#include "core/services/game_options/dark_theme_controllers.h"
#include "engine/scene/weak.h"
#include "engine/ui/graphic.h"
#include "game/game_look.h"

class ChipImage : public engine::Graphic {
  public:
    ChipImage() : Graphic(true) {}

    void SetChips(const GameLook::ChipLook& light, const GameLook::ChipLook& dark);
    // The pictures for the scale drawn last (pixels a unit of the chip), made for it when it changes.
    void SetDark(bool dark) { _isDark = dark; }
    bool IsDark() const { return _isDark; }
    // The picture drawn now (the theme's).
    const GameLook::BakedChip* Current() const { return (_isDark ? _dark : _light).get(); }
    void UseScale(float scale);

    void Draw(engine::IDrawContext& ctx, const engine::Affine2D& localToScreen, engine::Rect localRect,
              float opacity) override;

  private:
    GameLook::ChipLook _lightLook, _darkLook;
    std::shared_ptr<const GameLook::BakedChip> _light, _dark;
    std::shared_ptr<engine::Texture> _opaque;
    engine::Vector2 _size{1, 1};  // units of the chip the pictures were made for
    float _scale = 1;
    bool _isDark = false;
};

class ChipThemeController final : public Vant::Games::Core::Services::DarkThemeController {
  public:
    engine::Weak<ChipImage> chip;

  protected:
    void Apply(bool dark) override {
        if (chip) {
            chip->SetDark(dark);
        }
    }
};
