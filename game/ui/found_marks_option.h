#pragma once
// Whether a found cat carries a check mark besides its colour (for players who cannot tell the colours
// apart). On unless the player turned it off in the settings; stored at once as 0/1 under "found_marks".
// Changing it dispatches FoundMarksChanged so the picture can follow.

#include "core/storage/i_player_prefs_service.h"

struct FoundMarksChanged {
    bool Enabled = true;
};

struct FoundMarksOption {
    static constexpr const char* KEY = "found_marks";
    static bool Get(Vant::Games::Core::Services::IPlayerPrefsService& prefs) {
        return prefs.GetBool(KEY, true);
    }
    static void Set(Vant::Games::Core::Services::IPlayerPrefsService& prefs, bool enabled) {
        static_cast<void>(prefs.SetBool(KEY, enabled));  // logged by the store when refused
    }
};
