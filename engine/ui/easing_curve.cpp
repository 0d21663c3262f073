/*
 * Stores keys sorted by time and blends between the two around a given time. The constructor and
 * both AddKey overloads keep that order, which the binary searches in AddKey and Evaluate rely on.
 * Tangents are slopes in value per unit of time, so they hold whatever the spacing of the keys.
 */
#include "engine/ui/easing_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

EasingCurve::EasingCurve(std::vector<EasingKey> keys) : _keys(std::move(keys)) {
    // Stable, so keys given with equal times keep their order and form a jump from the first value
    // to the last.
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
}

EasingCurve EasingCurve::Linear(float t0, float v0, float t1, float v1) {
    // With this slope at both ends the cubic reduces to a straight line. Equal times would divide
    // by zero, so they get 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return EasingCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

EasingCurve EasingCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return EasingCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

EasingCurve EasingCurve::Constant(float value) {
    return EasingCurve({{0, value, 0, 0}});
}

int EasingCurve::AddKey(EasingKey key) {
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const EasingKey& k, float t) { return k.time < t; });
    if (it != _keys.end() && it->time == key.time) {
        *it = key;
    } else {
        // Inserting may reallocate, so the iterator is taken from the result before the index is
        // computed.
        it = _keys.insert(it, key);
    }
    return static_cast<int>(it - _keys.begin());
}

int EasingCurve::AddKey(float time, float value) {
    int i = AddKey(EasingKey{time, value, 0, 0});
    auto idx = static_cast<std::size_t>(i);
    SmoothTangent(idx);
    // The neighbours' slopes depend on the new key, so they are computed again, replacing tangents
    // set by hand. Adding time 1 between (0, 0) and (2, 4) gives the new key a slope of 4 / 2 = 2.
    if (idx > 0) {
        SmoothTangent(idx - 1);
    }
    if (idx + 1 < _keys.size()) {
        SmoothTangent(idx + 1);
    }
    return i;
}

void EasingCurve::SmoothTangent(std::size_t i) {
    float slope = 0;
    if (i > 0 && i + 1 < _keys.size()) {
        const auto& a = _keys[i - 1];
        const auto& b = _keys[i + 1];
        slope = b.time != a.time ? (b.value - a.value) / (b.time - a.time) : 0;
    }
    _keys[i].inTangent = _keys[i].outTangent = slope;
}

float EasingCurve::Evaluate(float t) const {
    if (_keys.empty()) {
        return 0;
    }
    // NaN must leave here: it fails both range checks, and upper_bound would then return the end.
    if (std::isnan(t) || t <= _keys.front().time) {
        return _keys.front().value;
    }
    if (t >= _keys.back().time) {
        return _keys.back().value;
    }
    // The time now lies strictly between the first and last keys, so both the key found and the
    // one before it exist.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), t,
                               [](float v, const EasingKey& k) { return v < k.time; });
    const EasingKey& k1 = *it;
    const EasingKey& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) {
        return k1.value;
    }
    // A step holds the earlier value until the next key's time. Blending with an infinite tangent
    // could give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value;
    }
    // The blend runs over 0 to 1, so tangents are multiplied by dt below. EaseInOut(0, 0, 2, 1) at
    // 0.5 has s = 0.25 and gives 0.15625.
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
