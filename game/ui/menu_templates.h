#pragma once
// The templates of the menus, each registered under its view name (and the level list's rows under
// their own): "LobbyScreen", "LevelListItemRow2", "LevelListItemRow3", "SettingsDialog", "RateUsDialog",
// "NoInternetDialog", "NotEnoughStarsDialog", "SpecialImagesDialog" and "WheelLoader". UISystemSettings
// links the view names to them.

namespace engine {
class Templates;
}

struct MenuViewNames {
    static constexpr const char* LobbyScreen = "LobbyScreen";
    static constexpr const char* SettingsDialog = "SettingsDialog";
    static constexpr const char* RateUsDialog = "RateUsDialog";
    static constexpr const char* NoInternetDialog = "NoInternetDialog";
    static constexpr const char* NotEnoughStarsDialog = "NotEnoughStarsDialog";
    static constexpr const char* SpecialImagesDialog = "SpecialImagesDialog";
    static constexpr const char* WheelLoader = "WheelLoader";
    static constexpr const char* LevelListItemRow2 = "LevelListItemRow2";
    static constexpr const char* LevelListItemRow3 = "LevelListItemRow3";
};

// With `replace` false, names already registered keep their builders.
void RegisterMenuTemplates(engine::Templates& templates, bool replace = true);
