/*
 * Builds the full-screen black cover that hides a scene change and registers it as a template. The
 * builder leaves it fully transparent, so whoever instantiates it must raise the opacity.
 */
#include "core/services/scene_loader/scene_fade_template.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_rect.h"

namespace Vant::Games::Core::Services {

void SceneFadeTemplate::Build(engine::SceneObject& root) {
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(SORTING_ORDER);
    root.AddComponent<engine::UIRect>();
    auto& group = root.AddComponent<engine::OpacityGroup>();
    group.SetOpacity(0);
    // Input is blocked from the start, so taps are swallowed even while the opacity is still 0.
    group.SetBlocksInput(true);
    auto& cover = root.CreateChild("Cover");
    cover.AddComponent<engine::UIRect>().Stretch();
    auto& image = cover.AddComponent<engine::Image>();
    image.SetColor(engine::Color::Black());
    image.SetRaycastTarget(true);
}

void SceneFadeTemplate::RegisterIn(engine::Templates& templates) {
    if (!templates.Has(NAME)) {
        templates.Register(NAME, &SceneFadeTemplate::Build);
    }
}

}  // namespace Vant::Games::Core::Services
