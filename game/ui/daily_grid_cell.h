#pragma once
// A cell of a grid of daily pictures: five state images, each shown by its setter. It clears itself when
// created; nothing in the game sets a state yet.

#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {
class SceneObject;
}

class DailyGridCell : public engine::Component {
  public:
    engine::Weak<engine::SceneObject> lockImage;
    engine::Weak<engine::SceneObject> openImage;
    engine::Weak<engine::SceneObject> videoImage;
    engine::Weak<engine::SceneObject> noVideoImage;
    engine::Weak<engine::SceneObject> completedImage;

    void Clear();
    // Each shows its one image and leaves the others as they are.
    void SetLocked();
    void SetOpened();
    void SetVideo();
    void SetNoVideo();
    void SetCompleted();

  protected:
    void OnCreate() override { Clear(); }
};
