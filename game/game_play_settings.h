#pragma once
// The game's tuning and catalogue: a settings record ("class": "GamePlaySettings") injected by class.
// `levelsAll` and `gradientsAll` list other records by resource path (or inline as objects):
//   {"class": "GamePlaySettings", "levelsAll": ["Settings/Levels/Level1", ...],
//    "gradientsAll": ["Settings/Gradients/Gradient0", ...], "helpsCountOnFinish": 1, ...}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/settings/i_settings.h"
#include "game/level_config.h"
#include "game/level_gradient_config.h"

class GamePlaySettings : public Vant::Games::Core::ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/GamePlaySettings";

    std::vector<std::shared_ptr<const LevelConfig>> levelsAll;  // level number n plays entry n - 1
    std::vector<std::shared_ptr<const LevelGradientConfig>> gradientsAll;
    std::int32_t helpsCountOnFinish = 1;
    std::int32_t helpsCountOnStart = 5;
    float disableErrorTapTime = 0.5f;  // seconds
    std::int32_t coinsFromAds = 40;

    // The first level with this id; none when no level has it.
    const LevelConfig* GetLevelConfigByLevelId(std::int32_t id) const;
    // Entry levelNumber - 1. Throws std::out_of_range outside 1..count (there is no level to give).
    const LevelConfig& GetLevelConfigByLevelNumber(std::int32_t levelNumber) const;

    // The 1-based catalogue entry that level number n plays when levels repeat after the last: with 20
    // levels, 21 plays 1 and 45 plays 5. Numbers below 1 play the first level. Throws std::logic_error
    // when the catalogue is empty.
    static std::int32_t WrapLevelNumber(std::int32_t levelNumber, std::size_t levelCount);
};
