#include "game/game_controller.h"

#include <stdexcept>

#include "core/time_utils.h"
#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/finger.h"
#include "engine/input/tap_selectable.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/ad_rules.h"
#include "game/drag_pan_camera.h"
#include "game/game_constants.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/level_picture.h"
#include "game/level_templates.h"
#include "game/load_error_view.h"
#include "game/pinch_zoom_camera.h"

using engine::Format;
using engine::Log;
using Vant::Games::Core::CloseView;
using Vant::Games::Core::ShowView;
using Vant::Games::Core::TimeUtils;
using Vant::Games::Core::UiBlockingOperationEnd;
using Vant::Games::Core::UiBlockingOperationStart;
using Vant::Games::Core::ViewCreationOptions;
using Vant::Games::Core::Services::Callback;

namespace {
template <typename T>
using Handler = Vant::Games::Core::Action<T>;
}  // namespace

double GameController::Now() {
    return engine::Runtime::Current().GetClock().GameTime();
}

void GameController::OnAppInitialized() {
    _enableTouch = Callback::Bind<&GameController::EnableTouch>(this);
    _showFinishDialog = Callback::Bind<&GameController::ShowFinishDialog>(this);

    _gameOptionsDataService->InitializeOptions();
    Dispatch(UiBlockingOperationEnd{});

    Subscribe<GameScreenUseHelp>(Handler<GameScreenUseHelp>::Bind<&GameController::OnUseHelp>(this));
    Subscribe<LevelProgressStored>(
        Handler<LevelProgressStored>::Bind<&GameController::OnLevelProgressStored>(this));
    Subscribe<StartNextLevel>(Handler<StartNextLevel>::Bind<&GameController::OnStartNextLevel>(this));
    Subscribe<RateUsDialogClosed>(
        Handler<RateUsDialogClosed>::Bind<&GameController::OnRateUsDialogClosed>(this));
    Subscribe<GameCheatResetLevel>(
        Handler<GameCheatResetLevel>::Bind<&GameController::OnCheatResetLevel>(this));
    Subscribe<GameCheatCompleteLevel>(
        Handler<GameCheatCompleteLevel>::Bind<&GameController::OnCheatCompleteLevel>(this));
    Subscribe<GameCheatCompleteLevelLastMove>(
        Handler<GameCheatCompleteLevelLastMove>::Bind<&GameController::OnCheatCompleteLevelLastMove>(this));

    _analytics = std::make_unique<LevelAnalytics>(*_analyticService, *_gamePlayDataService);
    _feedback = std::make_unique<PlayFeedback>(*_audioService, *_vibrationService);
    _feedback->SetCamera(mainCamera);
    _hints = std::make_unique<LevelHints>(*this, *_gamePlayDataService, *_analytics);

    AdRules::Install(*_rateUsService, *_adsService, *_playerDataService);
    _analytics->GameStarted(_playerDataService->IsFirstLaunch());
    // Refused writes are logged by the store (a read-only or full one); the launch goes on. The count is
    // read in range, so one more cannot overflow.
    if (_playerDataService->IsFirstLaunch()) {
        static_cast<void>(_playerDataService->SetIsFirstLaunch(false));
        static_cast<void>(_playerDataService->SetFirstLaunchTimeStamp(TimeUtils::GetTimestamp("s")));
    }
    static_cast<void>(_playerDataService->SetSessionsCount(_playerDataService->SessionsCount() + 1));

    StartRoutine(GameTimer());
    StartLevel();
}

void GameController::OnStart() {
    _audioService->PlayMusic("main_music", true, true, 1.0f);
}

void GameController::OnDestroy() {
    if (_delayedCallService != nullptr) {
        _delayedCallService->RemoveDelayedCallsTo(_enableTouch);
        _delayedCallService->RemoveDelayedCallsTo(_showFinishDialog);
    }
    if (_finishPending) {
        // The completion's blocking operation would otherwise stay open for good.
        _finishPending = false;
        Dispatch(UiBlockingOperationEnd{});
    }
    if (_hints) {
        _hints->Cancel();
    }
    // A level won is not left: its record was cleared by the completion, so it would read as unfinished.
    if (_analytics && !_levelWon && _gamePlayDataService->CurrentLevelConfig() != nullptr &&
        !_gamePlayDataService->CurrentLevelProgress().IsCompleted()) {
        _analytics->LevelFinished("leave");
    }
    DIBehaviour::OnDestroy();
}

void GameController::SetGameState(GameStateEnum state) {
    // An enum made from an integer can hold any value of its type. The check comes before the
    // first dispatch, so a bad state leaves the open views and `_gameState` as they were.
    if (static_cast<std::int32_t>(state) < 0 || static_cast<std::int32_t>(state) > 3) {
        throw std::invalid_argument(Format("GameState: {0} is not a game state", static_cast<int>(state)));
    }
    // Both screens are closed whatever the old state was, so neither stays open beside the new
    // one. A state other than Lobby and Game then shows no view from here.
    Dispatch(CloseView{true, ViewNames::LobbyScreen});
    Dispatch(CloseView{true, ViewNames::GameScreen});
    _gameState = state;
    // Nothing to collect: the previous picture's objects are freed at the end of this frame and its
    // textures when nothing refers to them.
    if (state == GameStateEnum::Lobby) {
        Dispatch(ShowView{{}, ViewCreationOptions::DisplayWithoutAnimation, ViewNames::LobbyScreen});
    } else if (state == GameStateEnum::Game) {
        Dispatch(ShowView{{}, ViewCreationOptions::DisplayWithoutAnimation, ViewNames::GameScreen});
    }
}

engine::Routine GameController::GameTimer() {
    co_await engine::Seconds(TIMER_PERIOD);
    for (;;) {
        if (!_bannerShowed && AdRules::BannerDue(*_playerDataService, Now())) {
            _adsService->ShowBanner();
            _bannerShowed = true;
        }
        _gamePlayDataService->SetPlaytime(_gamePlayDataService->Playtime() + 1);
        co_await engine::Seconds(TIMER_PERIOD);
    }
}

const LevelConfig* GameController::LevelToStart(IGamePlayDataService& data,
                                                const GamePlaySettings& settings) {
    const std::size_t count = data.Levels().size();
    // An empty list is handled here so that WrapLevelNumber never gets a count of 0. Callers must
    // be ready for a null result.
    if (count == 0) {
        return nullptr;
    }
    const std::int32_t n = GamePlaySettings::WrapLevelNumber(data.LevelNumber(), count);
    return settings.GetLevelConfigByLevelId(settings.GetLevelConfigByLevelNumber(n).id);
}

void GameController::StartLevel() {
    const LevelConfig* config =
        _gamePlaySettings != nullptr ? LevelToStart(*_gamePlayDataService, *_gamePlaySettings) : nullptr;
    if (config == nullptr) {
        Log::Error("GameController: there is no level to start (no levels, or no config for the level)");
        LoadErrorView::Show(LoadErrorView::Kind::Settings);
        return;
    }
    // A level whose pictures are still on their way (a browser fetches them when played) opens once here.
    // Given up on, the player is back in the lobby.
    if (_levelFiles.OpenWhenHere(
            *this, config->itemsTemplate, [this] { StartLevel(); },
            [this] { SetGameState(GameStateEnum::Lobby); })) {
        return;
    }
    if (const std::string problem =
            LevelTemplates::Problem(engine::Runtime::Current().GetTemplates(), config->itemsTemplate);
        !problem.empty()) {
        Log::Error(Format("GameController: level {0} cannot be shown: {1}", config->LevelName(), problem));
        LoadErrorView::Show(LoadErrorView::Kind::Level);
        return;
    }
    _levelWon = false;
    _gamePlayDataService->SetLevelId(config->id);
    // The picture is built from the compiled level: its cats are the ones to find, whatever the record says.
    _gamePlayDataService->SetLevelItemsCount(config->id,
                                             LevelTemplates::CompiledItemsCount(config->itemsTemplate));
    _gamePlayDataService->SetCurrentLevelConfig(config);
    _gamePlayDataService->LoadCurrentLevelProgress();

    SetGameState(GameStateEnum::Game);
    BuildPicture();
    // The rest of its pictures, then those of the level the finish offers next, arrive while it is played.
    const auto next = _gamePlayDataService->NextUnfinishedLevelId(config->id, false);
    const LevelConfig* nextConfig = next ? _gamePlaySettings->GetLevelConfigByLevelId(*next) : nullptr;
    _levelFiles.Stream(*this, config->itemsTemplate, nextConfig != nullptr ? nextConfig->itemsTemplate : "");

    _analytics->LevelStarted(_gamePlayDataService->CurrentLevelProgress().founded != 0 ? "continue"
                                                                                       : "new_level");
    // A process ended between a level's last find and its stored completion leaves a record with nothing
    // left to find: the completion runs now rather than leaving the player a level that cannot end.
    if (_gamePlayDataService->CurrentLevelProgress().IsCompleted()) {
        CompleteLevel();
    }
}

void GameController::BuildPicture() {
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    engine::SceneObject* container = levelsContainer.Get();
    if (config == nullptr || container == nullptr) {
        Log::Error("GameController: no level config or levels container to build the picture in");
        return;
    }
    auto layers = LevelPicture::Build(engine::Runtime::Current().GetTemplates(), *container, *config,
                                      gradientCanvasTemplate, *_gamePlaySettings, *_gamePlayDataService);
    _levelBackground = layers.background;
    _gradientCanvas = layers.gradientCanvas;
    // The picture is built even when a camera reference is missing; only the framing is skipped
    // then.
    if (mainCamera && pinchCamera && dragCamera) {
        LevelPicture::FrameCamera(*mainCamera, cameraStartPosition, *pinchCamera, *dragCamera, *config,
                                  bannerHolder);
    }
}

void GameController::ResetLevel() {
    // StartLevel loads the record again, so the reset has to come first.
    _gamePlayDataService->ResetLevelProgress(_gamePlayDataService->LevelId());
    StartLevel();
}

std::vector<LevelItem*> GameController::RemainingItems() const {
    return LevelImage::RemainingItems(_gamePlayDataService ? _gamePlayDataService->LevelImage() : nullptr);
}

const std::string& GameController::LevelStartType() const {
    static const std::string none;
    return _analytics ? _analytics->StartType() : none;
}

PlayFeedback::Templates GameController::EffectTemplates() const {
    return {crossTemplate, foundEffectTemplate, finishEffectTemplate};
}

LevelItem* GameController::FindableItem(engine::TapSelectable& selectable) const {
    auto* item = selectable.Object().GetComponent<LevelItem>();
    if (!_touchEnabled || item == nullptr || item->collected ||
        _gamePlayDataService->CurrentLevelConfig() == nullptr) {
        return nullptr;
    }
    return item;
}

void GameController::OnTap(const engine::TapEvent& tap) {
    if (!_feedback) {
        return;
    }
    if (tap.selected != nullptr && FindableItem(*tap.selected) != nullptr) {
        OnSelect(*tap.selected);
    } else {
        OnFingerDown(tap.finger);
    }
}

void GameController::OnFingerDown(engine::Finger& finger) {
    if (_gameState != GameStateEnum::Game || !_touchEnabled || !_feedback) {
        return;
    }
    engine::Vector3 p = finger.GetWorldPosition(CROSS_DEPTH, _feedback->Camera());
    _feedback->ShowMiss(EffectTemplates(), p, _gamePlayDataService->CurrentLevelConfig());

    _touchEnabled = false;
    _delayedCallService->DelayedCall(_gamePlaySettings->disableErrorTapTime, _enableTouch);
    _analytics->Missed(p, Now());
}

void GameController::EnableTouch() {
    _touchEnabled = true;
}

void GameController::OnSelect(engine::TapSelectable& selectable) {
    LevelItem* item = _feedback ? FindableItem(selectable) : nullptr;
    if (item == nullptr) {
        return;
    }
    if (item->spriteRenderer != nullptr) {
        item->spriteRenderer->SetColor(_gamePlayDataService->CurrentLevelConfig()->itemsColor);
    }
    item->Collect();
    _feedback->ShowFind(EffectTemplates(), *item);

    // The find is stored before its event goes out: a crash between the two may lose the event, never a
    // find the analytics already counted. A find the store refused is sent once a later save stores it:
    // the next frame tries once, then the next find, the periodic save or a pause.
    const RecordedFind find = _gamePlayDataService->RecordFind(item->id);
    Dispatch(UpdateLevelProgress{});
    _analytics->ItemFound(*item, find.secondsSincePrevious, find.stored);
    if (_gamePlayDataService->CurrentLevelProgress().IsCompleted()) {
        CompleteLevel();
    } else if (!find.stored) {
        StartRoutine(SaveFindsNextFrame());
    }
}

engine::Routine GameController::SaveFindsNextFrame() {
    co_await engine::NextFrame();
    if (_analytics && _analytics->HasFindsHeldBack()) {
        // Success dispatches LevelProgressStored, which sends the finds' events.
        static_cast<void>(_gamePlayDataService->SaveCurrentLevelProgress());
    }
}

void GameController::OnLevelProgressStored(const LevelProgressStored&) {
    if (_analytics) {
        _analytics->FindsStored();
    }
}

void GameController::OnUseHelp(const GameScreenUseHelp&) {
    if (_hints) {
        _hints->Show({mainCamera, pinchCamera, cameraStartPosition.z, engine::Weak<engine::Lifetime>(this)});
    }
}

void GameController::CompleteLevel() {
    Dispatch(UiBlockingOperationStart{});
    _levelWon = true;
    // What the win reports is the record before the completion clears it; it goes out once the completion
    // is stored, and only then: a completion the store refused is played again (on the next start, or when
    // the next level is asked for), which sends its own win when it is stored.
    const auto win = _analytics->LevelFinishParams("win");

    // One stored change: a crash part way must not clear the level's finds without counting it done.
    if (_gamePlayDataService->CompleteCurrentLevel(_gamePlaySettings->helpsCountOnFinish)) {
        _analytics->FindsStored();  // stored with the completion
        _analytics->SendLevelFinish(win);
    }

    _feedback->ShowFinish(EffectTemplates());
    _finishPending = true;
    _delayedCallService->DelayedCall(FINISH_DIALOG_DELAY, _showFinishDialog);
}

void GameController::ShowFinishDialog() {
    if (!_finishPending) {
        return;
    }
    // The flag is cleared first, so a second call would return above and the operation is closed
    // once. The block is lifted before the dialog is requested.
    _finishPending = false;
    Dispatch(UiBlockingOperationEnd{});
    Dispatch(ShowView{{}, ViewCreationOptions::None, ViewNames::FinishDialog});
}

void GameController::OnStartNextLevel(const StartNextLevel&) {
    // The signal carries no level number into this call: StartLevel reads the current one from the
    // data service, so that must be up to date before the signal is sent.
    StartLevel();
}

// The prompt after a won level leads on to the next; the one the lobby's settings open leads nowhere.
void GameController::OnRateUsDialogClosed(const RateUsDialogClosed&) {
    if (_levelWon) {
        StartLevel();
    }
}

void GameController::OnCheatResetLevel(const GameCheatResetLevel&) {
    ResetLevel();
}

void GameController::OnCheatCompleteLevel(const GameCheatCompleteLevel&) {
    for (LevelItem* item : RemainingItems()) {
        static_cast<void>(_gamePlayDataService->RecordFind(item->id));  // a developer's shortcut: no events
    }
    CompleteLevel();
}

void GameController::OnCheatCompleteLevelLastMove(const GameCheatCompleteLevelLastMove&) {
    std::vector<LevelItem*> remaining = RemainingItems();
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    for (std::size_t i = 0; i + 1 < remaining.size(); ++i) {
        LevelItem* item = remaining[i];
        static_cast<void>(_gamePlayDataService->RecordFind(item->id));  // a developer's shortcut: no events
        if (item->spriteRenderer != nullptr && config != nullptr) {
            item->spriteRenderer->SetColor(config->itemsColor);
        }
        item->Collect();
    }
    Dispatch(UpdateLevelProgress{});
}
