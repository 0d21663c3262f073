#pragma once
// JSON forms of the value types settings records carry, for the readers of every program's records:
//   colour   "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1
//   vector   [x, y] or [x, y, z]
//   gradient {"mode": "Blend" | "Fixed", "colorKeys": [{"color": colour, "time": t}],
//             "alphaKeys": [{"alpha": a, "time": t}]}
// Each throws std::invalid_argument naming the field when the value does not have its form.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/base/gradient.h"
#include "engine/base/math.h"

namespace Vant::Games::Core::Settings {

// A whole-number field of a record: missing keeps `fallback`; a number with a fraction rounds toward zero;
// anything else, or a value outside the 32-bit range, throws.
std::int32_t ReadIntField(const nlohmann::json& record, std::string_view field, std::int32_t fallback);
// A number field of a record: missing keeps `fallback`; not a finite number in float range throws.
float ReadFloatField(const nlohmann::json& record, std::string_view field, float fallback);

engine::Color ReadColor(const nlohmann::json& value, std::string_view field);
engine::Vector3 ReadVector3(const nlohmann::json& value, std::string_view field);
engine::Gradient ReadGradient(const nlohmann::json& value, std::string_view field);

}  // namespace Vant::Games::Core::Settings
