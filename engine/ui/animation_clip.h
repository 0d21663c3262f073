#pragma once
// A named clip of a given length in seconds with keyframed curves on the opacity of its object's opacity
// group and on its uniform scale. Curve times are seconds from the clip's start.

#include <optional>
#include <string>

#include "engine/ui/easing_curve.h"

namespace engine {

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    std::optional<EasingCurve> opacity;
    std::optional<EasingCurve> scale;
    bool loop = false;
};

}  // namespace engine
