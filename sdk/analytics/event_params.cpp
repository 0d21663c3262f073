/*
 * Turns an event's parameter list into the text of one JSON object, assembled by hand so that keys
 * stay in the caller's order and floats keep their short form. Both ParamsToJson overloads share
 * one object builder and differ only in how a value becomes text.
 */
#include "sdk/analytics/event_params.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "engine/base/format.h"

namespace sdk::analytics {
namespace {

std::string FloatText(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
#ifdef ENGINE_NO_FLOAT_TO_CHARS
    return engine::ShortestRoundTripText(value);
#else
    char buffer[32];
    // Converted as a float, not widened to double: 0.1f gives 0.1, where the double would give
    // 0.10000000149011612.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) {
        return "null";
    }
    return std::string(buffer, end);
#endif
}

std::string ValueText(const ParamValue& value) {
    struct Visitor {
        std::string operator()(const std::string& v) const { return JsonString(v); }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return FloatText(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

template <typename Params, typename ToText>
std::string ObjectOf(const Params& params, ToText toText) {
    std::string out = "{";
    std::set<std::string_view> seen;
    for (const auto& [key, value] : params) {
        // The set holds views into the keys of params, which outlive it. Keys a, b, a with values
        // 1, 2, 3 give {"a":1,"b":2}.
        if (!seen.insert(key).second) {
            continue;
        }
        if (out.size() > 1) {
            out += ',';
        }
        out += JsonString(key);
        out += ':';
        out += toText(value);
    }
    out += '}';
    return out;
}

}  // namespace

// Indent -1 keeps the literal on one line and line breaks in the text are escaped, as the export's
// one object a line requires.
std::string JsonString(const std::string& text) {
    // Invalid UTF-8 is replaced rather than refused: an event is never lost to one bad byte.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ParamsToJson(const EventParams& params) {
    return ObjectOf(params, [](const ParamValue& v) { return ValueText(v); });
}

std::string ParamsToJson(const StringParams& params) {
    return ObjectOf(params, [](const std::string& v) { return JsonString(v); });
}

}  // namespace sdk::analytics
