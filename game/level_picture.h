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

    // Moves the camera to `cameraStartPosition`, shows the whole picture height, and sets the pinch bounds
    // (a third of that to all of it) and the pan bounds (the picture, centred on the origin, with the
    // banner's height of room below it, measured each time it is asked).
    static void FrameCamera(engine::Camera& mainCamera, engine::Vector3 cameraStartPosition,
                            PinchZoomCamera& pinchCamera, DragPanCamera& dragCamera,
                            const LevelConfig& config, engine::Weak<engine::UIRect> bannerHolder);
    // World height of a rectangle: its top-left corner's y minus its bottom-left corner's y, converted from
    // screen pixels through the main camera under an overlay canvas (0 for none).
    static float WorldHeight(engine::UIRect* rect);
};
