#pragma once
// Runs play in the game scene: the game state and the level flow. When created it applies the stored
// options, ends the blocking operation the start-up left open, installs the game's advert and rate-us
// rules (AdRules), counts the launch, starts its one-second timer and starts the player's level. It then
// turns each tap into a find (OnSelect) or a miss (OnFingerDown), runs hints, completes levels and starts
// the next one when the finish flow asks for it.
//
// Its parts each do one job: the data service stores finds and completions where the record lives
// (RecordFind, CompleteCurrentLevel), LevelAnalytics sends the level's events, PlayFeedback shows and
// plays the answers to taps and completions, LevelHints runs a hint.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/i_delayed_call_service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/services/contracts/i_vibration_service.h"
#include "core/storage/i_player_data_service.h"
#include "engine/base/math.h"
#include "engine/scene/weak.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/game_state.h"
#include "game/i_game_play_data_service.h"
#include "game/level_analytics.h"
#include "game/level_files.h"
#include "game/level_hints.h"
#include "game/play_feedback.h"

namespace engine {
class Camera;
class Finger;
class SceneObject;
class TapSelectable;
struct TapEvent;
class UIRect;
}  // namespace engine

class DragPanCamera;
class LevelItem;
class PinchZoomCamera;

class GameController : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(GameController, Vant::Games::Core::DIBehaviour, &GameController::_gamePlayDataService,
                &GameController::_gamePlaySettings, &GameController::_audioService,
                &GameController::_vibrationService, &GameController::_analyticService,
                &GameController::_delayedCallService, &GameController::_rateUsService,
                &GameController::_adsService, &GameController::_gameOptionsDataService,
                &GameController::_playerDataService);

  public:
    static constexpr double TIMER_PERIOD = 1.0;  // seconds
    static constexpr int CAT_SOUNDS = PlayFeedback::CAT_SOUNDS;
    static constexpr float CROSS_DEPTH = 10.0f;         // world units in front of the camera
    static constexpr float FINISH_DIALOG_DELAY = 1.0f;  // seconds

    // Scene configuration.
    engine::Vector3 cameraStartPosition{0, 0, -10};
    engine::Weak<PinchZoomCamera> pinchCamera;
    engine::Weak<DragPanCamera> dragCamera;
    engine::Weak<engine::Camera> mainCamera;
    std::string crossTemplate;
    std::string gradientCanvasTemplate;
    engine::Weak<engine::SceneObject> levelsContainer;
    engine::Weak<engine::UIRect> bannerHolder;
    std::string finishEffectTemplate;
    // A small burst where a cat is found, the same size on screen at every zoom (none when empty).
    std::string foundEffectTemplate;

    GameStateEnum GameState() const { return _gameState; }
    // Closes the lobby and game screens, stores the state and opens the state's screen. Throws
    // std::invalid_argument for a value outside the enumeration.
    void SetGameState(GameStateEnum state);

    void StartLevel();
    // The level StartLevel starts with the player's data as it is; none when there are no levels.
    static const LevelConfig* LevelToStart(IGamePlayDataService& data, const GamePlaySettings& settings);
    void CompleteLevel();
    void ResetLevel();

    // Touch layer: one call per tap, with what it selected (none: a miss). A tap that selects an item
    // not found yet is a find (OnSelect); any other is a miss (OnFingerDown).
    void OnTap(const engine::TapEvent& tap);
    void OnFingerDown(engine::Finger& finger);
    void OnSelect(engine::TapSelectable& selectable);

    bool TouchEnabled() const { return _touchEnabled; }
    const std::string& LevelStartType() const;
    int LastCatSound() const { return _feedback ? _feedback->LastCatSound() : -1; }
    bool BannerShowed() const { return _bannerShowed; }

    // Items of the live picture not found yet, in list order.
    std::vector<LevelItem*> RemainingItems() const;

  protected:
    void OnAppInitialized() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    engine::Routine GameTimer();
    void OnUseHelp(const GameScreenUseHelp&);
    void OnLevelProgressStored(const LevelProgressStored&);
    // One more try at storing the finds the store refused.
    engine::Routine SaveFindsNextFrame();
    void OnStartNextLevel(const StartNextLevel&);
    void OnRateUsDialogClosed(const RateUsDialogClosed&);
    void OnCheatResetLevel(const GameCheatResetLevel&);
    void OnCheatCompleteLevel(const GameCheatCompleteLevel&);
    void OnCheatCompleteLevelLastMove(const GameCheatCompleteLevelLastMove&);
    void EnableTouch();
    void ShowFinishDialog();
    void BuildPicture();
    // The item on `selectable` when a tap on it now would find it.
    LevelItem* FindableItem(engine::TapSelectable& selectable) const;
    PlayFeedback::Templates EffectTemplates() const;
    static double Now();

    IGamePlayDataService* _gamePlayDataService = nullptr;
    GamePlaySettings* _gamePlaySettings = nullptr;
    Vant::Games::Core::Services::IAudioService* _audioService = nullptr;
    Vant::Games::Core::Services::IVibrationService* _vibrationService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    Vant::Games::Core::Services::IDelayedCallService* _delayedCallService = nullptr;
    Vant::Games::Core::Services::IRateUsService* _rateUsService = nullptr;
    Vant::Games::Core::Services::IAdsService* _adsService = nullptr;
    Vant::Games::Core::Services::IGameOptionsDataService* _gameOptionsDataService = nullptr;
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;

    engine::Weak<engine::SceneObject> _levelBackground;
    engine::Weak<engine::SceneObject> _gradientCanvas;
    bool _touchEnabled = true;
    GameStateEnum _gameState = GameStateEnum::Loader;
    bool _bannerShowed = false;
    // The parts, made once the services are injected.
    std::unique_ptr<LevelAnalytics> _analytics;
    std::unique_ptr<PlayFeedback> _feedback;
    std::unique_ptr<LevelHints> _hints;
    LevelFiles _levelFiles;
    Vant::Games::Core::Services::Callback _enableTouch;
    Vant::Games::Core::Services::Callback _showFinishDialog;
    bool _finishPending = false;
    // The level on screen has been won (its record already cleared): leaving it now leaves nothing.
    bool _levelWon = false;
};
