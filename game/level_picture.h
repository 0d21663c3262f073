#pragma once
// Building, restoring and framing a level picture: the steps the game controller runs when a level starts.
// The picture is three layers under the controller's levels container: the background, the gradient
// backdrop and the hidden items.

#include <string>

#include "engine/base/gradient.h"
#include "engine/base/math.h"
#include "engine/scene/weak.h"

namespace engine {
class Camera;
class SceneObject;
class Templates;
class UIRect;
}  // namespace engine

class DragPanCamera;
class GamePlaySettings;
class IGamePlayDataService;
class LevelConfig;
class LevelImage;
class PinchZoomCamera;
struct LevelProgressData;

class LevelPicture {
  public:
    struct Layers {
        engine::SceneObject* background = nullptr;
        engine::SceneObject* gradientCanvas = nullptr;
        LevelImage* levelImage = nullptr;
    };

    // Destroys everything under `levelsContainer`, then creates the background, the backdrop (sized to
    // the picture, its UI gradient given `gradient`) and the items (initialised with `config`), restores
    // the found items from `progress` and publishes the picture as `data`'s LevelImage. A template that
    // does not exist is logged and its layer left out; the rest still builds.
    static Layers Build(engine::Templates& templates, engine::SceneObject& levelsContainer,
                        const LevelConfig& config, const std::string& gradientCanvasTemplate,
                        const engine::Gradient* gradient, const LevelProgressData& progress,
                        IGamePlayDataService* data);
    // The same, taking the gradient gradientsAll[GradientNumber] and the current progress from the data
    // service (no gradient, with a warning, when the list is empty).
    static Layers Build(engine::Templates& templates, engine::SceneObject& levelsContainer,
                        const LevelConfig& config, const std::string& gradientCanvasTemplate,
                        const GamePlaySettings& settings, IGamePlayDataService& data);
    // Colours and collects the found items of the record.
    static void Restore(LevelImage& image, const LevelProgressData& progress);

    // The bands of the screen the HUD covers, in the UI's reference units (1080 x 1920, scaled to the
    // screen halfway between matching its width and its height): the top row of chips, and at the bottom
    // the hint button with the banner's room under it. A cat is in the clear between them.
    static constexpr float HUD_TOP_BAND = 200;
    static constexpr float HUD_BOTTOM_BAND = 480;

    // Moves the camera to `cameraStartPosition`, shows the whole picture height, and sets the pinch bounds
    // (a third of that to all of it) and the pan bounds: the picture, centred on the origin, with room
    // beyond its top edge as high as the HUD's top band and below its bottom edge as high as the bottom
    // band (or the banner, when taller), measured each time they are asked, so that every part of the
    // picture can be brought between the bands at every zoom.
    static void FrameCamera(engine::Camera& mainCamera, engine::Vector3 cameraStartPosition,
                            PinchZoomCamera& pinchCamera, DragPanCamera& dragCamera,
                            const LevelConfig& config, engine::Weak<engine::UIRect> bannerHolder);
    // World height of a rectangle: its top-left corner's y minus its bottom-left corner's y, converted from
    // screen pixels through the main camera under an overlay canvas (0 for none).
    static float WorldHeight(engine::UIRect* rect);
    // World height, through the main camera, of `referenceUnits` of the UI at the screen's current size.
    static float HudWorldHeight(float referenceUnits);
};
