/*
 * Turns values into text and fills templates that hold numbered placeholders. Floats go through
 * Shortest, which takes its digits from std::to_chars, or from ShortestByPrintf when
 * ENGINE_NO_FLOAT_TO_CHARS is defined, then settles the sign of zero and the exponent letter.
 * FormatList walks a template once and fills each valid placeholder from the converted texts, or
 * through FormatNumber when it carries a pattern and a number is at hand. FormatNumber in turn
 * falls back to ToText for a pattern it cannot read.
 */
#include "engine/base/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace engine {

std::string ToText(bool v) {
    return v ? "True" : "False";
}
std::string ToText(int v) {
    return std::to_string(v);
}
std::string ToText(long v) {
    return std::to_string(v);
}
std::string ToText(long long v) {
    return std::to_string(v);
}
std::string ToText(unsigned v) {
    return std::to_string(v);
}
std::string ToText(unsigned long v) {
    return std::to_string(v);
}
std::string ToText(unsigned long long v) {
    return std::to_string(v);
}
// Gives the character itself: 'A' becomes "A", where std::to_string would print its code.
std::string ToText(char v) {
    return std::string(1, v);
}

namespace {
template <typename T>
std::string Shortest(T v) {
    // NaN and the infinities leave here, so the digit code below sees finite values only.
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "Infinity" : "-Infinity";
    }
#ifdef ENGINE_NO_FLOAT_TO_CHARS
    std::string s = ShortestRoundTripText(v);
#else
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);
    // std::to_chars writes no terminating zero, so the length has to come from res.ptr.
    std::string s(buf, res.ptr);
#endif
    // Only negative zero produces exactly "-0"; a small negative such as -0.5 keeps its sign.
    if (s == "-0") {
        s = "0";
    }
    // Exponent form as "1E+20" rather than "1e+20".
    for (auto& c : s) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return s;
}

template <typename T>
T ParseBack(const char* text) {
    // Parses in T's own precision: 0.1f is matched by one digit as a float, but 0.1 read as a
    // double is a different value.
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// The shortest digits that read back as `v`, found by asking printf for one more digit at a time, then laid
// out in fixed or exponent form, whichever is shorter (fixed on a tie), as std::to_chars does.
template <typename T>
std::string ShortestByPrintf(T v) {
    // max_digits10 (9 for float, 17 for double) is enough to identify any finite value, so the
    // loop ends with a matching text in buf. The layout steps rely on v being finite, since they
    // look for an exponent.
    constexpr int kMostDigits = std::numeric_limits<T>::max_digits10;
    char buf[64];
    for (int digits = 1; digits <= kMostDigits; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
        if (ParseBack<T>(buf) == v) {
            break;
        }
    }
    // buf is "[-]d[.ddd]e(+|-)xx".
    std::string_view text(buf);
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    std::string mantissa;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            mantissa += c;
        }
    }
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    while (mantissa.size() > 1 && mantissa.back() == '0') {
        mantissa.pop_back();
    }
    // From here on mantissa holds bare digits with the point implied after the first: 33.3 gives
    // "333" with exponent 1.
    const auto count = static_cast<int>(mantissa.size());

    std::string scientific = sign + mantissa.substr(0, 1);
    if (count > 1) {
        // Appended in two steps: g++ 12 at -O2 reports a false overlap in "." + std::string.
        scientific += '.';
        scientific.append(mantissa, 1, std::string::npos);
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    scientific += exponent < 0 ? "e-" : "e+";
    // Pads the exponent to two digits, as in "1e+05".
    if (magnitude < 10) {
        scientific += '0';
    }
    scientific += std::to_string(magnitude);

    std::string fixed = sign;
    if (exponent >= 0) {
        const int whole = exponent + 1;
        // Reusing buf is fine because mantissa and exponent are already copied out of it. A huge
        // value is cut to 63 characters, still longer than any scientific text (24 at most), so
        // the cut text is not chosen below.
        if (count <= whole) {
            // A whole number prints every digit of its exact value, as std::to_chars does, not zeros.
            std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(v)));
            fixed += buf;
        } else {
            // "333" with exponent 1 has two whole digits and becomes "33.3".
            fixed += mantissa.substr(0, static_cast<std::size_t>(whole)) + "." +
                     mantissa.substr(static_cast<std::size_t>(whole));
        }
    } else {
        // "5" with exponent -2 needs one zero after the point and becomes "0.05".
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    // 10000 ties with "1e+04" at five characters and stays fixed; 100000 is one longer than
    // "1e+05" and goes scientific.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}
}  // namespace

std::string ShortestRoundTripText(float v) {
    return ShortestByPrintf(v);
}
std::string ShortestRoundTripText(double v) {
    return ShortestByPrintf(v);
}

std::string ToText(float v) {
    return Shortest(v);
}
std::string ToText(double v) {
    return Shortest(v);
}

// The '0' count on each side of the point is the minimum number of digits there, and the length of
// the fraction part is the maximum after the point. With "#.##", 0.5 is printed as "0.50", trimmed
// to "0.5" and returned as ".5".
std::string FormatNumber(double v, std::string_view pattern) {
    // Supports the custom forms "0", "00", "0.0", "0.00", "#.##" style digit counts.
    auto dot = pattern.find('.');
    std::string_view intPart = pattern.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
    for (char c : pattern) {
        if (c != '0' && c != '#' && c != '.') {
            return ToText(v);
        }
    }
    int minInt = 0;
    for (char c : intPart) {
        minInt += c == '0';
    }
    int fracDigits = static_cast<int>(fracPart.size());
    int minFrac = 0;
    for (char c : fracPart) {
        minFrac += c == '0';
    }
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%.*f", fracDigits, v);
    std::string s(buf);
    // Trim optional ('#') fraction digits.
    if (fracDigits > minFrac) {
        auto p = s.find('.');
        if (p != std::string::npos) {
            // Zeros are trimmed only down to the required digits: "0.0#" turns "2.50" into "2.5"
            // but "2.00" into "2.0".
            std::size_t keep = p + 1 + static_cast<std::size_t>(minFrac);
            while (s.size() > keep && s.back() == '0') {
                s.pop_back();
            }
            // The point is last only when no fraction digit is required and all were zeros: "0.##"
            // turns 2 into "2".
            if (s.back() == '.') {
                s.pop_back();
            }
        }
    }
    // The sign is set aside so that padding lands behind it: -5 with "00" gives "-05".
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    auto p = digits.find('.');
    std::size_t intLen = p == std::string::npos ? digits.size() : p;
    if (intLen == 1 && digits[0] == '0' && minInt == 0) {
        digits.erase(0, 1);
    }
    while (static_cast<int>(intLen) < minInt) {
        digits.insert(digits.begin(), '0');
        ++intLen;
    }
    return negative ? "-" + digits : digits;
}

// Inserted text is not scanned again, so braces inside an argument come out unchanged. "{{{0}}}"
// with "x" gives "{x}".
std::string FormatList(std::string_view format, const std::vector<std::string>& args,
                       const std::vector<double>* numbers) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            // Without a closing brace, the rest of the template is copied as it stands.
            auto close = format.find('}', i);
            if (close == std::string_view::npos) {
                out.append(format.substr(i));
                break;
            }
            std::string_view inner = format.substr(i + 1, close - i - 1);
            std::string_view pattern;
            auto colon = inner.find(':');
            if (colon != std::string_view::npos) {
                pattern = inner.substr(colon + 1);
                inner = inner.substr(0, colon);
            }
            std::size_t index = 0;
            auto [ptr, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
            // The index must fill the whole part before the colon, so "{}", "{ 0}" and "{name}"
            // are left as written.
            if (ec != std::errc() || ptr != inner.data() + inner.size() || index >= args.size()) {
                out.append(format.substr(i, close - i + 1));
            } else if (!pattern.empty() && numbers != nullptr && index < numbers->size()) {
                out += FormatNumber((*numbers)[index], pattern);
            } else {
                out += args[index];
            }
            i = close;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
