/*
 * Switches a cell's state images on and off. The setters hide nothing, so going from one state to
 * another takes a Clear first, or both images stay visible.
 */
#include "game/ui/daily_grid_cell.h"

#include "engine/scene/scene_object.h"

namespace {
// An unset or destroyed image is skipped, so a cell may lack some of the five.
void Show(const engine::Weak<engine::SceneObject>& o, bool shown) {
    if (engine::SceneObject* s = o.Get()) {
        s->SetActive(shown);
    }
}
}  // namespace

void DailyGridCell::Clear() {
    for (auto* image : {&lockImage, &openImage, &videoImage, &noVideoImage, &completedImage}) {
        Show(*image, false);
    }
}

void DailyGridCell::SetLocked() {
    Show(lockImage, true);
}
void DailyGridCell::SetOpened() {
    Show(openImage, true);
}
void DailyGridCell::SetVideo() {
    Show(videoImage, true);
}
void DailyGridCell::SetNoVideo() {
    Show(noVideoImage, true);
}
void DailyGridCell::SetCompleted() {
    Show(completedImage, true);
}
