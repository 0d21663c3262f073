#pragma once
// Chooses the fingers a gesture listens to: every finger that is down, optionally leaving out those that
// started over a UI control, optionally only when exactly RequiredFingerCount are left.

#include <vector>

namespace engine {

class Finger;
class Touch;

struct FingerFilter {
    bool IgnoreStartedOverUI = true;
    int RequiredFingerCount = 0;  // 0: any number

    static FingerFilter AllFingers() { return {false, 0}; }
    static FingerFilter IgnoringUI() { return {true, 0}; }

    // The fingers of the current runtime's Touch.
    std::vector<Finger*> GetFingers() const;
    // Fills `out` (cleared first), so a per-frame caller can reuse its vector.
    void GetFingers(const Touch& touch, std::vector<Finger*>& out) const;
};

}  // namespace engine
