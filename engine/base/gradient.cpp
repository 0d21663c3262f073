/*
 * Evaluates a gradient by sampling its colour keys and its alpha keys separately at the same
 * clamped time and joining the two results. SetKeys clamps and sorts both lists, and Sample relies
 * on that order to stop at the first key at or after the time.
 */
#include "engine/base/gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient() : Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 1}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : _mode(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
    for (auto& k : _colorKeys) {
        k.time = Clamp01(k.time);
    }
    for (auto& k : _alphaKeys) {
        k.time = Clamp01(k.time);
    }
    // The sort is stable so that keys sharing a time keep the caller's order, which makes a hard
    // step possible: with two keys at 0.5, the first ends the blend before it and the second
    // starts the blend after it.
    std::stable_sort(_colorKeys.begin(), _colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(_alphaKeys.begin(), _alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {
template <typename K, typename V, typename Get>
V Sample(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
    if (keys.empty()) {
        return fallback;
    }
    if (t <= keys.front().time) {
        return get(keys.front());
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            // In Fixed mode a key's value covers the stretch leading up to its time: with keys at
            // 0, 0.5 and 1, a time of 0.3 gives the key at 0.5.
            if (mode == GradientMode::Fixed) {
                return get(keys[i]);
            }
            float span = keys[i].time - keys[i - 1].time;
            // Between keys at 0.2 and 0.6, a time of 0.3 gives u = 0.25.
            float u = span <= 0 ? 1.0f : (t - keys[i - 1].time) / span;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
        }
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float time) const {
    float t = Clamp01(time);
    Color c = Sample(_colorKeys, t, _mode, Color::White(),
                     [](const GradientColorKey& k) { return Color(k.color.r, k.color.g, k.color.b, 0); });
    float a = Sample(_alphaKeys, t, _mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {c.r, c.g, c.b, a};
}

bool Gradient::operator==(const Gradient& o) const {
    // Equal sizes are established first, so the loops below can index both gradients with one
    // counter.
    if (_mode != o._mode || _colorKeys.size() != o._colorKeys.size() ||
        _alphaKeys.size() != o._alphaKeys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < _colorKeys.size(); ++i) {
        if (!(_colorKeys[i].color == o._colorKeys[i].color) || _colorKeys[i].time != o._colorKeys[i].time) {
            return false;
        }
    }
    for (std::size_t i = 0; i < _alphaKeys.size(); ++i) {
        if (_alphaKeys[i].alpha != o._alphaKeys[i].alpha || _alphaKeys[i].time != o._alphaKeys[i].time) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
