#pragma once
// The toy's own settings record ("class": "TapDotsSettings", at "Settings/TapDotsSettings"), listed in the
// core record and injected by class into whatever asks for it:
//   {"class": "TapDotsSettings", "roundSeconds": 15, "spawnInterval": 0.7, "dotLifetime": 2.2,
//    "maxDots": 4, "dotRadius": 0.8, "colors": ["#F25F5C", "#FFE066"], "seed": 0}
// Missing fields keep their defaults; a value outside its range makes the record unreadable (the host
// then logs why and does not start), so a typo never turns into a round that cannot be played.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "core/settings/i_settings.h"
#include "engine/base/math.h"

namespace TapDots {

class TapDotsSettings : public Vant::Games::Core::ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/TapDotsSettings";

    float roundSeconds = 15.0f;  // seconds
    float spawnInterval = 0.7f;  // seconds between two new dots
    float dotLifetime = 2.2f;    // seconds a dot waits to be tapped
    std::int32_t maxDots = 4;    // dots on the field at once
    float dotRadius = 0.8f;      // world units
    // One colour, built without a braced list (g++ 12 at -O2 misreads its temporary as uninitialised).
    std::vector<engine::Color> colors = std::vector<engine::Color>(1, engine::Color::FromBytes(242, 95, 92));
    // 0: a new placement every round; anything else repeats the same one (for demos and tests).
    std::uint32_t seed = 0;
};

void from_json(const nlohmann::json& j, TapDotsSettings& settings);

}  // namespace TapDots
