#pragma once
// A colour gradient over 0..1: colour keys and alpha keys, each sorted by time, evaluated separately and
// blended linearly (or stepped with Fixed mode). Beyond the first/last key the end value holds.

#include <vector>

#include "engine/base/math.h"

namespace engine {

struct GradientColorKey {
    Color color;     // alpha ignored
    float time = 0;  // 0..1
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;  // 0..1
};

enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
  public:
    Gradient();  // white, opaque
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    GradientMode Mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    Color Evaluate(float time) const;

    bool operator==(const Gradient& o) const;

  private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

}  // namespace engine
