#pragma once
// Render layers: a scene object's layer number (0..31) selects one bit; cameras draw the layers in their
// culling mask.

namespace engine {

namespace RenderLayers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;

constexpr unsigned Bit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
constexpr bool InMask(int layer, unsigned mask) {
    return (Bit(layer) & mask) != 0;
}
}  // namespace RenderLayers

}  // namespace engine
