#pragma once
// The root of the game's UI: the five roots handed to the UI service, the canvas (whose sorting order
// decides what draws over what) and an opacity group over the whole container, which the template starts
// hidden and the loader shows.

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/weak.h"
#include "engine/ui/canvas.h"
#include "engine/ui/opacity_group.h"

class ViewsContainer : public engine::Component {
  public:
    engine::Weak<engine::SceneObject> screensLayer;
    engine::Weak<engine::SceneObject> widgetsLayer;
    engine::Weak<engine::SceneObject> dialogsLayer;
    engine::Weak<engine::SceneObject> loadersLayer;
    engine::Weak<engine::SceneObject> lockersLayer;
    engine::Weak<engine::Canvas> canvas;
    engine::Weak<engine::OpacityGroup> containerGroup;
};
