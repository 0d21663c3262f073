/*
 * Runs the play session: it starts a level from its stored progress, builds the picture and
 * handles finds, misses and hints. StartLevel sets the current config and record that the other
 * handlers read. A find goes through OnSelect, and the last one leads to CompleteLevel, then after
 * a delay to ShowFinishDialog; a later signal calls StartLevel again. Hints and completions each
 * open a UI blocking operation, and `_hintRunning` and `_finishPending` record that it is open so
 * that it is closed once, even when the controller is destroyed first.
 */
#include "game/game_controller.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "core/time_utils.h"
#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/finger.h"
#include "engine/input/tap_selectable.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/game_constants.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/level_picture.h"
#include "game/pinch_zoom_camera.h"

using engine::Format;
using engine::Log;
using Vant::Games::Core::CloseView;
using Vant::Games::Core::ShowView;
using Vant::Games::Core::TimeUtils;
using Vant::Games::Core::UiBlockingOperationEnd;
using Vant::Games::Core::UiBlockingOperationStart;
using Vant::Games::Core::ViewCreationOptions;
using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::Callback;
using Vant::Games::Core::Services::ParameterMap;

namespace {
constexpr AnalyticSendType kSendType = AnalyticSendType::AppMetrica;

// One generator serves the whole process, seeded on the first call; the cat sounds and the hint's
// choice of item both draw from it.
std::mt19937& Random() {
    static std::mt19937 engineState(std::random_device{}());
    return engineState;
}

template <typename T>
using Handler = Vant::Games::Core::Action<T>;
}  // namespace

double GameController::Now() {
    return engine::Runtime::Current().GetClock().GameTime();
}

void GameController::OnAppInitialized() {
    // Both callbacks are kept as members because OnDestroy must hand the delayed-call service the
    // same ones that were scheduled.
    _enableTouch = Callback::Bind<&GameController::EnableTouch>(this);
    _showFinishDialog = Callback::Bind<&GameController::ShowFinishDialog>(this);

    _gameOptionsDataService->InitializeOptions();
    Dispatch(UiBlockingOperationEnd{});

    Subscribe<GameScreenUseHelp>(Handler<GameScreenUseHelp>::Bind<&GameController::OnUseHelp>(this));
    Subscribe<StartNextLevel>(Handler<StartNextLevel>::Bind<&GameController::OnStartNextLevel>(this));
    Subscribe<RateUsDialogClosed>(
        Handler<RateUsDialogClosed>::Bind<&GameController::OnRateUsDialogClosed>(this));
    Subscribe<GameCheatResetLevel>(
        Handler<GameCheatResetLevel>::Bind<&GameController::OnCheatResetLevel>(this));
    Subscribe<GameCheatCompleteLevel>(
        Handler<GameCheatCompleteLevel>::Bind<&GameController::OnCheatCompleteLevel>(this));
    Subscribe<GameCheatCompleteLevelLastMove>(
        Handler<GameCheatCompleteLevelLastMove>::Bind<&GameController::OnCheatCompleteLevelLastMove>(this));

    // The rules outlive this controller inside long-lived services, so they hold only services.
    _rateUsService->SetIsNeedToShowRateUsDialog(true);
    auto* playerData = _playerDataService;
    auto* rateUs = _rateUsService;
    // All the conditions must hold. The spacing test is strict, so a prompt exactly
    // RATE_US_SPACING after the last one is still refused.
    _rateUsService->SetCanShowFunc(
        Vant::Games::Core::Services::ShowRateUsDelegate::FromClosure([playerData, rateUs] {
            return playerData->LevelCompletedCount() > 0 && rateUs->IsNeedToShowRateUsDialog() &&
                   !rateUs->IsGameRated() &&
                   TimeUtils::GetTimestamp("s") - rateUs->ShowRateUsTimeStamp() > RATE_US_SPACING &&
                   rateUs->ShowRateUsCount() < RATE_US_MAX_PROMPTS;
        }));
    _adsService->SetAdShowFunc(Vant::Games::Core::Services::AdShowDelegate::FromClosure(
        [playerData] { return playerData->LevelCompletedCount() > INTERSTITIAL_AFTER_LEVELS; }));

    // The first-launch flag is read into the event before it is cleared below; in the other order,
    // a first start would be reported as a later one.
    ParameterMap start{{"step_name", std::string("06_StartGame")},
                       {"first_start", _playerDataService->IsFirstLaunch()}};
    _analyticService->Technical(start, kSendType);
    if (_playerDataService->IsFirstLaunch()) {
        _playerDataService->SetIsFirstLaunch(false);
        // Written on the first launch only; GameTimer measures the banner's waiting time from it.
        _playerDataService->SetFirstLaunchTimeStamp(TimeUtils::GetTimestamp("s"));
    }
    _playerDataService->SetSessionsCount(_playerDataService->SessionsCount() + 1);

    StartRoutine(GameTimer());
    StartLevel();
}

void GameController::OnStart() {
    _audioService->PlayMusic("main_music", true, true, 1.0f);
}

void GameController::OnDestroy() {
    // The null checks let this run on a controller whose services were never set.
    if (_delayedCallService != nullptr) {
        // The pending calls are bound to this controller, so they are withdrawn before it goes
        // away.
        _delayedCallService->RemoveDelayedCallsTo(_enableTouch);
        _delayedCallService->RemoveDelayedCallsTo(_showFinishDialog);
    }
    if (_finishPending) {
        // The completion's blocking operation would otherwise stay open for good.
        _finishPending = false;
        Dispatch(UiBlockingOperationEnd{});
    }
    if (_hintRunning) {
        // The flag is cleared before the kill: if that were to run the completion callback,
        // OnHintShown would return at once and the operation would still be closed just once.
        _hintRunning = false;
        _hintSequence.Kill();
        Dispatch(UiBlockingOperationEnd{});
    }
    // A level with a config and an unfinished record is reported as left. A win is reported by
    // CompleteLevel instead.
    if (_gamePlayDataService != nullptr && _analyticService != nullptr &&
        _gamePlayDataService->CurrentLevelConfig() != nullptr &&
        !_gamePlayDataService->CurrentLevelProgress().IsCompleted()) {
        ParameterMap leave = FinishParams("leave");
        _analyticService->LevelFinish(leave, kSendType);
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

// The first wait comes before the loop, so playtime grows by 1 after each full TIMER_PERIOD and a
// session shorter than one period adds nothing.
engine::Routine GameController::GameTimer() {
    co_await engine::Seconds(TIMER_PERIOD);
    for (;;) {
        // Two waits must both be over: one since the first launch, by stored timestamp, and one in
        // this run, by the game clock. The flag keeps the banner from being requested again on
        // later ticks.
        if (!_bannerShowed &&
            TimeUtils::GetTimestamp("s") - _playerDataService->FirstLaunchTimeStamp() >
                BANNER_AFTER_FIRST_LAUNCH &&
            Now() > BANNER_AFTER_APP_START) {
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
        return;
    }
    // The id, config and record are set before anything is shown, because BuildPicture and the
    // event parameters read them back from the data service.
    _gamePlayDataService->SetLevelId(config->id);
    _gamePlayDataService->SetCurrentLevelConfig(config);
    _gamePlayDataService->LoadCurrentLevelProgress();

    SetGameState(GameStateEnum::Game);
    BuildPicture();

    // Read from the freshly loaded record: 0 finds gives "new_level", 3 finds gives "continue". It
    // is kept in a member so that the finish event reports the same start type after more finds
    // have been made.
    _levelStartType = _gamePlayDataService->CurrentLevelProgress().founded != 0 ? "continue" : "new_level";
    ParameterMap map = LevelParams();
    map.Add("start_type", _levelStartType);
    _analyticService->LevelStart(map, kSendType);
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

// Keeps the image's list order and skips null entries. The result is empty both when everything is
// found and when there is no image, so callers can't tell the two apart.
std::vector<LevelItem*> GameController::RemainingItems() const {
    std::vector<LevelItem*> out;
    LevelImage* image = _gamePlayDataService ? _gamePlayDataService->LevelImage() : nullptr;
    if (image == nullptr) {
        return out;
    }
    for (LevelItem* item : image->levelItems) {
        if (item != nullptr && !item->collected) {
            out.push_back(item);
        }
    }
    return out;
}

ParameterMap GameController::LevelParams() const {
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    return ParameterMap{{"level_number", _gamePlayDataService->LevelNumber()},
                        {"level_name", config != nullptr ? config->LevelName() : std::string()}};
}

void GameController::AddProgressParams(ParameterMap& map) const {
    const LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    // The time since the last find, not the level's total: with `time` 95 and `lastFoundedTime` 80
    // it is 15. A caller that records a find must call this before it moves `lastFoundedTime`.
    map.Add("time", record.time - record.lastFoundedTime);
    std::vector<LevelItem*> remaining = RemainingItems();
    std::string ids;
    for (LevelItem* item : remaining) {
        // The separator goes before every name but the first, giving "cat/dog" with no slash at
        // the end.
        if (!ids.empty()) {
            ids += '/';
        }
        ids += item->Object().Name();
    }
    map.Add("remaining_items_count", static_cast<std::int32_t>(remaining.size()));
    map.Add("remaining_items_ids", ids);
}

ParameterMap GameController::FinishParams(const char* result) {
    const LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    ParameterMap map = LevelParams();
    map.Add("start_type", _levelStartType);
    map.Add("result", std::string(result));
    map.Add("time", record.time);
    map.Add("progress", record.GetProgressIntPercents());
    map.Add("hint_show_use", record.hintShowUse);
    return map;
}

void GameController::OnFingerDown(engine::Finger& finger) {
    if (_gameState != GameStateEnum::Game || !_touchEnabled) {
        return;
    }
    // OnSelect sets this flag on a find. The next finger-down that gets this far uses it up, so a
    // touch that found an item isn't also marked as a miss.
    if (_wasSelected) {
        _wasSelected = false;
        return;
    }
    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    engine::Vector3 p = finger.GetWorldPosition(CROSS_DEPTH, camera);
    ShowMissMarker(p);

    // A miss turns touch off until EnableTouch runs. OnSelect checks the same flag, so for that
    // time finds are ignored as well, which makes tapping at random slow.
    _touchEnabled = false;
    _delayedCallService->DelayedCall(_gamePlaySettings->disableErrorTapTime, _enableTouch);

    // The marker appears on each handled miss, but the event is sent at most once per
    // MISSCLICK_SPACING. Coordinates are cut towards zero, so (2.7, -2.7) is sent as "2/-2".
    if (Now() - _missclickSentTimestamp > MISSCLICK_SPACING) {
        _missclickSentTimestamp = Now();
        ParameterMap map = LevelParams();
        map.Add("coordinates",
                Format("{0}/{1}", static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y))));
        AddProgressParams(map);
        // "time" goes before the item counts, as in the other progress events.
        _analyticService->CustomEvent("missclick", map, false, kSendType);
    }
    _wasSelected = false;
}

void GameController::ShowMissMarker(engine::Vector3 at) {
    if (crossTemplate.empty()) {
        return;
    }
    engine::SceneObject* marker = engine::Runtime::Current().GetTemplates().Instantiate(crossTemplate);
    if (marker == nullptr) {
        Log::Error(Format("GameController: no miss marker template '{0}'", crossTemplate));
        return;
    }
    auto& t = marker->GetTransform();
    t.SetPosition(at);
    t.SetRotation(0);
    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    // A missing config or a height of 0 falls back to 1, which keeps the division below valid.
    float imageHeight = config != nullptr && config->imageSize.y > 0 ? config->imageSize.y : 1.0f;
    float ortho = camera != nullptr ? camera->OrthographicSize() : imageHeight * 0.5f;
    // The same size on screen at every zoom.
    engine::Vector3 target = t.LocalScale() * (ortho / imageHeight * CROSS_SIZE_FACTOR);
    t.SetLocalScale({0, 0, 0});
    engine::Tween::Scale(t, target, CROSS_GROW_TIME);
    if (auto* sprite = marker->GetComponent<engine::SpriteRenderer>()) {
        // The marker may be gone before the fade ends, for example with its scene, so the
        // completion checks a weak reference before destroying it.
        engine::Weak<engine::SceneObject> alive(marker);
        engine::Tween::To(
            sprite, [sprite] { return sprite->GetColor().a; },
            [sprite](float a) { sprite->SetColor(sprite->GetColor().WithAlpha(a)); }, 0.0f, CROSS_FADE_TIME)
            .SetDelay(CROSS_FADE_DELAY)
            .OnComplete(engine::Delegate<void()>::FromClosure([alive] {
                if (alive) {
                    engine::SceneObject::Destroy(alive.Get());
                }
            }));
    } else {
        // Without a sprite there is nothing to fade, so the marker simply goes after the same
        // total time.
        engine::Tween::DelayedCall(
            CROSS_FADE_DELAY + CROSS_FADE_TIME,
            engine::Delegate<void()>::FromClosure([marker] { engine::SceneObject::Destroy(marker); }),
            marker);
    }
}

void GameController::ShowFoundEffect(const LevelItem& item) {
    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    if (foundEffectTemplate.empty() || camera == nullptr) {
        return;
    }
    engine::SceneObject* effect = engine::Runtime::Current().GetTemplates().Instantiate(foundEffectTemplate);
    if (effect == nullptr) {
        return;
    }
    engine::Vector3 at = item.GetTransform().Position();
    effect->GetTransform().SetPosition({at.x, at.y, at.z});
    // Scaling with the orthographic size makes the effect cover the same share of the view at any
    // zoom.
    float s = camera->OrthographicSize() * FOUND_EFFECT_SCALE;
    effect->GetTransform().SetLocalScale({s, s, s});
}

void GameController::EnableTouch() {
    _touchEnabled = true;
}

// Draws again until the number differs from the last one, so no sound plays twice in a row: after
// a 3, another 3 is thrown away and a 5 is kept. CAT_SOUNDS must be at least 2, or the second call
// would loop forever.
int GameController::PickCatSound() {
    std::uniform_int_distribution<int> pick(1, CAT_SOUNDS);
    int r = pick(Random());
    while (r == _lastCatSound) {
        r = pick(Random());
    }
    _lastCatSound = r;
    return r;
}

void GameController::OnSelect(engine::TapSelectable& selectable) {
    if (!_touchEnabled) {
        return;
    }
    auto* item = selectable.Object().GetComponent<LevelItem>();
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    // An item already collected stops here, so a second tap on it can't raise the count again.
    if (item == nullptr || config == nullptr || item->collected) {
        return;
    }
    if (item->spriteRenderer != nullptr) {
        item->spriteRenderer->SetColor(config->itemsColor);
    }
    // Collect comes before AddProgressParams, which lists the items whose `collected` flag is
    // still unset.
    item->Collect();
    ShowFoundEffect(*item);

    _audioService->PlaySound(Format("{0}{1}", SoundsConstants::CatSoundPrefix, PickCatSound()), false, true);
    _vibrationService->VibrateHeavy();

    LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    // `founded` is also the index of the next free slot: with 2 finds the id goes into sequence[2]
    // and the count becomes 3. When the index is out of range only the id is dropped; the find
    // still counts.
    if (record.founded >= 0 && static_cast<std::size_t>(record.founded) < record.sequence.size()) {
        record.sequence[static_cast<std::size_t>(record.founded)] = item->id;
    }
    record.founded += 1;
    Dispatch(UpdateLevelProgress{});
    _wasSelected = true;

    ParameterMap map = LevelParams();
    map.Add("item_id", item->Object().Name());
    // Taken before `lastFoundedTime` is moved below, so "time" is the gap since the previous find;
    // afterwards it would be 0.
    AddProgressParams(map);
    // The find is stored before its event goes out: a crash between the two may lose the event, never a
    // find the analytics already counted.
    record.lastFoundedTime = record.time;
    _gamePlayDataService->SaveCurrentLevelProgress();
    _analyticService->CustomEvent("find_item", map, false, kSendType);
    // Checked after the save, so the last find is already stored when the completion starts.
    if (record.IsCompleted()) {
        CompleteLevel();
    }
}

void GameController::OnUseHelp(const GameScreenUseHelp&) {
    Dispatch(UiBlockingOperationStart{});
    LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    // The use is counted and stored before the hint plays, so closing the game during the
    // animation doesn't undo it.
    record.hintShowUse += 1;
    _gamePlayDataService->SaveCurrentLevelProgress();

    std::vector<LevelItem*> remaining = RemainingItems();
    // This exit has to close the operation opened above. It also protects the draw below, where
    // size() - 1 on an empty list would wrap round to the largest size_t.
    if (remaining.empty()) {
        Dispatch(UiBlockingOperationEnd{});
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, remaining.size() - 1);
    LevelItem* item = remaining[pick(Random())];

    if (auto* pinch = pinchCamera.Get()) {
        pinch->zoom = pinch->clampMin;
    }
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    auto sequence = engine::Tween::Sequence();
    sequence.SetTarget(engine::Weak<engine::Lifetime>(this));
    if (camera != nullptr) {
        engine::Vector3 at = item->GetTransform().Position();
        // Only x and y come from the item; z stays at the camera's start depth, so the camera
        // doesn't move into the picture's plane. DragPanCamera still clamps in LateTick, so an
        // item near an edge may not end up in the centre of the view.
        sequence.Append(engine::Tween::Move(camera->GetTransform(), {at.x, at.y, cameraStartPosition.z},
                                            HINT_CAMERA_MOVE));
    }
    if (engine::SpriteRenderer* sprite = item->spriteRenderer) {
        auto colour = [sprite](engine::Color end) {
            return engine::Tween::To(
                sprite, [sprite] { return sprite->GetColor(); },
                [sprite](engine::Color c) { sprite->SetColor(c); }, end, HINT_FLASH_TIME);
        };
        // The flash has two steps in a row: to the level's item colour, then to white. Without a
        // config both steps end at white.
        sequence.Append(colour(config != nullptr ? config->itemsColor : engine::Color::White()));
        sequence.Append(colour(engine::Color{1, 1, 1, 1}));
    }
    sequence.OnComplete(Callback::Bind<&GameController::OnHintShown>(this));
    _hintSequence = sequence;
    // From here the open operation is closed by OnHintShown or by OnDestroy, whichever comes
    // first; both test and clear this flag.
    _hintRunning = true;

    ParameterMap map = LevelParams();
    map.Add("hint_name", std::string("show_item"));
    map.Add("item_id", item->Object().Name());
    AddProgressParams(map);
    _analyticService->CustomEvent("hint_use", map, false, kSendType);
}

void GameController::OnHintShown() {
    if (!_hintRunning) {
        return;
    }
    _hintRunning = false;
    Dispatch(UiBlockingOperationEnd{});
}

void GameController::CompleteLevel() {
    Dispatch(UiBlockingOperationStart{});
    // The finish parameters are gathered before CompleteCurrentLevel, which changes the record
    // they are read from.
    ParameterMap finish = FinishParams("win");
    _analyticService->LevelFinish(finish, kSendType);

    // One stored change: a crash part way must not clear the level's finds without counting it done.
    _gamePlayDataService->CompleteCurrentLevel(_gamePlaySettings->helpsCountOnFinish);

    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    // The effect is optional: with no template, no camera or a failed instantiation the dialog is
    // still scheduled below.
    if (!finishEffectTemplate.empty() && camera != nullptr) {
        if (engine::SceneObject* effect =
                engine::Runtime::Current().GetTemplates().Instantiate(finishEffectTemplate)) {
            engine::Vector3 c = camera->GetTransform().Position();
            effect->GetTransform().SetPosition({c.x, c.y, FINISH_EFFECT_Z});
            effect->GetTransform().SetRotation(0);
            float s = camera->OrthographicSize() * FINISH_EFFECT_SCALE;
            effect->GetTransform().SetLocalScale({s, s, s});
        } else {
            Log::Error(Format("GameController: no completion effect template '{0}'", finishEffectTemplate));
        }
    }
    // Set before the call is scheduled, because ShowFinishDialog does nothing while the flag is
    // false.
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

void GameController::OnRateUsDialogClosed(const RateUsDialogClosed&) {
    StartLevel();
}

void GameController::OnCheatResetLevel(const GameCheatResetLevel&) {
    ResetLevel();
}

void GameController::OnCheatCompleteLevel(const GameCheatCompleteLevel&) {
    LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    // Only the count is raised; the find sequence and the items in the picture stay as they are.
    // The record is saved before CompleteLevel, in the same order as for a real last find.
    record.founded = record.itemsCount;
    _gamePlayDataService->SaveCurrentLevelProgress();
    CompleteLevel();
}

void GameController::OnCheatCompleteLevelLastMove(const GameCheatCompleteLevelLastMove&) {
    std::vector<LevelItem*> remaining = RemainingItems();
    const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
    LevelProgressData& record = _gamePlayDataService->CurrentLevelProgress();
    // Leaves the last remaining item for the player: with 5 left, 4 are collected, and with 1 or 0
    // the loop doesn't run. Writing i + 1 < size() avoids size() - 1, which would wrap round on an
    // empty list.
    for (std::size_t i = 0; i + 1 < remaining.size(); ++i) {
        LevelItem* item = remaining[i];
        if (record.founded >= 0 && static_cast<std::size_t>(record.founded) < record.sequence.size()) {
            record.sequence[static_cast<std::size_t>(record.founded)] = item->id;
        }
        record.founded += 1;
        if (item->spriteRenderer != nullptr && config != nullptr) {
            item->spriteRenderer->SetColor(config->itemsColor);
        }
        item->Collect();
    }
    // The finds are stored once, after the loop, and the progress signal follows as a single
    // update. No find events are sent for these items, and CompleteLevel is left to the real last
    // find.
    _gamePlayDataService->SaveCurrentLevelProgress();
    Dispatch(UpdateLevelProgress{});
}
