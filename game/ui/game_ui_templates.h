#pragma once
// The game's authored UI, as templates of the runtime's registry:
//   "GameViewsContainer"  the UI roots (screens, widgets, dialogs, loader, locker) on one canvas, hidden
//   "LoadingLogo"         the title, a cat and the loading bar with its percentage
//   "SplashScreen"        the first picture a player sees
//   "GameScreen"          the HUD (view "GameScreen")
//   "FinishDialog"        the level-complete dialog (view "FinishDialog")
//   "GDPRDialog"          the privacy consent (view "GDPRDialog")
// (The menus, the rate-us prompt among them, are menu_templates.h's.)
// Control names a script or a test can tap: BackButton, SettingsButton, HelpButton, SoundToggle,
// MusicToggle, VibrationToggle, SettingsShroud (game screen); GoButton, Reward2xButton (finish dialog);
// AcceptButton, PrivacyButton, TermsButton (privacy dialog).

namespace engine {
class Templates;
}

struct GameUITemplates {
    static constexpr const char* VIEWS_CONTAINER = "GameViewsContainer";
    static constexpr const char* LOADING_LOGO = "LoadingLogo";
    static constexpr const char* SPLASH_SCREEN = "SplashScreen";
    static constexpr const char* GAME_SCREEN = "GameScreen";
    static constexpr const char* FINISH_DIALOG = "FinishDialog";
    static constexpr const char* PRIVACY_DIALOG = "GDPRDialog";

    static void Register(engine::Templates& templates);
};
