#pragma once
// Opacity setters for pictures and labels: each replaces only the alpha of the target's colour and keeps
// its red, green and blue. A missing target is left alone.

namespace engine {
class Image;
class SpriteRenderer;
class Text;
}  // namespace engine

struct ImageExtension {
    static void SetAlpha(engine::Image* image, float alpha);
};

struct SpriteExtension {
    static void SetAlpha(engine::SpriteRenderer* sprite, float alpha);
    // A label on a world-space canvas.
    static void SetAlpha(engine::Text* text, float alpha);
};
