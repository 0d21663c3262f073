#pragma once
// A material: a shader plus named parameters (float, int, colour, texture). Reading a parameter that was
// never written gives the type's default (0, 0, clear, none). "_MainTex" is the main texture and "_Color"
// the tint, as the drawing code reads them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
  public:
    // A material with the named shader; an unknown name logs an error and falls back to "Standard".
    static std::shared_ptr<Material> Create(const std::string& shaderName);
    explicit Material(std::shared_ptr<const Shader> shader);

    const std::shared_ptr<const Shader>& GetShader() const { return _shader; }
    const std::string& ShaderName() const { return _shader->name; }
    void SetShader(std::shared_ptr<const Shader> shader);

    void SetFloat(const std::string& name, float value) { Set(name, value); }
    void SetInt(const std::string& name, int value) { Set(name, value); }
    void SetColor(const std::string& name, Color value) { Set(name, value); }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> value) { Set(name, std::move(value)); }
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const { return _properties.count(name) != 0; }

    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    // The tint; white until "_Color" is written.
    Color GetTint() const { return HasProperty("_Color") ? GetColor("_Color") : Color::White(); }

    // Changes with every parameter write; caches compare it.
    std::uint64_t Version() const { return _version; }

    // The image the pixel function makes from `source` (or from nothing); cached until the material or the
    // source changes. Null when the shader has no pixel function.
    std::shared_ptr<Texture> Baked(const std::shared_ptr<Texture>& source) const;

  private:
    using Value = std::variant<float, int, Color, std::shared_ptr<Texture>>;
    void Set(const std::string& name, Value v);

    std::shared_ptr<const Shader> _shader;
    std::map<std::string, Value, std::less<>> _properties;
    std::uint64_t _version = 1;

    mutable std::shared_ptr<Texture> _baked;
    mutable std::uint64_t _bakedVersion = 0;
    mutable std::uint64_t _bakedSourceId = 0;
    mutable std::uint64_t _bakedSourceVersion = 0;
};

}  // namespace engine
