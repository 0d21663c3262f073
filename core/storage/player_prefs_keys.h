/*
 * Names the entries under which values persist between launches, as compile-time string constants.
 * The strings are part of the stored format: after changing one, a value saved under the old text
 * is no longer found and reads as its default.
 */
#pragma once
// The framework's keys in the player's key/value store. The game keeps its own table.

namespace Vant::Games::Core::Services {

struct PlayerPrefsKeys {
    static constexpr const char* GAME_OPTIONS = "game_options";
    static constexpr const char* IS_SHOW_RATE_DIALOG = "is_show_rate_dialog";
    static constexpr const char* IS_RATE_GAME = "is_rate_game";
    static constexpr const char* RATE_US_SHOW_COUNT = "rate_us_show_count";
    static constexpr const char* SHOW_RATE_US_TIMESTAMP = "show_rate_us_timestamp";
    // Written negated: 1 means a launch has already happened.
    static constexpr const char* IS_FIRST_LAUNCH = "is_first_launch";
    static constexpr const char* FIRST_LAUNCH_TIMESTAMP = "first_launch_timestamp";
    static constexpr const char* SESSIONS_COUNT = "sessions_count";
    static constexpr const char* LEVEL_COMPLETED_COUNT = "level_completed_count";
    // Counts levels started, through SetLevelStartedCount.
    static constexpr const char* LEVEL_COUNT = "level_count";
    static constexpr const char* IS_GDPR_APPLIED = "is_gdpr_applied";
    static constexpr const char* IS_TUTORIAL_COMPLETED = "is_tutorial_completed";
    static constexpr const char* LOCAL_NOTIFICATIONS_PREFIX = "local_notifications_prefix";
};

}  // namespace Vant::Games::Core::Services
