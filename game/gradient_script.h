#pragma once
// Draws the renderer on its object with the gradient shader (game/gradient_shader.h) and keeps the
// material's parameters in step with its fields, so the gradient (colours, shape, angle, intensity,
// blending with a picture) is shaped on the object itself. While disabled the renderer gets a plain
// material instead. Parameters are pushed every frame; a value that did not change is not rewritten, so
// the shader's cached image is redrawn only on a real change.

#include <memory>

#include "engine/base/gradient.h"
#include "engine/base/math.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {
class SpriteRenderer;
}

enum class GradientModeEnum : std::int32_t { Line = 0, Circle = 1, Cross = 2, Rectangle = 3, Rhombus = 4 };
enum class GradientBlendModeEnum : std::int32_t { Addition = 0, Multiplication = 1 };

class GradientScript : public engine::Component {
  public:
    static constexpr const char* STANDARD_SHADER = "Standard";

    // Overlay texture.
    std::shared_ptr<engine::Texture> _picture;
    // Blend color and transparency.
    engine::Color _colorPicture = engine::Color::White();
    std::shared_ptr<engine::Gradient> _gradientColor = std::make_shared<engine::Gradient>();
    // Gradient transparency, 0..1.
    float _intensityGradient = 0;
    // Reflect a gradient?
    bool _reflectGradient = false;
    // Gradient shape.
    GradientModeEnum _gradientMode = GradientModeEnum::Line;
    // Gradient blend mode.
    GradientBlendModeEnum _gradientBlendMode = GradientBlendModeEnum::Addition;
    // Gradient rotation angle, degrees (works with line mode).
    float _angleGradient = 0;
    engine::SpriteRenderer* _renderer = nullptr;
    std::shared_ptr<engine::Material> _material;
    std::shared_ptr<engine::Material> _oldMaterial;
    bool _flagValidationRequirement = false;
    bool _flagDisable = false;

    // Each setter does nothing while there is no gradient material; otherwise it stores the field and
    // writes the material parameter(s).
    const std::shared_ptr<engine::Texture>& Picture() const { return _picture; }
    void SetPicture(std::shared_ptr<engine::Texture> value);
    engine::Color ColorPicture() const { return _colorPicture; }
    void SetColorPicture(engine::Color value);
    // Also does nothing for a null gradient.
    const std::shared_ptr<engine::Gradient>& GradientColor() const { return _gradientColor; }
    void SetGradientColor(std::shared_ptr<engine::Gradient> value);
    float IntensityGradient() const { return _intensityGradient; }
    void SetIntensityGradient(float value);
    bool ReflectGradient() const { return _reflectGradient; }
    void SetReflectGradient(bool value);
    GradientModeEnum GradientMode() const { return _gradientMode; }
    void SetGradientMode(GradientModeEnum value);
    GradientBlendModeEnum GradientBlendMode() const { return _gradientBlendMode; }
    void SetGradientBlendMode(GradientBlendModeEnum value);
    float AngleGradient() const { return _angleGradient; }
    void SetAngleGradient(float degrees);

    // After editing fields directly (or resetting them), the next frame pushes them.
    void OnValidate() { _flagValidationRequirement = true; }
    void Reset();

    // Finds the renderer, makes the materials when missing, gives the renderer the one wanted (plain while
    // disabled) and asks for a push.
    void EnsureMaterials();
    // Writes every parameter through the setters: picture, tint, gradient, intensity, reflect, mode,
    // blend mode, angle.
    void PushAll();

  protected:
    void OnCreate() override { EnsureMaterials(); }
    void OnEnable() override;
    void OnDisable() override;
    void Tick() override;

  private:
    void PushGradient();
    bool _reportedNoRenderer = false;
};
