/*
 * Carries the start-up from the first launch step to the loaded game scene. Load prepares the
 * container, the UI roots and the first downloads, then starts Preloader, which shows the logo and
 * either goes straight to Startup or asks for consent, whose closing signal starts Startup.
 * Startup starts the ads, waits for the first level's files and the music, and loads the scene.
 * The scene loader's start and end signals then remove the logo, reveal the UI and destroy the
 * loader itself. Objects used across waits are kept as weak references and looked up again before
 * use.
 */
#include "game/game_loader.h"

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/resources/file_fetch.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "game/game_constants.h"
#include "game/game_controller.h"
#include "game/house_ad_texts.h"
#include "game/level_files.h"
#include "game/level_templates.h"
#include "game/loading_logo.h"
#include "game/views_container.h"

using engine::Format;
using engine::Log;
using engine::SceneObject;
using Vant::Games::Core::Action;
using Vant::Games::Core::ShowView;
using Vant::Games::Core::UiBlockingOperationEnd;
using Vant::Games::Core::UiBlockingOperationStart;
using Vant::Games::Core::ViewCreationOptions;
using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::Callback;
using Vant::Games::Core::Services::DefaultParamDelegate;
using Vant::Games::Core::Services::ParameterMap;

void GameLoader::SendStep(const char* step) {
    ParameterMap map{{"step_name", std::string(step)}, {"first_start", _playerDataService->IsFirstLaunch()}};
    _analyticService->Technical(map, AnalyticSendType::AppMetrica);
}

SceneObject* GameLoader::Load() {
    // The start-up's routines and signal handlers belong to this object and must last through the
    // scene load; OnEndLoading destroys it afterwards.
    Object().SetSurviveSceneChange(true);
    // Only a first launch gets the starting hints; on a later one this would overwrite the
    // player's stored count.
    if (_playerDataService->IsFirstLaunch()) {
        _gamePlayDataService->SetHelpCount(_gamePlaySettings->helpsCountOnStart);
    }
    // The closure captures the two services, not the loader, because it stays with the analytics
    // service after the loader has destroyed itself. It reads the balance, playtime and level
    // count each time it is called, so the values are current. It is set before the first step is
    // sent.
    IGamePlayDataService* data = _gamePlayDataService;
    Vant::Games::Core::Services::IPlayerDataService* player = _playerDataService;
    _analyticService->SetDefaultParam(DefaultParamDelegate::FromClosure([data, player] {
        return ParameterMap{{"hint_show_balance", data->HelpCount()},
                            {"playtime", data->Playtime()},
                            {"level_count", player->LevelCompletedCount()}};
    }));
    SendStep("01_StartGameLoader");
    // The language is known by now; the house ads speak it before they first show.
    HouseAdTextsFromLocale::Apply(*_localeService);

    SceneObject& container = SceneObject::Create(GAME_CONTAINER_NAME);
    container.SetSurviveSceneChange(true);
    _gameContainer = &container;

    auto& templates = engine::Runtime::Current().GetTemplates();
    SceneObject* ui = templates.Instantiate(viewsContainerTemplate, &container);
    ViewsContainer* views = ui != nullptr ? ui->GetComponent<ViewsContainer>() : nullptr;
    // Without the views container the start-up logs an error and goes on; later code checks the
    // weak reference before it uses the views.
    if (views == nullptr) {
        Log::Error(Format("GameLoader: the views container template '{0}' has no ViewsContainer",
                          viewsContainerTemplate));
    } else {
        ui->SetName(VIEWS_CONTAINER_NAME);
        _viewsContainer = views;
        _uiService->SetScreensRoot(views->screensLayer.Get())
            .SetWidgetsRoot(views->widgetsLayer.Get())
            .SetDialogsRoot(views->dialogsLayer.Get())
            .SetLoaderRoot(views->loadersLayer.Get())
            .SetLockerRoot(views->lockersLayer.Get());
    }
    // Opens the block that GameController ends once the scene runs. The consent path ends it for
    // the dialog and opens it again on closing, so both paths reach the scene with one block open.
    Dispatch(UiBlockingOperationStart{});
    // The first level's pictures are fetched from the start, while the logo and the consent show (a
    // browser fetches each level's when it is played).
    if (const LevelConfig* level = GameController::LevelToStart(*_gamePlayDataService, *_gamePlaySettings)) {
        _firstLevel = level->itemsTemplate;
        LevelTemplates::FetchFiles(_firstLevel, true, true);
    }
    StartRoutine(Preloader());
    return &container;
}

// With a splash template the logo fades in over the splash: a 2 s delay, 0.15 s for the backdrop,
// then 0.15 s for the drawing. Without one the logo is created at once, outside the game container
// and with no fade.
engine::Routine GameLoader::Preloader() {
    SendStep("02_GameLoader");
    auto& templates = engine::Runtime::Current().GetTemplates();
    if (!splashScreenTemplate.empty()) {
        _splashScreen = templates.Instantiate(splashScreenTemplate, _gameContainer.Get());
        SceneObject* logoObject = templates.Instantiate(loadingLogoTemplate, _gameContainer.Get());
        _loadingLogo = logoObject != nullptr ? logoObject->GetComponent<LoadingLogo>() : nullptr;
        // The logo's backdrop covers the splash first, then its drawing comes in: the two never overlap.
        engine::OpacityGroup* content = nullptr;
        if (LoadingLogo* logo = _loadingLogo.Get(); logo != nullptr && logo->logoGroup) {
            engine::OpacityGroup* group = logo->logoGroup.Get();
            content = logo->contentGroup.Get();
            if (content != nullptr) {
                content->SetOpacity(0);
            }
            group->SetOpacity(0);
            auto fade = engine::Tween::To(
                            group, [group] { return group->Opacity(); },
                            [group](float a) { group->SetOpacity(a); }, 1.0f, LOGO_FADE_TIME / 2)
                            .SetDelay(LOGO_FADE_DELAY);
            co_await fade.WaitForEnd();
        }
        // Destroyed only after the backdrop's fade has ended, so the scene behind does not show
        // through.
        if (SceneObject* splash = _splashScreen.Get()) {
            SceneObject::Destroy(splash);
        }
        // Both references are fetched again because the logo may have been destroyed during the
        // wait above.
        if (LoadingLogo* logo = _loadingLogo.Get(); logo != nullptr && (content = logo->contentGroup.Get())) {
            auto fade = engine::Tween::To(
                content, [content] { return content->Opacity(); },
                [content](float a) { content->SetOpacity(a); }, 1.0f, LOGO_FADE_TIME / 2);
            co_await fade.WaitForEnd();
        }
    } else {
        SceneObject* logoObject = templates.Instantiate(loadingLogoTemplate);
        _loadingLogo = logoObject != nullptr ? logoObject->GetComponent<LoadingLogo>() : nullptr;
    }
    SendStep("03_EndGameLoader");
    co_await engine::Seconds(AFTER_LOGO_WAIT);
    if (LoadingLogo* logo = _loadingLogo.Get()) {
        // The bar stops at half here and stays there while consent is asked; Startup takes it to
        // the end.
        logo->_loadingProgress = 0.5f;
        co_await logo->WaitForProgress();
    }
    if (_playerDataService->IsGdprApplied()) {
        StartRoutine(Startup());
    } else {
        ShowConsent();
    }
}

// Subscribes before showing the dialog, so that its closing cannot be missed. The UI canvas is
// made opaque and raised from order 1 to 10 to stand over the logo, and the blocking operation
// ends so that the player can answer.
void GameLoader::ShowConsent() {
    Subscribe<PrivacyDialogClosed>(
        Action<PrivacyDialogClosed>::Bind<&GameLoader::OnPrivacyDialogClosed>(this));
    Dispatch(ShowView{{}, ViewCreationOptions::NoShroud, ViewNames::GDPRDialog});
    SendStep("04_GDPR");
    if (ViewsContainer* views = _viewsContainer.Get()) {
        if (auto* group = views->containerGroup.Get()) {
            group->SetOpacity(1);
        }
        if (auto* canvas = views->canvas.Get()) {
            canvas->SetSortingOrder(CONSENT_SORTING_ORDER);
        }
    }
    Dispatch(UiBlockingOperationEnd{});
}

// Undoes what ShowConsent changed for the dialog: the UI is blocked again and its canvas drops
// back to its usual order. The container's opacity stays at 1.
void GameLoader::OnPrivacyDialogClosed(const PrivacyDialogClosed&) {
    Dispatch(UiBlockingOperationStart{});
    ParameterMap map{{"pop_up_id", std::string("gdpr")},
                     {"show_reason", std::string("first_launch")},
                     {"result", std::string("applied")}};
    _analyticService->CustomEvent("pop_up", map, false, AnalyticSendType::AppMetrica);
    if (ViewsContainer* views = _viewsContainer.Get()) {
        if (auto* canvas = views->canvas.Get()) {
            canvas->SetSortingOrder(UI_SORTING_ORDER);
        }
    }
    StartRoutine(Startup());
}

engine::Routine GameLoader::Startup() {
    // Both paths arrive here with consent given, so the ads service never starts before it.
    _adsService->RunServiceManual();
    SendStep("05_Startup");
    if (LoadingLogo* logo = _loadingLogo.Get()) {
        logo->_loadingProgress = 1.0f;
        co_await logo->WaitForProgress();
    }
    co_await engine::Seconds(BEFORE_SCENE_WAIT);
    // In a browser the first level's pictures arrive after the start (the consent asks meanwhile), and
    // the music is fetched once the consent is given.
    engine::FileFetch::Request(MUSIC_FILE, false);
    co_await engine::Until([] { return engine::Resources::Arrived(); });
    for (int failures = 0;;) {
        const engine::FetchProgress level = LevelTemplates::FilesProgress(_firstLevel, true);
        const engine::FetchProgress music = engine::FileFetch::Progress({MUSIC_FILE});
        if (!LevelTemplates::FilesHeld(_firstLevel) && !engine::FileFetch::Held(MUSIC_FILE)) {
            break;
        }
        // One failure asks for both again, the pictures and the music, whichever of them failed.
        // The failure count is not reset within this loop, so RetryDelay gets 1, then 2, and so
        // on.
        if (level.failed || music.failed) {
            const double delay = LevelFiles::RetryDelay(++failures);
            Log::Warning(
                Format("GameLoader: the first level's pictures or the music did not arrive; trying "
                       "again in {0} s",
                       delay));
            co_await engine::RealSeconds(delay);
            LevelTemplates::FetchFiles(_firstLevel, true, true);
            engine::FileFetch::Request(MUSIC_FILE, false);
        }
        co_await engine::NextFrame();
    }
    // Connected before LoadScene, which may raise the start signal as soon as it is called.
    _startLoading =
        _sceneLoaderService->OnStartLoading().Connect(Callback::Bind<&GameLoader::OnStartLoading>(this));
    _endLoading =
        _sceneLoaderService->OnEndLoading().Connect(Callback::Bind<&GameLoader::OnEndLoading>(this));
    co_await _sceneLoaderService->LoadScene(Scenes::GAME, false);
}

// The logo may be a child of the game container, which survives scene changes, so loading a new
// scene would not remove it.
void GameLoader::OnStartLoading() {
    if (LoadingLogo* logo = _loadingLogo.Get()) {
        SceneObject::Destroy(&logo->Object());
    }
}

// When consent was given on an earlier launch, this is where the loader first makes the UI
// container opaque; after the dialog it already is. The container and its views stay when the
// loader goes.
void GameLoader::OnEndLoading() {
    if (ViewsContainer* views = _viewsContainer.Get()) {
        if (auto* group = views->containerGroup.Get()) {
            group->SetOpacity(1);
        }
    }
    SceneObject::Destroy(&Object());
}

void GameLoader::OnDestroy() {
    // The callbacks are bound to this object, so they are disconnected before it goes; the scene
    // loader service could otherwise call a destroyed loader.
    _startLoading.Reset();
    _endLoading.Reset();
    DIBehaviour::OnDestroy();
}
