#pragma once
// Runs play in the game scene. When created it applies the stored options, ends the blocking operation the
// start-up left open, installs the game's rate-us and interstitial rules, counts the launch, starts its
// one-second timer and starts the player's level. It then turns taps into hits (OnSelect, which the touch
// layer delivers before the finger-down of the same touch) and misses (OnFingerDown), runs hints,
// completes levels and starts the next one when the finish flow asks for it.
//
// Every analytics event goes to the first SDK (AppMetrica); parameters are added in a fixed order.

#include <cstdint>
#include <optional>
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
#include "engine/tween/tween_handle.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/game_state.h"
#include "game/i_game_play_data_service.h"

namespace engine {
class Camera;
class Finger;
class SceneObject;
class TapSelectable;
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
    static constexpr double TIMER_PERIOD = 1.0;                    // seconds
    static constexpr std::int32_t BANNER_AFTER_FIRST_LAUNCH = 20;  // seconds (difference must exceed it)
    static constexpr double BANNER_AFTER_APP_START = 6.0;          // seconds
    static constexpr int CAT_SOUNDS = 7;
    static constexpr float CROSS_GROW_TIME = 0.16f;  // seconds
    static constexpr float CROSS_SIZE_FACTOR = 4.0f;
    static constexpr float CROSS_FADE_TIME = 0.66f;     // seconds
    static constexpr float CROSS_FADE_DELAY = 0.33f;    // seconds
    static constexpr float CROSS_DEPTH = 10.0f;         // world units in front of the camera
    static constexpr double MISSCLICK_SPACING = 1.0;    // seconds
    static constexpr float HINT_CAMERA_MOVE = 0.66f;    // seconds
    static constexpr float HINT_FLASH_TIME = 0.33f;     // seconds, each way
    static constexpr float FINISH_DIALOG_DELAY = 1.0f;  // seconds
    static constexpr float FINISH_EFFECT_Z = 2.0f;
    static constexpr float FINISH_EFFECT_SCALE = 0.5f;            // times the orthographic size
    static constexpr std::int32_t RATE_US_SPACING = 86400;        // seconds (difference must exceed it)
    static constexpr std::int32_t RATE_US_MAX_PROMPTS = 6;        // fewer than this shown so far
    static constexpr std::int32_t INTERSTITIAL_AFTER_LEVELS = 2;  // more than this completed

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
    static constexpr float FOUND_EFFECT_SCALE = 0.2f;  // times the orthographic size

    GameStateEnum GameState() const { return _gameState; }
    // Closes the lobby and game screens, stores the state and opens the state's screen. Throws
    // std::invalid_argument for a value outside the enumeration.
    void SetGameState(GameStateEnum state);

    void StartLevel();
    // The level StartLevel starts with the player's data as it is; none when there are no levels.
    static const LevelConfig* LevelToStart(IGamePlayDataService& data, const GamePlaySettings& settings);
    void CompleteLevel();
    void ResetLevel();

    // Touch layer.
    void OnFingerDown(engine::Finger& finger);
    void OnSelect(engine::TapSelectable& selectable);

    bool TouchEnabled() const { return _touchEnabled; }
    const std::string& LevelStartType() const { return _levelStartType; }
    int LastCatSound() const { return _lastCatSound; }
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
    void OnStartNextLevel(const StartNextLevel&);
    void OnRateUsDialogClosed(const RateUsDialogClosed&);
    void OnCheatResetLevel(const GameCheatResetLevel&);
    void OnCheatCompleteLevel(const GameCheatCompleteLevel&);
    void OnCheatCompleteLevelLastMove(const GameCheatCompleteLevelLastMove&);
    void EnableTouch();
    void ShowFinishDialog();
    void OnHintShown();
    void BuildPicture();
    void ShowMissMarker(engine::Vector3 at);
    void ShowFoundEffect(const LevelItem& item);
    int PickCatSound();
    // {level_number, level_name}, the start of most events.
    Vant::Games::Core::Services::ParameterMap LevelParams() const;
    // Adds time, remaining_items_count and remaining_items_ids.
    void AddProgressParams(Vant::Games::Core::Services::ParameterMap& map) const;
    Vant::Games::Core::Services::ParameterMap FinishParams(const char* result);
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
    bool _wasSelected = false;
    bool _touchEnabled = true;
    int _lastCatSound = -1;
    GameStateEnum _gameState = GameStateEnum::Loader;
    std::string _levelStartType;
    double _missclickSentTimestamp = 0;
    bool _bannerShowed = false;
    // A hint's camera flight holds a blocking operation until it ends.
    bool _hintRunning = false;
    engine::SequenceHandle _hintSequence;
    Vant::Games::Core::Services::Callback _enableTouch;
    Vant::Games::Core::Services::Callback _showFinishDialog;
    bool _finishPending = false;
};
