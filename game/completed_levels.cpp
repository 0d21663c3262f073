/*
 * Keeps one boolean per level id in the prefs, with false as the answer for a level never marked.
 */
#include "game/completed_levels.h"

#include "core/storage/i_player_prefs_service.h"

bool CompletedLevels::Has(Vant::Games::Core::Services::IPlayerPrefsService& prefs, std::int32_t levelId) {
    return prefs.GetBool(Key(levelId), false);
}

bool CompletedLevels::Mark(Vant::Games::Core::Services::IPlayerPrefsService& prefs, std::int32_t levelId) {
    return prefs.SetBool(Key(levelId), true);
}
