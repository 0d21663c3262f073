#pragma once
// Reads whole numbers the player's store holds into a sound range: a value outside it (a hand-edited file,
// a count run up to its limit) is repaired to the nearest sound value and stored again, so that counting on
// from it cannot overflow, with one warning for each value found.

#include <cstdint>
#include <map>
#include <string>

namespace Vant::Games::Core::Services {

class IPlayerPrefsService;

class RangedIntReader {
  public:
    // The stored value of `key` (`fallback` when none) clamped to lowest..highest. `warning` is set to the
    // line to log the first time an out-of-range value is found, and left empty otherwise.
    std::int32_t Read(IPlayerPrefsService& prefs, const char* key, std::int32_t fallback, std::int32_t lowest,
                      std::int32_t highest, std::string& warning);

  private:
    std::map<std::string, std::int32_t> _warned;  // the stored value warned about, by key
};

}  // namespace Vant::Games::Core::Services
