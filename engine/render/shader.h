#pragma once
// A CPU-side shader: our own function in place of a GPU program. A material draws with it.
//   vertex: colour at a normalised point of the quad (0,0 bottom-left .. 1,1 top-right), evaluated on a
//           grid of `GridColumns` x `GridRows` cells and interpolated between grid points by the renderer;
//           the result multiplies the tint and the texture. Cheap every frame: use it for gradients.
//   pixel:  colour of one texel from its uv and the source texel; run once into a cached image and again
//           only when the material's parameters or the source texture change.
// Shaders are registered by name; "Standard" (texture times tint) always exists.

#include <functional>
#include <memory>
#include <string>

#include "engine/base/math.h"

namespace engine {

class Material;

struct Shader {
    using VertexFunction = std::function<Color(Vector2 uv, const Material& material)>;
    using PixelFunction = std::function<Color(Vector2 uv, Color texel, const Material& material)>;

    std::string name;
    VertexFunction vertex;
    int gridColumns = 8;
    int gridRows = 8;
    PixelFunction pixel;
    // Size of the baked image when the material has no texture to run over.
    int bakeWidth = 64;
    int bakeHeight = 64;
};

class Shaders {
  public:
    static const std::string& StandardName();
    // Replaces a shader of the same name.
    static void Register(std::shared_ptr<const Shader> shader);
    static void Unregister(const std::string& name);
    // Null when unknown.
    static std::shared_ptr<const Shader> Find(const std::string& name);
    static std::shared_ptr<const Shader> Standard();
};

}  // namespace engine
