#pragma once
// One hidden item of a level picture. Its object also carries the sprite, the polygon hit shape and the
// tap-selectable marker; the object's name is the item's analytics id.

#include <cstdint>

#include "engine/scene/component.h"

namespace engine {
class PolygonHitShape;
class SpriteRenderer;
class TapSelectable;
}  // namespace engine

class LevelItem : public engine::Component {
  public:
    // Found items draw this much higher than the rest of the picture.
    static constexpr int COLLECTED_SORTING_RAISE = 1000;
    // The child a hint leaves on the item it showed, until the item is found.
    static constexpr const char* HINT_RING = "HintRing";

    // 1-based: the item's place in LevelImage::levelItems plus one; what progress records store.
    std::int32_t id = 0;
    engine::SpriteRenderer* spriteRenderer = nullptr;
    bool collected = false;

    // The item can no longer be tapped and draws above the rest, and a hint's ring on it goes; the colour is
    // the caller's to set first. Collecting a collected item changes nothing.
    void Collect();

    engine::PolygonHitShape* HitShape() const { return _hitShape; }
    engine::TapSelectable* TapSelectableMarker() const { return _tapSelectable; }
    // Whether a tap can find it now.
    bool IsTappable() const;

  protected:
    void OnCreate() override { LookUpParts(); }

  private:
    void LookUpParts();

    engine::PolygonHitShape* _hitShape = nullptr;
    engine::TapSelectable* _tapSelectable = nullptr;
};
