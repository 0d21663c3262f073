/*
 * Assembles a level's layers under one container and frames the camera on them. The Build that
 * takes settings only picks the gradient and passes on to the other, which empties the container,
 * creates background, gradient canvas and items, joins backdrop and picture, restores the found
 * items and hands the LevelImage to the data service. FrameCamera is a separate step that needs
 * only the config; it leaves the drag camera two functions that work out the room for banner and
 * HUD bands when called.
 */
#include "game/level_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/tiled_picture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/game_play_settings.h"
#include "game/i_game_play_data_service.h"
#include "game/level_backdrop.h"
#include "game/level_config.h"
#include "game/level_image.h"
#include "game/level_progress_data.h"
#include "game/pinch_zoom_camera.h"

using engine::Format;
using engine::Log;
using engine::SceneObject;

namespace {
// Gives null for an unknown template after logging it, so callers test the result and the other
// layers are still built.
SceneObject* Create(engine::Templates& templates, const std::string& name, SceneObject& parent,
                    const char* layer, const LevelConfig& config) {
    SceneObject* o = templates.Instantiate(name, &parent);
    if (o == nullptr) {
        Log::Error(Format("LevelPicture: level {0} has no {1} template '{2}'; the layer is left out",
                          config.LevelName(), layer, name));
    }
    return o;
}
}  // namespace

LevelPicture::Layers LevelPicture::Build(engine::Templates& templates, SceneObject& levelsContainer,
                                         const LevelConfig& config, const std::string& gradientCanvasTemplate,
                                         const engine::Gradient* gradient, const LevelProgressData& progress,
                                         IGamePlayDataService* data) {
    // Whatever the container held goes first, so building again does not stack one level on
    // another.
    for (SceneObject* child : levelsContainer.Children()) {
        SceneObject::Destroy(child);
    }
    Layers layers;
    if ((layers.background =
             Create(templates, config.backgroundTemplate, levelsContainer, "background", config))) {
        layers.background->GetTransform().SetLocalPosition({0, 0, 0});
    }
    if ((layers.gradientCanvas =
             Create(templates, gradientCanvasTemplate, levelsContainer, "gradient canvas", config))) {
        if (auto* rect = layers.gradientCanvas->GetComponent<engine::UIRect>()) {
            // The canvas takes the picture's world size, so the gradient spans exactly the
            // picture.
            rect->SetSizeDelta({config.imageSize.x, config.imageSize.y});
        }
        layers.gradientCanvas->GetTransform().SetLocalPosition({0, 0, 0});
        if (auto* effect = layers.gradientCanvas->GetComponentInChildren<engine::UIGradient>(true)) {
            // Without a gradient the one in the template stays.
            if (gradient != nullptr) {
                effect->SetGradient(*gradient);
            }
            effect->Redraw();
        }
    }
    // The backdrop reaches the screen inside the picture's tiles: the picture over it in one pass.
    if (layers.background != nullptr && layers.gradientCanvas != nullptr) {
        auto* picture = layers.background->GetComponentInChildren<engine::TiledPicture>(true);
        auto* backdrop = layers.gradientCanvas->GetComponentInChildren<LevelBackdrop>(true);
        // This comes after the canvas has its size and gradient, because ComposeInto makes the
        // underlay at once from both. Done earlier, it would work from the template's own values.
        if (picture != nullptr && backdrop != nullptr) {
            backdrop->ComposeInto(picture);
        }
    }
    if (SceneObject* items = Create(templates, config.itemsTemplate, levelsContainer, "items", config)) {
        items->GetTransform().SetPosition({0, 0, 0});
        items->GetTransform().SetRotation(0);
        layers.levelImage = items->GetComponent<LevelImage>();
        if (layers.levelImage == nullptr) {
            Log::Error(Format("LevelPicture: the items template '{0}' of level {1} has no LevelImage",
                              config.itemsTemplate, config.LevelName()));
        }
    }
    if (layers.levelImage != nullptr) {
        // Initialize has to come before Restore, since UpdateProgress only logs an error while no
        // level is set. The image keeps the address of `config`, which must therefore outlive it.
        layers.levelImage->Initialize(config);
        Restore(*layers.levelImage, progress);
    }
    if (data != nullptr) {
        // Called with null as well when the items layer could not be made, so the service is told
        // that this level has no live picture.
        data->SetLevelImage(layers.levelImage);
    }
    return layers;
}

LevelPicture::Layers LevelPicture::Build(engine::Templates& templates, SceneObject& levelsContainer,
                                         const LevelConfig& config, const std::string& gradientCanvasTemplate,
                                         const GamePlaySettings& settings, IGamePlayDataService& data) {
    const engine::Gradient* gradient = nullptr;
    std::int32_t n = data.GradientNumber();
    // Valid numbers run from 0 to size - 1; the sign is tested before the cast, and an empty entry
    // in the list counts as missing. With 5 gradients, 4 is the last one accepted.
    if (n >= 0 && static_cast<std::size_t>(n) < settings.gradientsAll.size() && settings.gradientsAll[n]) {
        gradient = &settings.gradientsAll[n]->Gradient;
    } else {
        Log::Warning(
            Format("LevelPicture: GamePlaySettings has no gradient {0}; the backdrop keeps its own", n));
    }
    return Build(templates, levelsContainer, config, gradientCanvasTemplate, gradient,
                 data.CurrentLevelProgress(), &data);
}

void LevelPicture::Restore(LevelImage& image, const LevelProgressData& progress) {
    image.UpdateProgress(progress);
}

// Returns 0 when there is no rect, or no usable camera to convert pixels with; the caller then
// reserves no room for it.
float LevelPicture::WorldHeight(engine::UIRect* rect) {
    if (rect == nullptr) {
        return 0;
    }
    auto corners = rect->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
    float height = corners[1].y - corners[0].y;
    // Under an overlay canvas the corners are screen pixels: seen through the main camera they span this
    // many world units, so the room below the picture matches the banner at every zoom.
    engine::Canvas* canvas = rect->GetCanvas();
    if (canvas != nullptr && !canvas->IsWorldSpace()) {
        engine::Camera* camera = engine::Camera::Main();
        if (camera == nullptr || camera->PixelHeight() <= 0) {
            return 0;
        }
        // The screen's full height shows twice the orthographic size in world units. A 192 pixel
        // banner on a 1920 pixel high screen at size 5 gives 192 * 10 / 1920 = 1 unit.
        height *= 2.0f * camera->OrthographicSize() / static_cast<float>(camera->PixelHeight());
    }
    return height;
}

float LevelPicture::HudWorldHeight(float referenceUnits) {
    engine::Camera* camera = engine::Camera::Main();
    // Both pixel sizes must be above zero, as the height is a divisor below and either one at zero
    // would make the scale zero.
    if (camera == nullptr || camera->PixelHeight() <= 0 || camera->PixelWidth() <= 0) {
        return 0;
    }
    // The views container's canvas: reference 1080 x 1920, width and height matched halfway.
    const float w = static_cast<float>(camera->PixelWidth()), h = static_cast<float>(camera->PixelHeight());
    // Matching halfway means the geometric mean of the two ratios. A 1080 x 1920 screen gives 1,
    // and 2160 x 1920 gives the square root of 2, about 1.41 pixels per unit.
    const float pixelsPerUnit = std::sqrt((w / 1080.0f) * (h / 1920.0f));
    // Units become pixels, then world units as in WorldHeight: 192 units on a 1080 x 1920 screen
    // at size 5 come to 1 world unit.
    return referenceUnits * pixelsPerUnit * 2.0f * camera->OrthographicSize() / h;
}

void LevelPicture::FrameCamera(engine::Camera& mainCamera, engine::Vector3 cameraStartPosition,
                               PinchZoomCamera& pinchCamera, DragPanCamera& dragCamera,
                               const LevelConfig& config, engine::Weak<engine::UIRect> bannerHolder) {
    mainCamera.GetTransform().SetPosition(cameraStartPosition);
    // Orthographic size is half the visible height, so this shows the picture's full height. For a
    // picture 12 units high the size and clampMax are 6 and clampMin is 2: zooming out stops at
    // the whole height, and zooming in stops at a third of it.
    float halfHeight = config.imageSize.y * 0.5f;
    mainCamera.SetOrthographicSize(halfHeight);
    pinchCamera.zoom = halfHeight;
    pinchCamera.clampMin = halfHeight / 3;
    pinchCamera.clampMax = halfHeight;
    // The limits are symmetric about the origin because Build places the layers at position zero.
    dragCamera.minXPosition = -config.imageSize.x * 0.5f;
    dragCamera.maxXPosition = config.imageSize.x * 0.5f;
    dragCamera.minYPosition = -halfHeight;
    dragCamera.maxYPosition = halfHeight;
    // The banner is captured as a weak reference since the function outlives this call; if it is
    // gone, WorldHeight gives 0 and the HUD band decides. The larger of the two counts, not their
    // sum. Both are worked out at each call because they change with the zoom.
    dragCamera.GetBottomShiftValue = [bannerHolder]() {
        return std::max(WorldHeight(bannerHolder.Get()), HudWorldHeight(HUD_BOTTOM_BAND));
    };
    dragCamera.GetTopRoomValue = [] { return HudWorldHeight(HUD_TOP_BAND); };
}
