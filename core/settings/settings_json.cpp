/*
 * Turns JSON values into numbers, colours, vectors and gradients, and refuses by exception what
 * does not fit. Components written as JSON numbers pass through ReadFloat, so none of them is
 * infinite or too large for a float. ReadGradient builds on ReadColor and extends the field name
 * on the way down, so an error names the nested part. The two field readers look a key up in a
 * record and fall back when it is missing; the others take the value itself.
 */
#include "core/settings/settings_json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vant::Games::Core::Settings {

namespace {

// Does not return, so the code after a failed check needs no else.
[[noreturn]] void Fail(std::string_view field, std::string_view what) {
    throw std::invalid_argument(std::string(field) + " " + std::string(what));
}

float ReadFloat(const nlohmann::json& value, std::string_view field) {
    if (!value.is_number()) {
        Fail(field, "is not a number");
    }
    // Converting a double beyond float's range is undefined, so check it as a double first.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Fail(field, "is not a finite number");
    }
    return static_cast<float>(d);
}

}  // namespace

std::int32_t ReadIntField(const nlohmann::json& record, std::string_view field, std::int32_t fallback) {
    // Only a missing key gives the fallback; a null present in the record is not a number and
    // throws.
    auto it = record.find(field);
    if (it == record.end()) {
        return fallback;
    }
    if (it->is_number_unsigned() || it->is_number_integer()) {
        // Unsigned values are compared as unsigned, because one above the signed 64-bit range
        // would change its value in get<std::int64_t>(): 18446744073709551615 would read as -1 and
        // pass.
        if (it->is_number_unsigned()
                ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                : (it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX)) {
            Fail(field, "is outside the 32-bit range");
        }
        return static_cast<std::int32_t>(it->get<std::int64_t>());
    }
    if (!it->is_number_float()) {
        Fail(field, "is not a number");
    }
    // The fraction is cut before the range check, so 2147483647.5 becomes 2147483647 and passes
    // while 2147483648.0 throws; 2.9 gives 2 and -2.9 gives -2. The check must precede the cast,
    // which is undefined outside the range.
    const double d = std::trunc(it->get<double>());
    if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) {
        Fail(field, "is outside the 32-bit range");
    }
    return static_cast<std::int32_t>(d);
}

float ReadFloatField(const nlohmann::json& record, std::string_view field, float fallback) {
    auto it = record.find(field);
    return it == record.end() ? fallback : ReadFloat(*it, field);
}

engine::Color ReadColor(const nlohmann::json& value, std::string_view field) {
    if (value.is_string()) {
        engine::Color c;
        if (!engine::Color::FromHex(value.get<std::string>().c_str(), c)) {
            Fail(field, "is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        return c;
    }
    if (!value.is_array() || value.size() < 3 || value.size() > 4) {
        Fail(field, "is not a colour: a hex text or 3 or 4 numbers");
    }
    // Three numbers leave the alpha as this constructor sets it.
    engine::Color c(ReadFloat(value[0], field), ReadFloat(value[1], field), ReadFloat(value[2], field));
    if (value.size() == 4) {
        c.a = ReadFloat(value[3], field);
    }
    return c;
}

engine::Vector3 ReadVector3(const nlohmann::json& value, std::string_view field) {
    if (!value.is_array() || value.size() < 2 || value.size() > 3) {
        Fail(field, "is not a vector of 2 or 3 numbers");
    }
    // Two numbers leave z as this constructor sets it.
    engine::Vector3 v(ReadFloat(value[0], field), ReadFloat(value[1], field));
    if (value.size() == 3) {
        v.z = ReadFloat(value[2], field);
    }
    return v;
}

engine::Gradient ReadGradient(const nlohmann::json& value, std::string_view field) {
    if (!value.is_object()) {
        Fail(field, "is not a gradient object");
    }
    // An owned copy, since the nested names are built by appending to it.
    const std::string name(field);
    std::vector<engine::GradientColorKey> colorKeys;
    if (auto it = value.find("colorKeys"); it != value.end()) {
        if (!it->is_array()) {
            Fail(name + ".colorKeys", "is not an array");
        }
        for (const auto& key : *it) {
            if (!key.is_object() || !key.contains("color")) {
                Fail(name + ".colorKeys", "has an entry without a colour");
            }
            // A key without a time sits at 0, so several such keys share that position.
            colorKeys.push_back(
                {ReadColor(key["color"], name + ".colorKeys.color"),
                 key.contains("time") ? ReadFloat(key["time"], name + ".colorKeys.time") : 0.0f});
        }
    }
    std::vector<engine::GradientAlphaKey> alphaKeys;
    if (auto it = value.find("alphaKeys"); it != value.end()) {
        if (!it->is_array()) {
            Fail(name + ".alphaKeys", "is not an array");
        }
        for (const auto& key : *it) {
            if (!key.is_object() || !key.contains("alpha")) {
                Fail(name + ".alphaKeys", "has an entry without an alpha");
            }
            alphaKeys.push_back(
                {ReadFloat(key["alpha"], name + ".alphaKeys.alpha"),
                 key.contains("time") ? ReadFloat(key["time"], name + ".alphaKeys.time") : 0.0f});
        }
    }
    // A gradient with no keys of a kind keeps the default (white, opaque) for that kind.
    engine::Gradient defaults;
    // Covers an absent list and an empty one alike.
    if (colorKeys.empty()) {
        colorKeys = defaults.ColorKeys();
    }
    if (alphaKeys.empty()) {
        alphaKeys = defaults.AlphaKeys();
    }
    engine::GradientMode mode = engine::GradientMode::Blend;
    if (auto it = value.find("mode"); it != value.end()) {
        // The comparison is exact: "blend" or a value that is not a string ends in the error
        // below.
        if (*it == "Blend") {
            mode = engine::GradientMode::Blend;
        } else if (*it == "Fixed") {
            mode = engine::GradientMode::Fixed;
        } else {
            Fail(name + ".mode", "is not \"Blend\" or \"Fixed\"");
        }
    }
    return engine::Gradient(std::move(colorKeys), std::move(alphaKeys), mode);
}

}  // namespace Vant::Games::Core::Settings
