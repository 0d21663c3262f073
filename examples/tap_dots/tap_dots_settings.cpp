/*
 * Fills a settings record from JSON, checking each value against its range before storing it. Bad
 * input is reported by throwing std::invalid_argument.
 */
#include "examples/tap_dots/tap_dots_settings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/settings/settings_json.h"
#include "core/settings/settings_registry.h"
#include "engine/base/format.h"

namespace TapDots {

namespace {
template <typename T>
void ReadInRange(const nlohmann::json& j, const char* field, T& out, T lowest, T highest) {
    auto it = j.find(field);
    // An absent field leaves the member's default untouched.
    if (it == j.end()) {
        return;
    }
    if (!it->is_number()) {
        throw std::invalid_argument(engine::Format("{0} is not a number", field));
    }
    const T value = it->get<T>();
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too.
    if (!(value >= lowest && value <= highest)) {
        throw std::invalid_argument(
            engine::Format("{0} {1} is outside {2}..{3}", field, value, lowest, highest));
    }
    out = value;
}
}  // namespace

// Members are set one after another, so a throw leaves the earlier ones changed: with roundSeconds
// 5 and maxDots 0, roundSeconds is already 5 when maxDots throws.
void from_json(const nlohmann::json& j, TapDotsSettings& s) {
    ReadInRange(j, "roundSeconds", s.roundSeconds, 1.0f, 600.0f);
    ReadInRange(j, "spawnInterval", s.spawnInterval, 0.05f, 10.0f);
    ReadInRange(j, "dotLifetime", s.dotLifetime, 0.1f, 60.0f);
    ReadInRange(j, "maxDots", s.maxDots, 1, 32);
    ReadInRange(j, "dotRadius", s.dotRadius, 0.1f, 3.0f);
    ReadInRange(j, "seed", s.seed, 0u, 0xFFFFFFFFu);
    if (auto it = j.find("colors"); it != j.end()) {
        if (!it->is_array() || it->empty()) {
            throw std::invalid_argument("colors is not a list of at least one colour");
        }
        // The given list replaces the default colour; without the clear, that colour would stay in
        // front.
        s.colors.clear();
        for (const auto& c : *it) {
            s.colors.push_back(Vant::Games::Core::Settings::ReadColor(c, "colors"));
        }
    }
}

VANT_SETTINGS_RECORD(TapDotsSettings, "TapDotsSettings");

}  // namespace TapDots
