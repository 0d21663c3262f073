/*
 * Moves the bar's fill towards the allowed progress frame by frame and lets a routine wait until
 * it gets there. The fill is stored in the image itself, which Tick advances and WaitForProgress
 * polls through Fill.
 */
#include "game/loading_logo.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "engine/base/format.h"
#include "engine/scene/runtime.h"

// Without a bar the allowed progress counts as reached, so WaitForProgress ends at once instead of
// waiting for a fill that nothing moves.
float LoadingLogo::Fill() const {
    const engine::Image* bar = loadingProgressBar.Get();
    return bar != nullptr ? bar->FillAmount() : _loadingProgress;
}

std::string LoadingLogo::PercentText(float fill) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even unless someone changed it.
    const int saved = std::fegetround();
    // Ties go to the even number: 0.125 is 12.5 and gives "12%", 0.375 is 37.5 and gives "38%".
    std::fesetround(FE_TONEAREST);
    const double percent = std::nearbyint(static_cast<double>(fill) * 100.0);
    std::fesetround(saved);
    return engine::Format("{0}%", static_cast<int>(percent));
}

void LoadingLogo::Tick() {
    engine::Image* bar = loadingProgressBar.Get();
    if (bar == nullptr) {
        return;
    }
    const float speed = std::clamp(loadingProgressBarSpeed, 1.0f, 100.0f);
    const float dt = static_cast<float>(engine::Runtime::Current().GetClock().DeltaTime());
    // The speed is in percent, hence the 0.01: at 80, a frame of 0.5 s adds 0.4.
    float fill = bar->FillAmount() + dt * speed * 0.01f;
    if (fill > _loadingProgress) {
        fill = _loadingProgress;
    }
    bar->SetFillAmount(fill);
    if (auto* text = loadingPercentage.Get()) {
        text->SetText(PercentText(fill));
    }
}

engine::Routine LoadingLogo::WaitForProgress() {
    // The logo may be destroyed between frames, so the weak reference is tested after each resume
    // before a member is read.
    engine::Weak<LoadingLogo> self(this);
    while (self && self->Fill() < self->_loadingProgress) {
        co_await engine::NextFrame();
    }
}
