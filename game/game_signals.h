#pragma once
// The game's signals: plain records carried by the signals broker, the type being the message.

#include <cstdint>
#include <string>

// Gameplay flow.
struct UpdateLevelProgress {};
// The current level's record is stored again after a save of it failed: the finds it holds are stored now.
struct LevelProgressStored {};
struct HelpCountChanged {};
struct UpdateCoinsAmount {};
struct GameScreenUseHelp {};
struct StartNextLevel {};
struct RateUsDialogClosed {};
struct PrivacyDialogClosed {};
struct GameScreenBackToMenu {};

// Remote control of the game screen.
struct GameScreenHideHelpButton {};
struct GameScreenShowHelpButton {};
struct GameScreenHideUI {};
struct GameScreenShowUI {};

// Developer commands.
struct GameCheatResetLevel {};
struct GameCheatCompleteLevel {};
struct GameCheatCompleteLevelLastMove {};
struct GameScreenCheatOpenAllLevels {};
struct GameScreenCheatAddOneLevel {};
struct GameScreenCheatCompleteAllLevels {};

// Menus.
struct LevelListLevelStart {
    std::int32_t LevelId = 0;  // the picked level's id
};
struct OpenSettingsDialog {
    std::string Reason;  // the lobby sends "MainMenu"
};
struct LobbyScreenShowRegular {};
struct SpecialLevelsDialogGoButtonClick {};
struct ForceCheckInternetConnection {};
struct OnLoadingImageProgress {
    float Progress = 0;  // 0..1
};
// The wheel loader's cancel button: the player gives up waiting for what it shows.
struct LoadingCancelled {};
