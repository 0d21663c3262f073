/*
 * Reads the target's colour, replaces the alpha and writes it back; the public setters share one
 * template for the three component types.
 */
#include "game/util/image_extension.h"

#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {
// T needs only GetColor and SetColor. The alpha is passed on as given, with no clamping here.
template <typename T>
void ReplaceAlpha(T* target, float alpha) {
    if (target == nullptr) {
        return;
    }
    engine::Color c = target->GetColor();
    c.a = alpha;
    target->SetColor(c);
}
}  // namespace

void ImageExtension::SetAlpha(engine::Image* image, float alpha) {
    ReplaceAlpha(image, alpha);
}

void SpriteExtension::SetAlpha(engine::SpriteRenderer* sprite, float alpha) {
    ReplaceAlpha(sprite, alpha);
}

void SpriteExtension::SetAlpha(engine::Text* text, float alpha) {
    ReplaceAlpha(text, alpha);
}
