#pragma once
// The few steps every built view repeats, once for the framework, the game and the SDK stand-ins: a
// rectangle that fills its parent or sits at a point, a picture, a centred label. Each adds its component
// to the object and returns it for further settings.

#include <memory>
#include <string>

#include "engine/base/math.h"

namespace engine {
class Image;
class SceneObject;
class Sprite;
class Text;
class Texture;
class UIRect;
}  // namespace engine

namespace engine::ui_build {

// A child `name` of `parent`, placed as Placed places it.
SceneObject& PlacedChild(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                         Vector2 size, Vector2 pivot = {0.5f, 0.5f});
// Fills the parent (the object's own rectangle when it has one already).
UIRect& Stretched(SceneObject& o);
// A rectangle of `size` whose pivot sits at `pos` from the anchor point.
UIRect& Placed(SceneObject& o, Vector2 anchor, Vector2 pos, Vector2 size, Vector2 pivot = {0.5f, 0.5f});
Image& Picture(SceneObject& o, const std::shared_ptr<Sprite>& sprite, Color color);
Image& Picture(SceneObject& o, const std::shared_ptr<Texture>& texture, Color color);
// A flat rectangle of `color`, no picture.
Image& Plain(SceneObject& o, Color color);
// Centred both ways.
Text& Label(SceneObject& o, float size, bool bold, Color color, const std::string& text = "");

}  // namespace engine::ui_build
