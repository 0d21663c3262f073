#pragma once
// A curve of keyframes (time, value, in and out tangents) with cubic Hermite blending between keys. It
// holds the first value before the first key and the last value after the last. Keys added without
// tangents get smooth ones: the slope between the neighbours inside the curve, flat at its ends. An
// infinite tangent makes a step.

#include <vector>

namespace engine {

struct EasingKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class EasingCurve {
  public:
    EasingCurve() = default;
    explicit EasingCurve(std::vector<EasingKey> keys);
    // Straight line between two keys.
    static EasingCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both keys: slow start and end.
    static EasingCurve EaseInOut(float t0, float v0, float t1, float v1);
    static EasingCurve Constant(float value);

    // Inserts in time order (replacing a key at the same time) and returns its index.
    int AddKey(EasingKey key);
    // With smooth tangents for it and its neighbours.
    int AddKey(float time, float value);
    const std::vector<EasingKey>& Keys() const { return _keys; }
    std::size_t Length() const { return _keys.size(); }
    bool Empty() const { return _keys.empty(); }
    // 0 for an empty curve.
    float Evaluate(float time) const;
    // Time of the last key (0 when empty).
    float EndTime() const { return _keys.empty() ? 0 : _keys.back().time; }

  private:
    void SmoothTangent(std::size_t i);
    std::vector<EasingKey> _keys;
};

}  // namespace engine
