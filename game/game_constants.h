#pragma once
// The game's fixed names: scene build indices, view names and the cat-sound prefix.

struct Scenes {
    static constexpr int PRELOADER = 0;
    static constexpr int GAME = 1;
};

struct SoundsConstants {
    static constexpr const char* CatSoundPrefix = "cat_click_";
};

// Views the UI service can show by name (each constant's value is its own name).
struct ViewNames {
    static constexpr const char* GameScreen = "GameScreen";
    static constexpr const char* FinishDialog = "FinishDialog";
    static constexpr const char* RateUsDialog = "RateUsDialog";
    static constexpr const char* GDPRDialog = "GDPRDialog";
    static constexpr const char* LobbyScreen = "LobbyScreen";
    static constexpr const char* SettingsDialog = "SettingsDialog";
    static constexpr const char* SpecialImagesDialog = "SpecialImagesDialog";
    static constexpr const char* NoInternetDialog = "NoInternetDialog";
    static constexpr const char* NotEnoughStarsDialog = "NotEnoughStarsDialog";
    static constexpr const char* StarsRewardDialog = "StarsRewardDialog";
    static constexpr const char* LoadingScreen = "LoadingScreen";
    static constexpr const char* CongratsScreen = "CongratsScreen";
};
