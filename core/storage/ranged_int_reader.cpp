/*
 * Fetches a number through the preferences service and returns it as it is when in range;
 * otherwise clamps it, writes it back and hands the caller a warning to log.
 */
#include "core/storage/ranged_int_reader.h"

#include <algorithm>

#include "core/storage/i_player_prefs_service.h"
#include "engine/base/format.h"

namespace Vant::Games::Core::Services {

std::int32_t RangedIntReader::Read(IPlayerPrefsService& prefs, const char* key, std::int32_t fallback,
                                   std::int32_t lowest, std::int32_t highest, std::string& warning) {
    warning.clear();
    const std::int32_t stored = prefs.GetInt(key, fallback);
    if (stored >= lowest && stored <= highest) {
        return stored;
    }
    // Needs lowest <= highest. With 0..100, a stored -5 becomes 0 and 250 becomes 100.
    const std::int32_t repaired = std::clamp(stored, lowest, highest);
    const bool kept = prefs.SetInt(key, repaired);
    // Once for each value found: a store that refuses the repair gives the same value at every read.
    auto [warned, isNew] = _warned.try_emplace(key, stored);
    if (isNew || warned->second != stored) {
        warned->second = stored;
        warning =
            engine::Format("Stored '{0}' was {1}, outside {2}..{3}; repaired to {4}{5}", key, stored, lowest,
                           highest, repaired, kept ? "" : " (not stored: the store refused the write)");
    }
    // Returned even when the write was refused, so the caller still gets a value in range.
    return repaired;
}

}  // namespace Vant::Games::Core::Services
