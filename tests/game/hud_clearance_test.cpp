// Nothing of the HUD hides a cat for good: for every shipped level, read from the level compiler's output,
// on a small phone and a tall one, fully zoomed out and fully zoomed in, every cat can be panned to where
// its whole box lies on screen between the HUD's top and bottom bands, within the camera's real limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game/compiled_level.h"
#include "game/drag_pan_camera.h"
#include "game/level_config.h"
#include "game/level_picture.h"
#include "game/pinch_zoom_camera.h"
#include "game/screen_utils.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Loads the index, then the level.json in each folder it lists. A missing index gives an empty
// list and an unreadable level is passed over without a word, so the caller has to check how many
// came back.
std::vector<CompiledLevel> ShippedLevels() {
    std::vector<CompiledLevel> levels;
    auto index = engine::Resources::Shared().LoadJson(CompiledLevel::INDEX_PATH);
    if (!index || !index->contains("levels")) {
        return levels;
    }
    for (const auto& folder : (*index)["levels"]) {
        auto json = engine::Resources::Shared().LoadJson(folder.get<std::string>() + "/level.json");
        std::string error;
        if (json) {
            if (auto level = CompiledLevel::FromJson(*json, error)) {
                levels.push_back(std::move(*level));
            }
        }
    }
    return levels;
}

class HudClearanceTest : public testsupport::EngineTest {
  protected:
    HudClearanceTest() : _object(SceneObject::Create("Main Camera")) {
        _camera = &_object.AddComponent<engine::Camera>();
        _camera->SetMain();
        _pinch = &_object.AddComponent<PinchZoomCamera>();
        _drag = &_object.AddComponent<DragPanCamera>();
    }
    // The screen size is shared by the whole process, so the reference size is put back for the
    // tests that run afterwards.
    ~HudClearanceTest() override { engine::Screen::SetSize(1080, 1920); }

    SceneObject& _object;
    engine::Camera* _camera = nullptr;
    PinchZoomCamera* _pinch = nullptr;
    DragPanCamera* _drag = nullptr;
};

TEST_F(HudClearanceTest, EveryCatOfEveryShippedLevelCanBePannedClearOfTheHudAtEitherEndOfTheZoom) {
    const auto levels = ShippedLevels();
    ASSERT_GE(levels.size(), 4u) << "the compiled levels were not found";
    // The second phone is narrower for its height, 0.46 against 0.56, so at the same orthographic
    // size it shows less of the picture's width.
    struct Phone {
        int width, height;
    } phones[] = {{540, 960}, {1170, 2532}};
    int checked = 0;
    for (const Phone& phone : phones) {
        engine::Screen::SetSize(phone.width, phone.height);
        // Screen and camera hold their sizes separately; both must be set before the framing and
        // the measuring below, or the two would describe different phones.
        _camera->SetPixelSize(phone.width, phone.height);
        for (const CompiledLevel& level : levels) {
            LevelConfig config;
            config.imageSize = {level.pictureSize.x, level.pictureSize.y, 0};
            LevelPicture::FrameCamera(*_camera, {0, 0, -10}, *_pinch, *_drag, config, nullptr);
            // FrameCamera has just set these limits for this picture: clampMax is the widest view,
            // clampMin the closest.
            for (float ortho : {_pinch->clampMax, _pinch->clampMin}) {
                _camera->SetOrthographicSize(ortho);
                // View and bands are measured anew after the zoom is set, since their extent in
                // world units belongs to the current zoom.
                const Vector2 view = ScreenUtils::ScreenSizeInUnits(_camera);
                const float top = LevelPicture::HudWorldHeight(LevelPicture::HUD_TOP_BAND);
                const float bottom = LevelPicture::HudWorldHeight(LevelPicture::HUD_BOTTOM_BAND);
                for (const CompiledItem& cat : level.items) {
                    SCOPED_TRACE(level.name + " " + cat.name + " at " + std::to_string(phone.width) + "x" +
                                 std::to_string(phone.height) + ", orthographic size " +
                                 std::to_string(ortho));
                    // Aim the middle of the free area at the cat; the camera's clamp says where it may go.
                    Vector3 wanted{cat.position.x, cat.position.y + (top - bottom) / 2, -10};
                    Vector3 at = _drag->Clamp(wanted);
                    // The free strip is the view less the two bands, and its middle lies (bottom -
                    // top) / 2 above the camera, hence the opposite shift in wanted. With a view
                    // 40 high, top 4 and bottom 10, a cat at 0 puts the camera at -3 and the strip
                    // runs from -13 to 13. Where the clamp moves the camera, the strip is off
                    // centre and the box may no longer fit.
                    const float freeLow = at.y - view.y / 2 + bottom, freeHigh = at.y + view.y / 2 - top;
                    const float left = at.x - view.x / 2, right = at.x + view.x / 2;
                    // The cat's whole box is tested, not its centre; the 1e-3 absorbs float
                    // rounding.
                    EXPECT_GE(cat.position.y - cat.size.y / 2, freeLow - 1e-3f) << "under the bottom band";
                    EXPECT_LE(cat.position.y + cat.size.y / 2, freeHigh + 1e-3f) << "under the top band";
                    EXPECT_GE(cat.position.x - cat.size.x / 2, left - 1e-3f) << "off the left edge";
                    EXPECT_LE(cat.position.x + cat.size.x / 2, right + 1e-3f) << "off the right edge";
                    ++checked;
                }
            }
        }
    }
    // Levels without items would skip the innermost loop and pass with nothing tested.
    EXPECT_GT(checked, 0);
}

}  // namespace
