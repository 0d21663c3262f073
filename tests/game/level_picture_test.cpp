/*
 * Builds small levels from templates registered here and checks both halves of LevelPicture. Build
 * stacks background, gradient canvas and items under one container and replays the saved progress
 * on the items; FrameCamera derives zoom and pan limits from the picture size, the HUD's bands and
 * an optional banner. The fixture's config is handed over at each call, so a test changes it
 * before building or framing. Limits take effect as frames run: tests move the camera, step a
 * frame and then read where it ended. Fully zoomed out, the 1920 pixels show 40 units, 48 pixels a
 * unit.
 */
#include "game/level_picture.h"

#include <gtest/gtest.h>

#include "engine/input/polygon_hit_shape.h"
#include "engine/input/tap_selectable.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/level_config.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/level_progress_data.h"
#include "game/level_templates.h"
#include "game/pinch_zoom_camera.h"
#include "game/screen_utils.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// A picture of `count` square items, each a unit square with its hit shape, registered under test names.
void RegisterTestLevel(engine::Templates& t, int count) {
    t.Register("TestBackground", [](SceneObject& root) {
        auto& sr = root.AddComponent<engine::SpriteRenderer>();
        // No sprite is set, so the fallback size stands in for it; it equals the imageSize in
        // TestConfig.
        sr.SetFallbackSize({60, 40});
    });
    // The count is captured by value because the template is run later, after this function has
    // returned.
    t.Register("TestItems", [count](SceneObject& root) {
        auto& image = root.AddComponent<LevelImage>();
        for (int i = 0; i < count; ++i) {
            auto& o = root.CreateChild("cat_" + std::to_string(i + 1));
            o.GetTransform().SetLocalPosition({static_cast<float>(i * 3), 0, 0});
            // The base order to which the tests add COLLECTED_SORTING_RAISE.
            o.AddComponent<engine::SpriteRenderer>().SetSortingOrder(10);
            // Corners from -1 to 1 on items 3 units apart leave a gap of 1 between neighbours, so
            // a tap on one item's centre cannot hit the next.
            o.AddComponent<engine::PolygonHitShape>().SetPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
            o.AddComponent<engine::TapSelectable>();
            auto& item = o.AddComponent<LevelItem>();
            // Ids start at 1, which leaves 0 free to mark an unused slot in a saved sequence. Item
            // id n is levelItems[n - 1].
            item.id = i + 1;
            image.levelItems.push_back(&item);
        }
    });
    LevelTemplates::RegisterBackdrop(t);
}

// The template names must match those registered above. Id and name together make the "7_test" in
// the log lines, and the colour differs from white so that a collected item can be told from an
// untouched one.
LevelConfig TestConfig(int count) {
    LevelConfig c;
    c.id = 7;
    c.name = "test";
    c.backgroundTemplate = "TestBackground";
    c.itemsTemplate = "TestItems";
    c.itemsColor = {1, 0.5f, 0, 1};
    c.imageSize = {60, 40, 0};
    c.itemsCount = count;
    return c;
}

// The sequence holds the ids of the items found, padded with 0 up to the level's item count: {3,
// 1, 0, 0} is a level of four with items 3 and 1 found.
LevelProgressData Progress(std::vector<std::int32_t> sequence) {
    LevelProgressData p;
    p.id = 7;
    // Both uses of the size come before the move below, after which the length of sequence can no
    // longer be relied on.
    p.itemsCount = static_cast<std::int32_t>(sequence.size());
    p.progress.assign(sequence.size(), 0);
    p.sequence = std::move(sequence);
    return p;
}

class LevelPictureTest : public testsupport::EngineTest {
  protected:
    LevelPictureTest() : _container(SceneObject::Create("LevelsContainer")) {
        engine::Screen::SetSize(1080, 1920);  // a drawn frame elsewhere in this process may have changed it
        RegisterTestLevel(Rt().GetTemplates(), 4);
        auto& cam = SceneObject::Create("Main Camera");
        _camera = &cam.AddComponent<engine::Camera>();
        _camera->SetMain();
        _camera->SetPixelSize(1080, 1920);
        _pinch = &cam.AddComponent<PinchZoomCamera>();
        _pinch->clamp = true;
        _drag = &cam.AddComponent<DragPanCamera>();
        // Lets the new components run through a frame before a test touches them.
        StepFrame();
    }
    LevelPicture::Layers Build(const LevelProgressData& progress) {
        return LevelPicture::Build(Rt().GetTemplates(), _container, _config,
                                   LevelTemplates::BACKDROP_TEMPLATE, &_gradient, progress, nullptr);
    }
    // Frames from the same home position, the origin seen from z = -10; without a banner the HUD's
    // own band alone decides the room below.
    void Frame(engine::Weak<engine::UIRect> banner = nullptr) {
        LevelPicture::FrameCamera(*_camera, {0, 0, -10}, *_pinch, *_drag, _config, banner);
    }
    void Push(const engine::PointerEvent& e) { engine::Touch::Of(Rt()).Push(e); }

    LevelConfig _config = TestConfig(4);
    engine::Gradient _gradient{{{engine::Color(1, 0, 0, 1), 0}, {engine::Color(0, 0, 1, 1), 1}}, {{1, 0}}};
    SceneObject& _container;
    engine::Camera* _camera = nullptr;
    PinchZoomCamera* _pinch = nullptr;
    DragPanCamera* _drag = nullptr;
};

TEST_F(LevelPictureTest, RestoringSequenceCollectsTheNamedItemsAndLeavesTheRestTappable) {
    auto layers = Build(Progress({3, 1, 0, 0}));
    ASSERT_NE(layers.levelImage, nullptr);
    StepFrame();
    const auto& items = layers.levelImage->levelItems;
    // Ids 3 and 1 are the indices 2 and 0; the sequence does not follow the order of the list.
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(items[i]->collected);
        EXPECT_FALSE(items[i]->IsTappable());
        EXPECT_FALSE(items[i]->HitShape()->Enabled());
        EXPECT_EQ(items[i]->spriteRenderer->GetColor(), _config.itemsColor);
        EXPECT_EQ(items[i]->spriteRenderer->SortingOrder(), 10 + LevelItem::COLLECTED_SORTING_RAISE);
    }
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(items[i]->collected);
        EXPECT_TRUE(items[i]->IsTappable());
        EXPECT_EQ(items[i]->spriteRenderer->GetColor(), engine::Color::White());
    }
    // A tap on the found item 1 selects nothing; one on item 2 selects it.
    engine::Touch& touch = engine::Touch::Of(Rt());
    // The camera must be framed before world points are turned into screen points. At 48 pixels a
    // unit, item 2 at x = 3 lies at 540 + 144 = 684 pixels across.
    Frame();
    StepFrame();
    EXPECT_EQ(touch.FindSelectable(_camera->WorldToScreen({0, 0, 0})), nullptr);
    EXPECT_EQ(touch.FindSelectable(_camera->WorldToScreen({3, 0, 0})), items[1]->TapSelectableMarker());
}

TEST_F(LevelPictureTest, DamagedSequenceEntriesAreSkippedWithAnError) {
    // 9 lies above the four ids and -2 below them. The valid 2 comes after both, so it is
    // collected only if a bad entry does not end the replay.
    auto layers = Build(Progress({9, -2, 2, 0}));
    ASSERT_NE(layers.levelImage, nullptr);
    EXPECT_TRUE(layers.levelImage->levelItems[1]->collected);
    EXPECT_TRUE(Logs().Contains("LevelImage: level 7 has no item 9 (it has 4); entry skipped"));
    EXPECT_TRUE(Logs().Contains("LevelImage: level 7 has no item -2 (it has 4); entry skipped"));
}

TEST_F(LevelPictureTest, CollectingTwiceRaisesTheSortingOrderOnce) {
    auto layers = Build(Progress({0, 0, 0, 0}));
    LevelItem* item = layers.levelImage->levelItems[0];
    item->Collect();
    // The second call must change nothing; raising again would give 10 plus twice the raise.
    item->Collect();
    EXPECT_EQ(item->spriteRenderer->SortingOrder(), 10 + LevelItem::COLLECTED_SORTING_RAISE);
    EXPECT_FALSE(item->TapSelectableMarker()->Enabled());
}

TEST_F(LevelPictureTest, StartingTheSameLevelTwiceLeavesOneOfEachLayer) {
    Build(Progress({1, 0, 0, 0}));
    StepFrame();
    auto layers = Build(Progress({1, 0, 0, 0}));
    // Counted after another frame, so that old layers whose removal waits for the end of a frame
    // are gone.
    StepFrame();
    ASSERT_EQ(_container.ChildCount(), 3u);
    // The order of the children is fixed: background, gradient canvas, items.
    EXPECT_EQ(_container.Child(0), layers.background);
    EXPECT_EQ(_container.Child(1), layers.gradientCanvas);
    EXPECT_EQ(&_container.Child(2)->GetTransform().Object(), &layers.levelImage->Object());
    EXPECT_EQ(Rt().FindAll<LevelImage>().size(), 1u);
    EXPECT_EQ(Rt().FindAll<LevelItem>().size(), 4u);
    EXPECT_EQ(Rt().FindAll<engine::UIGradient>(true).size(), 1u);
}

TEST_F(LevelPictureTest, BackdropIsThePictureSizeAndCarriesTheLevelGradient) {
    auto layers = Build(Progress({0, 0, 0, 0}));
    StepFrame();
    ASSERT_NE(layers.gradientCanvas, nullptr);
    auto* rect = layers.gradientCanvas->GetComponent<engine::UIRect>();
    // The canvas lies in world space, so the rectangle's size is in world units and equals
    // imageSize.
    EXPECT_EQ(rect->SizeDelta(), Vector2(60, 40));
    EXPECT_TRUE(layers.gradientCanvas->GetComponent<engine::Canvas>()->IsWorldSpace());
    auto* g = layers.gradientCanvas->GetComponentInChildren<engine::UIGradient>(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGradient(), _gradient);
}

TEST_F(LevelPictureTest, MissingTemplatesAreLoggedAndTheRestBuilds) {
    // A missing layer comes back as null and must not stop the ones after it: the items are still
    // built and item 2 restored.
    _config.backgroundTemplate = "NoSuchBackground";
    auto layers = Build(Progress({2, 0, 0, 0}));
    EXPECT_EQ(layers.background, nullptr);
    ASSERT_NE(layers.levelImage, nullptr);
    EXPECT_TRUE(layers.levelImage->levelItems[1]->collected);
    EXPECT_TRUE(Logs().Contains(
        "LevelPicture: level 7_test has no background template 'NoSuchBackground'; the layer is left out"));
}

TEST_F(LevelPictureTest, FramingAPictureFortyUnitsHigh) {
    Frame();
    EXPECT_EQ(_camera->GetTransform().Position(), Vector3(0, 0, -10));
    // The orthographic size is half the view's height, so 20 shows all 40 units. The closest zoom
    // is a third of that, and the pan limits are the picture's half sizes, 20 and 30, around its
    // centre.
    EXPECT_FLOAT_EQ(_camera->OrthographicSize(), 20);
    EXPECT_FLOAT_EQ(_pinch->zoom, 20);
    EXPECT_FLOAT_EQ(_pinch->clampMin, 20.0f / 3);
    EXPECT_FLOAT_EQ(_pinch->clampMax, 20);
    EXPECT_FLOAT_EQ(_drag->minYPosition, -20);
    EXPECT_FLOAT_EQ(_drag->maxYPosition, 20);
    EXPECT_FLOAT_EQ(_drag->minXPosition, -30);
    EXPECT_FLOAT_EQ(_drag->maxXPosition, 30);
    // Room for the HUD's bands beyond the picture's edges: 480 and 200 of the 1920 reference units in view.
    EXPECT_FLOAT_EQ(_drag->GetBottomShiftValue(), 480.0f / 1920 * 40);
    // The bottom room above comes to 10 units, this one to about 4.17.
    EXPECT_FLOAT_EQ(_drag->GetTopRoomValue(), 200.0f / 1920 * 40);
}

TEST_F(LevelPictureTest, PanningFarRightStopsWithThePictureEdgeAtTheScreenEdge) {
    Frame();
    StepFrame();
    // Fingers move left: the camera moves right, far beyond the picture.
    Push(engine::MakePointerDown(1, {900, 960}));
    StepFrame();
    for (int i = 0; i < 10; ++i) {
        Push(engine::MakePointerMove(1, {900.0f - 90 * (i + 1), 960}));
        StepFrame();
    }
    float w = ScreenUtils::ScreenSizeInUnits(_camera).x;
    // The limit applies to the view's edge, not to the camera: the view is 40 * 1080 / 1920 = 22.5
    // units wide, so the camera stops at 30 - 11.25 = 18.75.
    EXPECT_NEAR(_camera->GetTransform().Position().x, _drag->maxXPosition - w / 2, 1e-4);
    EXPECT_NEAR(_camera->ViewRect().XMax(), 30, 1e-3);
    // The component's own position must follow the clamped camera rather than keep a target
    // outside the limits.
    EXPECT_EQ(_drag->position, _camera->GetTransform().Position());
}

TEST_F(LevelPictureTest, WithTheWholePictureInViewTheCameraMovesOnlyByTheHudsBandsOrTheBanner) {
    // A banner at the bottom of an overlay canvas: its height of the 1920 px in view, of the 40 units.
    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<engine::Canvas>();
    ui.AddComponent<engine::UIRect>();
    auto& bannerObject = ui.CreateChild("Banner");
    auto& banner = bannerObject.AddComponent<engine::UIRect>();
    // Stretched along the bottom edge with its pivot there, so the y of the size delta is the
    // banner's height.
    banner.SetAnchors({0, 0}, {1, 0});
    banner.SetPivot({0.5f, 0});
    const float top = 200.0f / 1920.0f * 40.0f, bottomBand = 480.0f / 1920.0f * 40.0f;
    // 150 pixels are 3.125 units, less than the HUD's 10, so the band decides; 600 pixels are 12.5
    // units and win over it.
    struct Banner {
        float pixels;
        float room;  // below the picture
    } banners[] = {{150, bottomBand}, {600, 600.0f / 1920.0f * 40.0f}};
    for (const auto& b : banners) {
        SCOPED_TRACE(b.pixels);
        banner.SetSizeDelta({0, b.pixels});
        Frame(&banner);
        StepFrame();
        EXPECT_NEAR(_drag->GetBottomShiftValue(), b.room, 1e-3)
            << "the taller of the HUD's band and the banner";
        // Tried too high, the camera comes back to the top room of about 4.17; at -0.5 it is
        // within the room and stays; far too low, it stops at the bottom room of 10 or 12.5.
        struct Case {
            Vector3 tried;
            float expectedY;
        } cases[] = {{{0, 5, -10}, top}, {{0, -0.5f, -10}, -0.5f}, {{0, -30, -10}, -b.room}};
        for (const auto& c : cases) {
            // Moved directly, without a finger: the clamp must catch any change of position, not
            // just a drag.
            _camera->GetTransform().SetPosition(c.tried);
            StepFrame();
            EXPECT_NEAR(_camera->GetTransform().Position().y, c.expectedY, 1e-4) << c.tried.y;
        }
    }
}

TEST_F(LevelPictureTest, APictureNarrowerThanTheViewStaysCentred) {
    _config.imageSize = {10, 40, 0};  // the view is 22.5 units wide at this zoom
    Frame();
    // Keeping the view inside the picture would ask for x of at least -5 + 11.25 = 6.25 and at
    // most -6.25, which cannot both hold, so the camera is kept at the centre.
    _camera->GetTransform().SetPosition({8, 0, -10});
    StepFrame();
    EXPECT_FLOAT_EQ(_camera->GetTransform().Position().x, 0);
}

TEST_F(LevelPictureTest, AHintsCameraMoveEndsInsideTheBoundsForTheCurrentZoom) {
    Frame();
    // Zoom and position change in the same frame, so the position must be clamped with the view of
    // the new zoom, not the old one.
    _pinch->zoom = _pinch->clampMin;
    _camera->GetTransform().SetPosition({100, 100, -10});
    StepFrame();
    Vector2 size = ScreenUtils::ScreenSizeInUnits(_camera);
    // At a third of the full zoom the view is 7.5 units wide, which gives 30 - 3.75 = 26.25; the
    // old view would have stopped the camera at 18.75.
    EXPECT_NEAR(_camera->GetTransform().Position().x, 30 - size.x / 2, 1e-4);
    // The top of the picture may come down to the bottom of the HUD's top band.
    EXPECT_NEAR(_camera->GetTransform().Position().y,
                20 - size.y / 2 + LevelPicture::HudWorldHeight(LevelPicture::HUD_TOP_BAND), 1e-4);
}

}  // namespace
