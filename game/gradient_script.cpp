/*
 * Puts a gradient material on the object's sprite renderer while enabled, a standard one while
 * disabled, and copies the gradient fields into material properties. Each Tick calls
 * EnsureMaterials, which picks the material and raises the validation flag, and then PushAll,
 * which sends every field through its setter. The setters compare before writing, which makes a
 * push of unchanged values cheap. They also need _material, so a value set before EnsureMaterials
 * has created it is ignored, not remembered.
 */
#include "game/gradient_script.h"

#include <string>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game/gradient_shader.h"

namespace {
constexpr float DEGREES_TO_RADIANS = 3.1415927f / 180.0f;

// The shader the packaged resource names; our own shader when the resource is missing or unreadable.
std::string GradientShaderName() {
    // The static runs its initialiser once, so the resource is read on the first call only. The
    // fallback name is kept in the same way, and its error is logged once for all GradientScript
    // objects.
    static const std::string name = [] {
        auto j = engine::Resources::Shared().LoadJson(GradientShader::RESOURCE_PATH);
        if (j && j->is_object() && j->contains("shader") && (*j)["shader"].is_string()) {
            return (*j)["shader"].get<std::string>();
        }
        engine::Log::Error(
            engine::Format("GradientScript: the shader resource '{0}' is missing or names no "
                           "shader; using {1}",
                           GradientShader::RESOURCE_PATH, GradientShader::GRADIENT_SHADER_NAME));
        return std::string(GradientShader::GRADIENT_SHADER_NAME);
    }();
    return name;
}

void WriteFloat(engine::Material& m, const std::string& name, float v) {
    // A property the material lacks is written whatever reads back for it, so every pushed
    // parameter ends up present. The comparison is exact, with no tolerance, so even a tiny change
    // counts.
    if (!m.HasProperty(name) || m.GetFloat(name) != v) {
        m.SetFloat(name, v);
    }
}
void WriteInt(engine::Material& m, const std::string& name, int v) {
    if (!m.HasProperty(name) || m.GetInt(name) != v) {
        m.SetInt(name, v);
    }
}
void WriteColor(engine::Material& m, const std::string& name, engine::Color v) {
    if (!m.HasProperty(name) || !(m.GetColor(name) == v)) {
        m.SetColor(name, v);
    }
}
}  // namespace

void GradientScript::SetPicture(std::shared_ptr<engine::Texture> value) {
    if (!_material) {
        return;
    }
    _picture = std::move(value);
    // Without a picture the gradient is drawn over plain white. The sprite renderer samples a material's
    // whole main texture but only one texel of an image baked from none, so white is given explicitly.
    static const std::shared_ptr<engine::Texture> white =
        engine::Texture::Solid(64, 64, engine::Color::White());
    const auto& main = _picture ? _picture : white;
    // Compares texture pointers, not pixels. The shared static white matters here: a new white
    // texture on each push would look like a change every frame.
    if (_material->MainTexture() != main) {
        _material->SetMainTexture(main);
    }
}

void GradientScript::SetColorPicture(engine::Color value) {
    if (!_material) {
        return;
    }
    _colorPicture = value;
    WriteColor(*_material, "_Color", value);
}

void GradientScript::SetGradientColor(std::shared_ptr<engine::Gradient> value) {
    if (!_material || !value) {
        return;
    }
    _gradientColor = std::move(value);
    PushGradient();
}

void GradientScript::PushGradient() {
    engine::Material& m = *_material;
    // Written until it reads back as 1.
    while (m.GetInt("_flagUpdateGradient") != 1) {
        m.SetInt("_flagUpdateGradient", 1);
    }
    // Keys are stored under numbered names: three colours fill _GradientColor0 to _GradientColor2
    // and set _CountColors to 3. Properties left over from a longer gradient are not removed; the
    // count stops ReadGradient before it reaches them.
    const auto& colors = _gradientColor->ColorKeys();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        std::string n = std::to_string(i);
        WriteColor(m, "_GradientColor" + n, colors[i].color);
        WriteFloat(m, "_GradientColorTime" + n, colors[i].time);
    }
    // Written as a float because ReadGradient fetches the count with GetFloat.
    WriteFloat(m, "_CountColors", static_cast<float>(colors.size()));
    const auto& alphas = _gradientColor->AlphaKeys();
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        std::string n = std::to_string(i);
        WriteFloat(m, "_GradientAlpha" + n, alphas[i].alpha);
        WriteFloat(m, "_GradientAlphaTime" + n, alphas[i].time);
    }
    WriteFloat(m, "_CountAlpha", static_cast<float>(alphas.size()));
}

void GradientScript::SetIntensityGradient(float value) {
    if (!_material) {
        return;
    }
    _intensityGradient = value;
    // The value goes through unclamped; the shader limits it to 0..1 when it decodes the material.
    WriteFloat(*_material, "_IntensityGradient", value);
}

void GradientScript::SetReflectGradient(bool value) {
    if (!_material) {
        return;
    }
    _reflectGradient = value;
    WriteInt(*_material, "_ReflectGradient", value ? 1 : 0);
}

void GradientScript::SetGradientMode(GradientModeEnum value) {
    if (!_material) {
        return;
    }
    _gradientMode = value;
    WriteInt(*_material, "_GradientMode", static_cast<int>(value));
}

void GradientScript::SetGradientBlendMode(GradientBlendModeEnum value) {
    if (!_material) {
        return;
    }
    _gradientBlendMode = value;
    WriteInt(*_material, "_GradientBlendMode", static_cast<int>(value));
}

void GradientScript::SetAngleGradient(float degrees) {
    if (!_material) {
        return;
    }
    _angleGradient = degrees;
    // The field keeps degrees while the material holds radians, which GradientTime passes straight
    // to cos and sin: 90 is written as about 1.5708.
    WriteFloat(*_material, "_AngleGradient", degrees * DEGREES_TO_RADIANS);
}

// Changes fields only; the material keeps its old parameters until the next push. The gradient is
// replaced by a new object, not edited, so anyone sharing the old one is unaffected.
void GradientScript::Reset() {
    _picture = nullptr;
    _colorPicture = engine::Color::White();
    _gradientColor = std::make_shared<engine::Gradient>();
    _intensityGradient = 0;
    _reflectGradient = false;
    _gradientMode = GradientModeEnum::Line;
    _gradientBlendMode = GradientBlendModeEnum::Addition;
    _angleGradient = 0;
    _flagValidationRequirement = true;
}

void GradientScript::EnsureMaterials() {
    // The lookup is repeated on each call until a renderer is found, so one added later is picked
    // up; the flag keeps the error to a single line.
    if (_renderer == nullptr) {
        _renderer = GetComponent<engine::SpriteRenderer>();
        if (_renderer == nullptr && !_reportedNoRenderer) {
            _reportedNoRenderer = true;
            engine::Log::Error(
                engine::Format("GradientScript on '{0}' has no sprite renderer to draw", Name()));
        }
    }
    if (!_oldMaterial) {
        _oldMaterial = engine::Material::Create(STANDARD_SHADER);
    }
    if (!_material) {
        _material = engine::Material::Create(GradientShaderName());
    }
    const auto& wanted = _flagDisable ? _oldMaterial : _material;
    // Assigns only when the pointer differs, so the frame-by-frame call is normally idle. If other
    // code gives the renderer another material, the next Tick puts the wanted one back.
    if (_renderer != nullptr && _renderer->SharedMaterial() != wanted) {
        _renderer->SetSharedMaterial(wanted);
    }
    // Raised on every call, not just after a change, which is why fields edited directly reach the
    // material on the next Tick even without OnValidate.
    _flagValidationRequirement = true;
}

void GradientScript::OnEnable() {
    // Must be set before EnsureMaterials, which reads it to choose between the two materials.
    _flagDisable = false;
    EnsureMaterials();
}

void GradientScript::OnDisable() {
    _flagDisable = true;
    EnsureMaterials();
}

void GradientScript::PushAll() {
    // Feeding a field back into its own setter is harmless: the shared pointers are passed by
    // value, so a copy holds the object while the member is reassigned.
    SetPicture(_picture);
    SetColorPicture(_colorPicture);
    SetGradientColor(_gradientColor);
    SetIntensityGradient(_intensityGradient);
    SetReflectGradient(_reflectGradient);
    SetGradientMode(_gradientMode);
    SetGradientBlendMode(_gradientBlendMode);
    SetAngleGradient(_angleGradient);
}

void GradientScript::Tick() {
    EnsureMaterials();
    if (_flagValidationRequirement) {
        _flagValidationRequirement = false;
        PushAll();
    }
}
