/*
 * Finds a graphic's rectangle among its sibling components, on every call.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UIRect* Graphic::GetRect() const {
    return GetComponent<UIRect>();
}

}  // namespace engine
