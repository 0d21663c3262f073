#pragma once
// The loading logo with its progress bar. The bar runs forward at a constant speed up to the progress the
// loader allows (`_loadingProgress`) and waits there; the percentage shows the fill rounded to the
// nearest whole number, halves to even.

#include "core/di_behaviour.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"

class LoadingLogo : public Vant::Games::Core::DIBehaviour {
  public:
    engine::Weak<engine::OpacityGroup> logoGroup;
    // Everything but the backdrop: over the splash screen the backdrop comes in first, then this, so the two
    // screens' drawings never show through each other.
    engine::Weak<engine::OpacityGroup> contentGroup;
    float _loadingProgress = 0;  // 0..1, how far the bar may run
    engine::Weak<engine::Text> loadingPercentage;
    engine::Weak<engine::Image> loadingProgressBar;
    float loadingProgressBarSpeed = 80;  // percent per second, 1..100

    float Fill() const;
    // Ends once the bar has reached the allowed progress (or the logo is gone).
    engine::Routine WaitForProgress();
    // "{0}%" of the fill, rounded half to even.
    static std::string PercentText(float fill);

  protected:
    void Tick() override;
};
