#include "game/program/game_scenes.h"

#include <cmath>
#include <limits>

#include "core/app.h"
#include "core/services/audio/sounds_loader_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/polygon_hit_shape.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/game_constants.h"
#include "game/game_controller.h"
#include "game/game_effects.h"
#include "game/game_loader.h"
#include "game/game_look.h"
#include "game/game_play_settings.h"
#include "game/game_touch_layer.h"
#include "game/i_game_play_data_service.h"
#include "game/level_config.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/level_templates.h"
#include "game/pinch_zoom_camera.h"
#include "game/ui/found_cat_marks.h"
#include "game/ui/game_ui_templates.h"
#include "game/ui/menu_flow.h"
#include "game/ui/menu_templates.h"
#include "sdk/ads/house_ad_sdk.h"

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr Vector3 kCameraStart{0, 0, -10};
constexpr float kBannerHeight = 150;  // reference pixels kept free for the banner at the bottom

void BuildGameLoader(SceneObject& root) {
    auto& loader = root.AddComponent<GameLoader>();
    loader.loadingLogoTemplate = GameUITemplates::LOADING_LOGO;
    loader.splashScreenTemplate = GameUITemplates::SPLASH_SCREEN;
    loader.viewsContainerTemplate = GameUITemplates::VIEWS_CONTAINER;
    // The consent dialog's buttons click before the game scene's sounds exist; these stay loaded.
    root.AddComponent<Vant::Games::Core::Services::SoundsLoaderController>(
        engine::AudioClip::LoadAll({"Sounds/tap.ogg", "Sounds/tap_switcher.ogg"}), true,
        std::vector<engine::AudioClipRef>{}, false);
}

engine::Camera& MainCamera() {
    auto& o = SceneObject::Create("Main Camera");
    o.GetTransform().SetPosition(kCameraStart);
    auto& camera = o.AddComponent<engine::Camera>();
    camera.SetOrthographicSize(10);
    camera.SetBackgroundColor(GameLook::Light().paper);
    camera.SetMain();
    return camera;
}

std::vector<std::string> SoundPaths() {
    std::vector<std::string> paths;
    for (int i = 1; i <= GameController::CAT_SOUNDS; ++i) {
        paths.push_back(engine::Format("Sounds/{0}{1}.ogg", SoundsConstants::CatSoundPrefix, i));
    }
    paths.push_back("Sounds/tap.ogg");
    paths.push_back("Sounds/tap_switcher.ogg");
    return paths;
}

const char* const kMusicPath = "Sounds/main_music.ogg";

// The items atlas of the level the game is about to start, decoded ahead; none before the services run.
std::shared_ptr<engine::Texture> StartingLevelAtlas() {
    using Vant::Games::Core::App;
    auto* data = static_cast<IGamePlayDataService*>(App::GetInjectionBinding(typeid(IGamePlayDataService)));
    auto* settings = static_cast<GamePlaySettings*>(App::GetInjectionBinding(typeid(GamePlaySettings)));
    const LevelConfig* level =
        data != nullptr && settings != nullptr ? GameController::LevelToStart(*data, *settings) : nullptr;
    return level != nullptr ? LevelTemplates::PrepareItemsAtlas(level->itemsTemplate) : nullptr;
}

std::vector<engine::AudioClipRef> StreamedMusic() {
    std::vector<engine::AudioClipRef> clips;
    if (auto clip = engine::AudioClip::OpenStream(kMusicPath)) {
        clips.push_back(std::move(clip));
    }
    return clips;
}

// One step of the music's load; queues the next (after the steps queued so far) until the music is done.
struct MusicStep {
    std::shared_ptr<engine::AudioClipLoad> music;
    void operator()(engine::ScenePreparation& p) const {
        if (music->Step()) {
            p.Step(*this);
            return;
        }
        // Done: a clip that failed is not tried again by the build.
        std::vector<engine::AudioClipRef> clips;
        if (music->Clip()) {
            clips.push_back(music->Clip());
        }
        p.Keep("music", std::move(clips));
    }
};

// While the loading screen shows: the sounds in one step, the long music in two (its bytes, then its
// headers: it is streamed as it plays, never decoded whole), the first level's atlas in one, so that the
// frame that builds the scene does not read them too.
void PrepareGame(engine::ScenePreparation& preparation) {
    preparation.Step(
        [](engine::ScenePreparation& p) { p.Keep("sounds", engine::AudioClip::LoadAll(SoundPaths())); });
    preparation.Step(MusicStep{std::make_shared<engine::AudioClipLoad>(kMusicPath, true)});
    // Only kept: the picture's build finds it in the atlas cache.
    preparation.Step([](engine::ScenePreparation& p) { p.Keep("items atlas", StartingLevelAtlas()); });
}

void BuildPreloader(engine::Scene&) {
    MainCamera();
}

void BuildGame(engine::Scene& scene) {
    engine::Camera& camera = MainCamera();
    auto& pinch = camera.Object().AddComponent<PinchZoomCamera>();
    pinch.clamp = true;
    pinch.relative = true;
    pinch.ignoreZ = true;
    pinch.damping = 14;
    auto& drag = camera.Object().AddComponent<DragPanCamera>();
    // Smoothed, without a flick: the picture stops where the finger lets go.
    drag.damping = 16;
    drag.inertia = 0;

    auto& levels = SceneObject::Create("Levels");

    auto& canvasObject = SceneObject::Create("GameCanvas");
    canvasObject.AddComponent<engine::Canvas>().SetSortingOrder(0);
    canvasObject.AddComponent<engine::UIRect>();
    auto& banner = canvasObject.CreateChild("BannerHolder");
    auto& bannerRect = GameLook::Placed(banner, {0.5f, 0}, {0, 0}, {1080, kBannerHeight}, {0.5f, 0});
    bannerRect.SetAnchors({0, 0}, {1, 0});
    bannerRect.SetSizeDelta({0, kBannerHeight});

    auto& sounds = SceneObject::Create("Sounds");
    auto soundClips = scene.TakePrepared<std::vector<engine::AudioClipRef>>("sounds");
    auto musicClips = scene.TakePrepared<std::vector<engine::AudioClipRef>>("music");
    sounds.AddComponent<Vant::Games::Core::Services::SoundsLoaderController>(
        soundClips ? std::move(*soundClips) : engine::AudioClip::LoadAll(SoundPaths()), false,
        musicClips ? std::move(*musicClips) : StreamedMusic(), false);

    auto& controllerObject = SceneObject::Create("GameController");
    auto& controller = controllerObject.AddComponent<GameController>();
    controller.cameraStartPosition = kCameraStart;
    controller.mainCamera = &camera;
    controller.pinchCamera = &pinch;
    controller.dragCamera = &drag;
    controller.crossTemplate = GameEffects::MISS_CROSS;
    controller.gradientCanvasTemplate = LevelTemplates::BACKDROP_TEMPLATE;
    controller.levelsContainer = &levels;
    controller.bannerHolder = &bannerRect;
    controller.finishEffectTemplate = GameEffects::FINISH_EFFECT;
    controller.foundEffectTemplate = GameEffects::FOUND_BURST;

    controllerObject.AddComponent<MenuFlow>().controller = &controller;
    controllerObject.AddComponent<FoundCatMarks>();

    auto& touch = SceneObject::Create("TouchLayer");
    touch.AddComponent<GameTouchLayer>().controller = &controller;
}

// A point of the item that a tap finds: its position when that is inside its shape, else the inside point of
// a grid over its bounds nearest to their centre.
Vector3 TapPoint(const LevelItem& item) {
    Vector3 at = item.GetTransform().Position();
    const engine::PolygonHitShape* shape = item.HitShape();
    if (shape == nullptr || shape->OverlapPoint(at.XY())) {
        return at;
    }
    engine::Rect b = shape->WorldBounds();
    constexpr int kSteps = 24;
    float best = std::numeric_limits<float>::max();
    Vector3 found = at;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            Vector2 p{b.x + b.width * i / kSteps, b.y + b.height * j / kSteps};
            float d = Vector2::Distance(p, b.Center());
            if (d < best && shape->OverlapPoint(p)) {
                best = d;
                found = {p.x, p.y, at.z};
            }
        }
    }
    return found;
}
}  // namespace

int GameScenes::RegisterTemplates(engine::Templates& templates) {
    GameUITemplates::Register(templates);
    RegisterMenuTemplates(templates);
    GameEffects::Register(templates);
    templates.Register(GAME_LOADER_TEMPLATE, &BuildGameLoader);
    return LevelTemplates::RegisterAll(templates);
}

void GameScenes::RegisterScenes(engine::Runtime& runtime) {
    runtime.RegisterScene(Scenes::PRELOADER, "Preloader", &BuildPreloader);
    runtime.RegisterScene(Scenes::GAME, "Game", &BuildGame, &PrepareGame);
}

void GameScenes::Register(engine::Runtime& runtime) {
    // The house ads advertise this game.
    sdk::ads::HouseAdSdk::SetCreative({"=^.^=", "peek-a-boo!", "Peekaboo Cats",
                                       "Cats are hiding in every picture.\nCan you find them all?",
                                       "Peekaboo Cats  \xC2\xB7  find every hidden cat"});
    if (RegisterTemplates(runtime.GetTemplates()) == 0) {
        engine::Log::Error("peekaboo: no compiled levels were found; the game has no pictures to show");
    }
    RegisterScenes(runtime);
}

bool GameScenes::ListItems(std::vector<GameItemSpot>& items, std::string& why) {
    LevelImage* image = engine::Runtime::Current().FindFirst<LevelImage>();
    if (image == nullptr) {
        why = "no level is being played";
        return false;
    }
    items.clear();
    for (LevelItem* item : image->levelItems) {
        if (item != nullptr) {
            items.push_back({item->Object().Name(), item->collected, TapPoint(*item)});
        }
    }
    return true;
}
