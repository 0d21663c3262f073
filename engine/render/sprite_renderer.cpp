/*
 * Turns a sprite, a material or both into a single draw call. Draw joins the object's world matrix
 * to the camera's, picks a texture and source rectangle, lets the material replace them, then
 * sends either a shaded triangle grid or a plain quad. Bounds uses the same LocalRect and world
 * matrix, so its box matches what is drawn.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/render/grid_mesh.h"
#include "engine/render/render_layers.h"
#include "engine/render/transform_matrix.h"
#include "engine/scene/scene_object.h"

namespace engine {

unsigned SpriteRenderer::LayerBit() const {
    return RenderLayers::Bit(Object().Layer());
}

Rect SpriteRenderer::LocalRect() const {
    if (_sprite) {
        return _sprite->LocalBounds();
    }
    return {-_fallbackSize.x / 2, -_fallbackSize.y / 2, _fallbackSize.x, _fallbackSize.y};
}

Rect SpriteRenderer::Bounds() const {
    Affine2D m = WorldMatrix(GetTransform());
    if (!HasSomethingToDraw()) {
        Vector2 p = m.Apply({0, 0});
        return {p.x, p.y, 0, 0};
    }
    return m.ApplyBounds(LocalRect());
}

void SpriteRenderer::Draw(IDrawContext& ctx, const Affine2D& worldToScreen) {
    if (!HasSomethingToDraw()) {
        return;
    }
    Affine2D m = worldToScreen * WorldMatrix(GetTransform());
    Rect r = LocalRect();
    std::shared_ptr<Texture> texture = _sprite ? _sprite->GetTexture() : nullptr;
    Rect source = _sprite ? _sprite->TextureRect() : Rect{0, 0, 1, 1};
    Color tint = _color;
    if (_material) {
        // The material's own picture wins over the sprite's and is used whole, while the quad
        // keeps the sprite's size.
        if (auto main = _material->MainTexture()) {
            texture = main;
            source = {0, 0, static_cast<float>(main->Width()), static_cast<float>(main->Height())};
        }
        tint = tint * _material->GetTint();
        const Shader& shader = *_material->GetShader();
        if (shader.pixel) {
            texture = _material->Baked(texture);
        }
        if (shader.vertex) {
            Rect uv{0, 0, 1, 1};
            if (texture) {
                uv = {source.x / texture->Width(), source.y / texture->Height(),
                      source.width / texture->Width(), source.height / texture->Height()};
            }
            // Refers to locals of this block, so GridMesh::Build has to finish calling the
            // function before it returns.
            struct Shading {
                const Shader& shader;
                const Material& material;
                Color tint;
            } shading{shader, *_material, tint};
            GridMesh::Even(shader.gridColumns, _gridXs);
            GridMesh::Even(shader.gridRows, _gridYs);
            // One captured pointer fits the function's own storage: no allocation a frame.
            const Shading* sh = &shading;
            GridMesh::Build(
                m, r, uv, _gridXs, _gridYs,
                [sh](Vector2 p) { return sh->shader.vertex(p, sh->material) * sh->tint; }, _vertices,
                _indices, _flipX, _flipY);
            ctx.DrawTriangles(texture.get(), _vertices.data(), static_cast<int>(_vertices.size()),
                              _indices.data(), static_cast<int>(_indices.size()));
            return;
        }
    }
    // A sprite made directly through its constructor can hold a null texture; its pixel rectangle
    // then gives way to the unit one.
    if (!texture) {
        source = {0, 0, 1, 1};
    }
    // Bottom-left, top-left, top-right, bottom-right; each is transformed on its own, so rotation
    // is kept.
    Vector2 corners[4] = {m.Apply(r.Min()), m.Apply({r.XMin(), r.YMax()}), m.Apply(r.Max()),
                          m.Apply({r.XMax(), r.YMin()})};
    // Both flips together give 3; the cast relies on QuadFlip using the same two bits.
    int flip = (_flipX ? 1 : 0) | (_flipY ? 2 : 0);
    ctx.DrawQuad(texture.get(), source, corners, tint, static_cast<QuadFlip>(flip));
}

}  // namespace engine
