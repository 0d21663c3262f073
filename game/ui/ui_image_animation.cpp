/*
 * Adds up frame time until it reaches frameTime, then moves one picture on, so a long frame never
 * skips pictures.
 */
#include "game/ui/ui_image_animation.h"

#include "engine/scene/runtime.h"

void UiImageAnimation::OnStart() {
    if (engine::Image* i = image.Get(); i != nullptr && !sprites.empty()) {
        i->SetSprite(sprites[0]);
    }
}

void UiImageAnimation::Tick() {
    if (!IsOn || sprites.empty()) {
        return;
    }
    _time += engine::Runtime::Current().GetClock().DeltaTime();
    if (_time < frameTime) {
        return;
    }
    _index += 1;
    // With three sprites the index runs 0, 1, 2, 0; the >= also catches a list shortened since the
    // last step.
    if (_index >= static_cast<int>(sprites.size())) {
        _index = 0;
    }
    if (engine::Image* i = image.Get()) {
        i->SetSprite(sprites[static_cast<std::size_t>(_index)]);
    }
    _time = 0;  // the overshoot is dropped
}
