#pragma once
// The game's keys in the player's key/value store (the framework's are in core/storage).

#include <charconv>
#include <cstdint>
#include <string>

struct PlayerPrefsKeys {
    static constexpr const char* LEVEL_PROGRESS_DATA = "level_progress_data_";  // + level id in decimal
    static constexpr const char* PLAYER_LAST_LEVEL = "player_last_level";
    static constexpr const char* PLAYER_LEVEL = "player_level";
    static constexpr const char* PLAYER_GRADIENT = "player_gradient";
    static constexpr const char* HELP_COUNT = "help_count";
    static constexpr const char* PLAYTIME = "playtime";
    static constexpr const char* PLAYER_COINS = "player_coins";

    // "level_progress_data_12" for level 12.
    static std::string LevelProgressKey(std::int32_t levelId) {
        std::string key;
        WriteLevelProgressKey(levelId, key);
        return key;
    }
    // The same key into `out` (its old contents replaced), for a caller that keeps the string.
    static void WriteLevelProgressKey(std::int32_t levelId, std::string& out) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, levelId).ptr;
        out.assign(LEVEL_PROGRESS_DATA);
        out.append(digits, end);
    }
};
