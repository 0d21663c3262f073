#pragma once
// The parameters of one analytics event as the stand-in SDKs take them: keys in the caller's order, each
// value a text, a 32-bit integer, a 32-bit float or a boolean.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::analytics {

using ParamValue = std::variant<std::string, std::int32_t, float, bool>;
using EventParams = std::vector<std::pair<std::string, ParamValue>>;
// The second SDK sends text values only.
using StringParams = std::vector<std::pair<std::string, std::string>>;

// A JSON object of the parameters, in their order: integers as integers, floats as numbers (shortest form
// that reads back as the same float; a value that is not finite has no JSON number and is written as
// null), texts as strings, booleans as true/false. A repeated key keeps its first value only.
std::string ParamsToJson(const EventParams& params);
std::string ParamsToJson(const StringParams& params);
// A JSON string literal of the text (quotes and escapes included).
std::string JsonString(const std::string& text);

}  // namespace sdk::analytics
