/*
 * Computes the gradient's effect on each texel and registers that code as an engine shader during
 * static initialisation. The shader's pixel function calls Shade, which takes the parameters from
 * Decode, finds the position with GradientTime, evaluates the gradient there and blends the result
 * into the texel. Decode caches the last material it saw, keyed by address and version, so the
 * texels of one bake share a single decode. ReadGradient relies on the property names that
 * GradientScript writes, so the two must change together.
 */
#include "game/gradient_shader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace GradientShader {

namespace {
// The parameters of one material, decoded once per bake rather than per texel.
struct Decoded {
    // Half of the cache key, together with version; it is compared but never dereferenced.
    const engine::Material* material = nullptr;
    std::uint64_t version = 0;
    engine::Gradient gradient;
    engine::Color tint;
    float intensity = 0;
    int mode = 0;
    int blend = 0;
    float angle = 0;
    bool reflect = false;
};

const Decoded& Decode(const engine::Material& m) {
    // Each thread has its own single-entry cache, so no lock is needed around it. The returned
    // reference is overwritten when the same thread decodes another material or a newer version.
    thread_local Decoded d;
    if (d.material != &m || d.version != m.Version()) {
        d.material = &m;
        d.version = m.Version();
        d.gradient = ReadGradient(m);
        d.tint = m.GetTint();
        d.intensity = std::clamp(m.GetFloat("_IntensityGradient"), 0.0f, 1.0f);
        d.mode = m.GetInt("_GradientMode");
        d.blend = m.GetInt("_GradientBlendMode");
        d.angle = m.GetFloat("_AngleGradient");
        d.reflect = m.GetInt("_ReflectGradient") != 0;
    }
    return d;
}

std::shared_ptr<const engine::Shader> MakeShader() {
    auto s = std::make_shared<engine::Shader>();
    s->name = GRADIENT_SHADER_NAME;
    s->pixel = [](engine::Vector2 uv, engine::Color texel, const engine::Material& m) {
        return Shade(uv, texel, m);
    };
    s->bakeWidth = 64;
    s->bakeHeight = 64;
    return s;
}

// Registered when the program starts, so materials made in any creation step find it.
const bool registered = [] {
    Register();
    return true;
}();
}  // namespace

void Register() {
    // Looking the name up first keeps the shader that is already registered when this is called
    // again.
    if (!engine::Shaders::Find(GRADIENT_SHADER_NAME)) {
        engine::Shaders::Register(MakeShader());
    }
}

engine::Gradient ReadGradient(const engine::Material& m) {
    // The float count is cut to an integer and limited to MAX_KEYS: 3.0 reads three keys, 12.0
    // reads the first eight.
    int colors = std::clamp(static_cast<int>(m.GetFloat("_CountColors")), 0, MAX_KEYS);
    int alphas = std::clamp(static_cast<int>(m.GetFloat("_CountAlpha")), 0, MAX_KEYS);
    std::vector<engine::GradientColorKey> ck;
    std::vector<engine::GradientAlphaKey> ak;
    for (int i = 0; i < colors; ++i) {
        std::string n = std::to_string(i);
        ck.push_back({m.GetColor("_GradientColor" + n), m.GetFloat("_GradientColorTime" + n)});
    }
    for (int i = 0; i < alphas; ++i) {
        std::string n = std::to_string(i);
        ak.push_back({m.GetFloat("_GradientAlpha" + n), m.GetFloat("_GradientAlphaTime" + n)});
    }
    // A material with no keys still gives a usable gradient: one white colour key and one alpha
    // key of 1, so it evaluates to opaque white.
    if (ck.empty()) {
        ck.push_back({engine::Color::White(), 0});
    }
    if (ak.empty()) {
        ak.push_back({1, 0});
    }
    return engine::Gradient(std::move(ck), std::move(ak));
}

float GradientTime(engine::Vector2 uv, int mode, float angle, bool reflect) {
    float dx = uv.x - 0.5f, dy = uv.y - 0.5f;
    float t = 0;
    switch (mode) {
        case 1:  // Circle
            // Dividing by the distance from centre to corner, sqrt(0.5), brings the corners to
            // exactly 1; the middle of an edge gets about 0.71.
            t = std::sqrt(dx * dx + dy * dy) / std::sqrt(0.5f);
            break;
        case 2:  // Cross
            // The smaller offset is the distance to the nearer centre line: dx 0.5 and dy 0.1 give
            // 0.2, so both centre lines stay at 0.
            t = std::min(std::fabs(dx), std::fabs(dy)) * 2.0f;
            break;
        case 3:  // Rectangle
            t = std::max(std::fabs(dx), std::fabs(dy)) * 2.0f;
            break;
        case 4:  // Rhombus
            t = std::fabs(dx) + std::fabs(dy);
            break;
        default: {  // Line
            float c = std::cos(angle), s = std::sin(angle);
            // Half the length of the quad as seen along the direction, which makes t span 0..1 at
            // any angle. At 0 it is 0.5 and t is 0.5 + dx; at 45 degrees it is about 0.707 and the
            // far corner reaches 0.5 + 0.707 / 1.414 = 1. Sine and cosine are never both zero, so
            // the division holds.
            float extent = 0.5f * (std::fabs(c) + std::fabs(s));
            t = 0.5f + (dx * c + dy * s) / (2.0f * extent);
            break;
        }
    }
    // Has to come before the mirroring, which expects t within 0..1.
    t = std::clamp(t, 0.0f, 1.0f);
    if (reflect) {
        // Folds the range at its middle: 0.25 and 0.75 both become 0.5, and 0.5 becomes 1.
        t = 1.0f - std::fabs(2.0f * t - 1.0f);
    }
    return t;
}

engine::Color Shade(engine::Vector2 uv, engine::Color texel, const engine::Material& m) {
    const Decoded& d = Decode(m);
    // The renderer multiplies by the tint when it draws; the bake keeps the picture and gradient only.
    engine::Color g = d.gradient.Evaluate(GradientTime(uv, d.mode, d.angle, d.reflect));
    float s = d.intensity * g.a;
    engine::Color out = texel;
    if (d.blend == 1) {
        // The factor moves from 1 towards the gradient colour as s grows: g.r 0.5 with s 0.4 gives
        // 0.8, and s 0 leaves the texel unchanged.
        out.r *= 1 + (g.r - 1) * s;
        out.g *= 1 + (g.g - 1) * s;
        out.b *= 1 + (g.b - 1) * s;
    } else {
        // Addition can pass full brightness, so it is capped: 0.8 + 0.6 x 0.5 = 1.1 becomes 1.
        out.r = std::min(1.0f, out.r + g.r * s);
        out.g = std::min(1.0f, out.g + g.g * s);
        out.b = std::min(1.0f, out.b + g.b * s);
    }
    return out;
}

}  // namespace GradientShader
