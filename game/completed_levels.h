#pragma once
// Which levels the player has completed at least once, kept in the player's store apart from the levels'
// progress records: completing a level clears its record (so it starts fresh when it comes round again),
// and the menus still show it done. A level once marked stays marked.

#include <cstdint>
#include <string>

namespace Vant::Games::Core::Services {
class IPlayerPrefsService;
}

struct CompletedLevels {
    static constexpr const char* KEY_PREFIX = "level_completed_";  // + level id in decimal

    // "level_completed_12" for level 12.
    static std::string Key(std::int32_t levelId) { return KEY_PREFIX + std::to_string(levelId); }
    static bool Has(Vant::Games::Core::Services::IPlayerPrefsService& prefs, std::int32_t levelId);
    // Writes through the store, inside whatever batch the caller has open; false when the write was refused.
    [[nodiscard]] static bool Mark(Vant::Games::Core::Services::IPlayerPrefsService& prefs,
                                   std::int32_t levelId);
};
