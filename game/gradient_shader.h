#pragma once
// Our gradient shader, registered with the engine's shaders under GRADIENT_SHADER_NAME; the packaged
// resource "Shaders/GradientShader" names it. It paints the picture ("_MainTex", or plain white without
// one) times the tint ("_Color"), combined with a colour gradient:
//   t, the place along the gradient, from the texel's uv by "_GradientMode":
//     Line      along the direction "_AngleGradient" (radians, 0 = left to right), 0..1 across the quad
//     Circle    distance from the centre, 1 at the corners
//     Cross     distance from the nearer of the two centre lines, 1 at the corners
//     Rectangle distance from the centre in the larger axis, 1 at the edges
//     Rhombus   |dx| + |dy| from the centre, 1 at the corners
//   "_ReflectGradient" 1 mirrors t about 0.5 (0 -> 1 -> 0).
//   The gradient: up to MAX_KEYS colour keys ("_GradientColor{i}", "_GradientColorTime{i}", "_CountColors")
//   and alpha keys ("_GradientAlpha{i}", "_GradientAlphaTime{i}", "_CountAlpha"), blended linearly.
//   strength s = "_IntensityGradient" x the gradient's alpha at t.
//   "_GradientBlendMode" 0 Addition: rgb + gradient x s; 1 Multiplication: rgb x mix(1, gradient, s).
//   Alpha is the picture's.
// It runs once per texel into a cached image, again only when a parameter or the picture changes.

#include "engine/base/gradient.h"
#include "engine/base/math.h"

namespace engine {
class Material;
}

namespace GradientShader {
constexpr const char* GRADIENT_SHADER_NAME = "GradientShader";
constexpr const char* RESOURCE_PATH = "Shaders/GradientShader";
constexpr int MAX_KEYS = 8;

// Registers the shader (done once at start; calling again is harmless).
void Register();
// The gradient the material's parameters describe.
engine::Gradient ReadGradient(const engine::Material& material);
// Place along the gradient (0..1) of a normalised point for a mode and angle (radians).
float GradientTime(engine::Vector2 uv, int mode, float angleRadians, bool reflect);
// The shader's colour of one texel.
engine::Color Shade(engine::Vector2 uv, engine::Color texel, const engine::Material& material);
}  // namespace GradientShader
