#pragma once
// Text formatting with positional placeholders "{0}", "{1}", as the log and UI texts are written.
// Booleans read "True"/"False"; floats use their shortest round-trip form ("33.3", "0.5", "2").
// "{{" and "}}" are literal braces; a placeholder may carry a format after a colon ("{0:0.0}", see ToText).

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

std::string ToText(bool v);
std::string ToText(int v);
std::string ToText(long v);
std::string ToText(long long v);
std::string ToText(unsigned v);
std::string ToText(unsigned long v);
std::string ToText(unsigned long long v);
std::string ToText(float v);
std::string ToText(double v);
std::string ToText(char v);
// The shortest text that reads back as `v`, in std::to_chars' layout ("0.1", "1e+20", "-2.5"), built with
// printf: the float texts where the standard library has no floating-point std::to_chars.
std::string ShortestRoundTripText(float v);
std::string ShortestRoundTripText(double v);
inline std::string ToText(const char* v) {
    return v ? std::string(v) : std::string();
}
inline std::string ToText(std::string_view v) {
    return std::string(v);
}
inline std::string ToText(const std::string& v) {
    return v;
}
template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
std::string ToText(E v) {
    return ToText(static_cast<long long>(v));
}

// Applies a numeric format such as "0.0" or "00" (fixed digits) to a number; unknown formats fall back
// to the plain text.
std::string FormatNumber(double v, std::string_view pattern);

// Formats with already converted arguments; a placeholder with no argument is left as written.
std::string FormatList(std::string_view format, const std::vector<std::string>& args,
                       const std::vector<double>* numbers = nullptr);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    std::vector<std::string> texts{ToText(args)...};
    std::vector<double> numbers;
    numbers.reserve(sizeof...(Args));
    (
        [&] {
            if constexpr (std::is_arithmetic_v<Args> && !std::is_same_v<Args, bool>) {
                numbers.push_back(static_cast<double>(args));
            } else {
                numbers.push_back(0.0);
            }
        }(),
        ...);
    return FormatList(format, texts, &numbers);
}

}  // namespace engine
