// The shipped levels built from the compiler's output and drawn by the software renderer: the whole
// picture, the closest zoom on a cat, and every cat found. With PEEKABOO_SCREENSHOT_DIR set the frames are
// drawn at 1080 x 1920 and written there as PNG files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/settings/settings_registry.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/render/camera.h"
#include "engine/render/tile_cache.h"
#include "engine/render/tiled_picture.h"
#include "engine/scene/scene_object.h"
#include "game/drag_pan_camera.h"
#include "game/game_play_settings.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/level_picture.h"
#include "game/level_progress_data.h"
#include "game/level_templates.h"
#include "game/pinch_zoom_camera.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::SceneObject;
using Vant::Games::Core::Settings::SettingsRegistry;

// A variable that is set but empty counts as unset, so callers need to test for null only.
const char* ScreenshotDir() {
    const char* d = std::getenv("PEEKABOO_SCREENSHOT_DIR");
    return d && *d ? d : nullptr;
}

// Sets up a camera, a software renderer and the registered level templates, then lets a test build
// a level in a chosen state, move the camera and read pixels back. Both surface sizes have the
// same 9:16 shape, so the framing does not depend on whether screenshots are written.
class LevelRenderTest : public testsupport::EngineTest {
  protected:
    LevelRenderTest()
        : _width(ScreenshotDir() ? 1080 : 270),
          _height(ScreenshotDir() ? 1920 : 480),
          _renderer(engine::RenderSystem::ForSurface(_width, _height)),
          _container(SceneObject::Create("LevelsContainer")) {
        _renderer->Install(Rt().Loop());
        // No worker threads and generous limits per frame keep tile loading from depending on
        // thread timing, so Settle can count on a bounded number of frames.
        engine::TileStreamingSettings s;
        s.workerThreads = 0;
        s.mainThreadSeconds = 10;
        s.uploadsPerFrame = 1000;
        engine::TileCache::Of(Rt()).Configure(s);
        auto& cam = SceneObject::Create("Main Camera");
        _camera = &cam.AddComponent<engine::Camera>();
        _camera->SetMain();
        _camera->SetBackgroundColor({0.3f, 0.3f, 0.3f, 1});
        _pinch = &cam.AddComponent<PinchZoomCamera>();
        _pinch->clamp = true;
        _drag = &cam.AddComponent<DragPanCamera>();
        // The number of levels registered, which the test compares with the number in the
        // settings.
        _levels = LevelTemplates::RegisterAll(Rt().GetTemplates());
        _record = SettingsRegistry::Load(GamePlaySettings::RESOURCE_PATH, "GamePlaySettings");
        // Points into the object that _record owns, and is null if the load gave nothing or
        // another type. The test asserts this first, because a gtest ASSERT cannot be used in a
        // constructor.
        _settings = dynamic_cast<GamePlaySettings*>(_record.get());
    }

    // Builds a level from a progress record made by hand, frames the camera on it and waits for
    // its tiles. No taps are simulated: the found state comes from the ids in sequence alone.
    LevelImage* Show(const LevelConfig& config, std::size_t gradient, bool allFound) {
        LevelProgressData p;
        p.id = config.id;
        p.itemsCount = config.itemsCount;
        p.progress.assign(static_cast<std::size_t>(config.itemsCount), 0);
        p.sequence.assign(static_cast<std::size_t>(config.itemsCount), 0);
        // Fills in the ids from last to first, so three items give [3,2,1] and the order of
        // finding differs from the order of the items. Without allFound the loop does not run and
        // the slots stay 0.
        for (int i = 0; allFound && i < config.itemsCount; ++i) {
            p.sequence[static_cast<std::size_t>(i)] = config.itemsCount - i;
        }
        // The index wraps around when there are more levels than gradients: index 3 with two
        // gradients takes the second one. The gradient is kept in a member because its address is
        // passed to Build and the test evaluates it later.
        _gradient = _settings->gradientsAll[gradient % _settings->gradientsAll.size()]->Gradient;
        auto layers = LevelPicture::Build(Rt().GetTemplates(), _container, config,
                                          LevelTemplates::BACKDROP_TEMPLATE, &_gradient, p, nullptr);
        LevelPicture::FrameCamera(*_camera, {0, 0, -10}, *_pinch, *_drag, config, nullptr);
        _picture = layers.background ? layers.background->GetComponent<engine::TiledPicture>() : nullptr;
        Settle();
        return layers.levelImage;
    }
    // Frames until every tile in view is the one wanted.
    void Settle() {
        for (int i = 0; i < 60; ++i) {
            StepFrame();
            if (i > 2 && _picture && _picture->LastStandIns() == 0) {
                break;
            }
        }
    }
    void Save(const std::string& name) {
        if (const char* dir = ScreenshotDir()) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(_renderer->SaveScreenshot((std::filesystem::path(dir) / (name + ".png")).string()));
        }
    }
    // The widest view with the item as near the middle as the bounds allow.
    void LookAt(const LevelItem& item) {
        engine::Vector3 at = item.GetTransform().Position();
        _camera->GetTransform().SetPosition({at.x, at.y, -10});
        Settle();
    }
    // Whether a pixel near the item's centre on screen has the found colour.
    bool ShowsColour(const LevelItem& item, Color c) {
        // The item is projected to the screen instead of being assumed in the middle, because the
        // camera's bounds can keep it off centre near an edge.
        engine::Vector2 s = _camera->WorldToScreen(item.GetTransform().Position());
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                int x = static_cast<int>(s.x) + dx, y = static_cast<int>(s.y) + dy;
                if (x < 0 || y < 0 || x >= _width || y >= _height) {
                    continue;
                }
                // A match within 0.04 per channel, about 10 steps of 255, at one of the 81 pixels
                // around the centre is enough; this allows for blending and for a centre that is
                // not itself coloured.
                Color p = _renderer->PixelAt(x, y);
                if (std::abs(p.r - c.r) < 0.04f && std::abs(p.g - c.g) < 0.04f &&
                    std::abs(p.b - c.b) < 0.04f) {
                    return true;
                }
            }
        }
        return false;
    }

    // Must stay declared before _renderer: members are initialised in order of declaration, and
    // the renderer is created from these two values.
    int _width, _height;
    std::unique_ptr<engine::RenderSystem> _renderer;
    SceneObject& _container;
    engine::Camera* _camera = nullptr;
    PinchZoomCamera* _pinch = nullptr;
    DragPanCamera* _drag = nullptr;
    engine::TiledPicture* _picture = nullptr;
    int _levels = 0;
    std::unique_ptr<Vant::Games::Core::ISettings> _record;
    GamePlaySettings* _settings = nullptr;
    engine::Gradient _gradient;
};

TEST_F(LevelRenderTest, EveryShippedLevelDrawsItsSceneItsBackdropAndItsFoundCats) {
    ASSERT_NE(_settings, nullptr);
    ASSERT_EQ(_levels, static_cast<int>(_settings->levelsAll.size()));
    for (std::size_t n = 0; n < _settings->levelsAll.size(); ++n) {
        const LevelConfig& config = *_settings->levelsAll[n];
        SCOPED_TRACE(config.LevelName());
        LevelImage* image = Show(config, n, false);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(_picture, nullptr);
        ASSERT_EQ(image->levelItems.size(), static_cast<std::size_t>(config.itemsCount));
        EXPECT_EQ(_picture->LastStandIns(), 0);
        // The whole picture height fills the screen, and the wall or sky at the top shows the backdrop.
        EXPECT_NEAR(_camera->ViewRect().height, config.imageSize.y, 1e-3);
        Color top = _renderer->PixelAt(_width / 2, _height - 3);
        // Takes the gradient at the height of the sampled pixel, three rows below the top: 1 -
        // 3/480 = 0.99375 on the small surface.
        Color wanted = _gradient.Evaluate(1.0f - 3.0f / _height);
        EXPECT_NEAR(top.r, wanted.r, 0.03f);
        EXPECT_NEAR(top.g, wanted.g, 0.03f);
        EXPECT_NEAR(top.b, wanted.b, 0.03f);
        Save(config.LevelName() + "_whole");
        // With nothing found the colour must be absent around each item. This gives the later
        // check its meaning, since a scene that already held the colour there would pass it
        // anyway.
        for (const LevelItem* item : image->levelItems) {
            LookAt(*item);
            EXPECT_FALSE(ShowsColour(*item, config.itemsColor)) << item->Object().Name();
        }

        // Closest zoom on the first cat.
        const LevelItem& first = *image->levelItems.front();
        _pinch->zoom = _pinch->clampMin;
        engine::Vector3 at = first.GetTransform().Position();
        _camera->GetTransform().SetPosition({at.x, at.y, -10});
        Settle();
        // A picture 12 units high would give a size of 2 here.
        EXPECT_NEAR(_camera->OrthographicSize(), config.imageSize.y / 6, 1e-3);
        Save(config.LevelName() + "_closest_" + first.Object().Name());

        image = Show(config, n, true);
        for (const LevelItem* item : image->levelItems) {
            EXPECT_TRUE(item->collected);
            LookAt(*item);
            EXPECT_TRUE(ShowsColour(*item, config.itemsColor)) << item->Object().Name();
        }
        // The found picture from its left edge, middle and right edge.
        for (float x : {-1.0f, 0.0f, 1.0f}) {
            // Aims a whole picture width to either side and leaves it to the camera's bounds to
            // stop at the edge.
            _camera->GetTransform().SetPosition({x * config.imageSize.x, 0, -10});
            Settle();
            // Adding 1 turns -1, 0 and 1 into the file name endings 0, 1 and 2.
            Save(config.LevelName() + "_all_found_" + std::to_string(static_cast<int>(x + 1)));
        }
    }
}

}  // namespace
