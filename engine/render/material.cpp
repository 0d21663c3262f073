/*
 * Keeps shaders in a registry by name and lets materials pair one with named, typed properties.
 * Each change to a material raises its version, and Baked compares that version and the source
 * texture's identity with those of its last result to decide whether to run the shader's pixel
 * function over the whole image again.
 */
#include "engine/render/material.h"

#include <unordered_map>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

namespace {
std::unordered_map<std::string, std::shared_ptr<const Shader>>& Registry() {
    // Built on first use, so the fallback shader is present before any lookup, whatever the order
    // of static initialisation.
    static std::unordered_map<std::string, std::shared_ptr<const Shader>> shaders = [] {
        std::unordered_map<std::string, std::shared_ptr<const Shader>> m;
        auto standard = std::make_shared<Shader>();
        standard->name = "Standard";
        m[standard->name] = standard;
        return m;
    }();
    return shaders;
}
}  // namespace

const std::string& Shaders::StandardName() {
    static const std::string name = "Standard";
    return name;
}

void Shaders::Register(std::shared_ptr<const Shader> shader) {
    if (!shader || shader->name.empty()) {
        Log::Error("Shaders: a shader needs a name");
        return;
    }
    // A name already taken is replaced; materials that hold the earlier shader keep it.
    Registry()[shader->name] = std::move(shader);
}

void Shaders::Unregister(const std::string& name) {
    // The standard entry stays, since materials fall back to it when given no shader or an unknown
    // name.
    if (name != StandardName()) {
        Registry().erase(name);
    }
}

std::shared_ptr<const Shader> Shaders::Find(const std::string& name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::shared_ptr<const Shader> Shaders::Standard() {
    return Find(StandardName());
}

std::shared_ptr<Material> Material::Create(const std::string& shaderName) {
    auto shader = Shaders::Find(shaderName);
    if (!shader) {
        Log::Error(Format("Material: shader '{0}' not found; using Standard", shaderName));
        shader = Shaders::Standard();
    }
    return std::make_shared<Material>(std::move(shader));
}

Material::Material(std::shared_ptr<const Shader> shader)
    : _shader(shader ? std::move(shader) : Shaders::Standard()) {}

void Material::SetShader(std::shared_ptr<const Shader> shader) {
    _shader = shader ? std::move(shader) : Shaders::Standard();
    ++_version;
}

void Material::Set(const std::string& name, Value v) {
    _properties[name] = std::move(v);
    // Raised even when the value is unchanged, so any set causes a new bake.
    ++_version;
}

float Material::GetFloat(const std::string& name) const {
    auto it = _properties.find(name);
    if (it == _properties.end()) {
        return 0;
    }
    if (auto* f = std::get_if<float>(&it->second)) {
        return *f;
    }
    // Numbers convert between int and float on reading; a missing name or another type reads as 0.
    if (auto* i = std::get_if<int>(&it->second)) {
        return static_cast<float>(*i);
    }
    return 0;
}

int Material::GetInt(const std::string& name) const {
    auto it = _properties.find(name);
    if (it == _properties.end()) {
        return 0;
    }
    if (auto* i = std::get_if<int>(&it->second)) {
        return *i;
    }
    if (auto* f = std::get_if<float>(&it->second)) {
        // The fraction is cut towards zero: 2.9 reads as 2.
        return static_cast<int>(*f);
    }
    return 0;
}

Color Material::GetColor(const std::string& name) const {
    auto it = _properties.find(name);
    if (it != _properties.end()) {
        if (auto* c = std::get_if<Color>(&it->second)) {
            return *c;
        }
    }
    return Color::Clear();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = _properties.find(name);
    if (it != _properties.end()) {
        if (auto* t = std::get_if<std::shared_ptr<Texture>>(&it->second)) {
            return *t;
        }
    }
    return nullptr;
}

std::shared_ptr<Texture> Material::Baked(const std::shared_ptr<Texture>& source) const {
    // With no pixel function there is nothing to bake: the result is null, not the source.
    if (!_shader->pixel) {
        return nullptr;
    }
    std::uint64_t sid = source ? source->Id() : 0, sver = source ? source->Version() : 0;
    // The cache holds one result, so alternating between two sources bakes on every call.
    if (_baked && _bakedVersion == _version && _bakedSourceId == sid && _bakedSourceVersion == sver) {
        return _baked;
    }
    int w = source ? source->Width() : std::max(1, _shader->bakeWidth);
    int h = source ? source->Height() : std::max(1, _shader->bakeHeight);
    // A texture of the right size is written over in place, so holders of an earlier result see
    // the new pixels.
    if (!_baked || _baked->Width() != w || _baked->Height() != h) {
        _baked =
            std::make_shared<Texture>(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4));
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples at pixel centres, with v rising upwards while rows run down: in a 4 by 4
            // image, pixel (0, 0) gets (0.125, 0.875).
            Vector2 uv{(x + 0.5f) / w, 1 - (y + 0.5f) / h};
            Color texel = source ? source->GetPixel(x, y) : Color::White();
            _baked->SetPixel(x, y, _shader->pixel(uv, texel, *this));
        }
    }
    if (source) {
        _baked->SetFilter(source->Filter());
    }
    _baked->MarkChanged();
    _bakedVersion = _version;
    _bakedSourceId = sid;
    _bakedSourceVersion = sver;
    return _baked;
}

}  // namespace engine
