/*
 * Derives the visible world size from the orthographic size, which is half the height: size 5 at
 * aspect 0.5 gives 5 wide and 10 high.
 */
#include "game/screen_utils.h"

#include "engine/render/camera.h"

engine::Vector2 ScreenUtils::ScreenSizeInUnits(const engine::Camera* camera) {
    if (camera == nullptr) {
        camera = engine::Camera::Main();
    }
    if (camera == nullptr) {
        return {0, 0};
    }
    float height = 2.0f * camera->OrthographicSize();
    return {camera->Aspect() * height, height};
}
