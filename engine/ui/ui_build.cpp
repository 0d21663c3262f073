/*
 * Puts the usual components on scene objects for views built in code and returns each one for more
 * settings. PlacedChild creates the object and hands it to Placed, and Picture with a texture
 * wraps it in a sprite and goes on to the sprite version. Nothing is kept between calls.
 */
#include "engine/ui/ui_build.h"

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui_build {

SceneObject& PlacedChild(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                         Vector2 size, Vector2 pivot) {
    auto& o = parent.CreateChild(name);
    Placed(o, anchor, pos, size, pivot);
    return o;
}

UIRect& Stretched(SceneObject& o) {
    auto* r = o.GetComponent<UIRect>();
    if (r == nullptr) {
        r = &o.AddComponent<UIRect>();
    }
    r->Stretch();
    return *r;
}

// Adds a rectangle on every call, unlike Stretched, so the object should not have one yet. Both
// anchors get the same point, so the reference area is empty and `size` is the whole size.
UIRect& Placed(SceneObject& o, Vector2 anchor, Vector2 pos, Vector2 size, Vector2 pivot) {
    auto& r = o.AddComponent<UIRect>();
    r.SetAnchors(anchor, anchor);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return r;
}

Image& Picture(SceneObject& o, const std::shared_ptr<Sprite>& sprite, Color color) {
    auto& image = o.AddComponent<Image>();
    image.SetSprite(sprite);
    image.SetColor(color);
    return image;
}

Image& Picture(SceneObject& o, const std::shared_ptr<Texture>& texture, Color color) {
    return Picture(o, Sprite::Create(texture), color);
}

Image& Plain(SceneObject& o, Color color) {
    auto& image = o.AddComponent<Image>();
    image.SetColor(color);
    return image;
}

Text& Label(SceneObject& o, float size, bool bold, Color color, const std::string& text) {
    auto& label = o.AddComponent<Text>();
    label.SetFontSize(size);
    label.SetBold(bold);
    label.SetColor(color);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // Empty text leaves the new component's own text untouched.
    if (!text.empty()) {
        label.SetText(text);
    }
    return label;
}

}  // namespace engine::ui_build
