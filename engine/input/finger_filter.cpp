/*
 * Collects the fingers a gesture may use, checking the required count only after the unwanted ones
 * are left out.
 */
#include "engine/input/finger_filter.h"

#include "engine/input/finger.h"
#include "engine/input/touch.h"

namespace engine {

std::vector<Finger*> FingerFilter::GetFingers() const {
    std::vector<Finger*> out;
    if (Touch* t = Touch::CurrentOrNull()) {
        GetFingers(*t, out);
    }
    return out;
}

void FingerFilter::GetFingers(const Touch& touch, std::vector<Finger*>& out) const {
    out.clear();
    for (Finger* f : touch.Fingers()) {
        if (!f->IsDown() || (IgnoreStartedOverUI && f->StartedOverUI())) {
            continue;
        }
        out.push_back(f);
    }
    // All or nothing: with 2 required, three accepted fingers give an empty list, not the first
    // two.
    if (RequiredFingerCount > 0 && static_cast<int>(out.size()) != RequiredFingerCount) {
        out.clear();
    }
}

}  // namespace engine
