#pragma once
// Marks an object that a tap can select. The object also needs an enabled hit shape (ITapHitTest). When a
// finger that did not start over a UI control goes down on it (or taps it, see Touch::SelectTiming), Touch
// raises OnSelect, then its own Tapped event naming this selectable.

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class ITapHitTest;

class TapSelectable : public Component {
  public:
    Event<TapSelectable&>& OnSelect() { return _onSelect; }

    // The hit shape on this object, if any.
    ITapHitTest* HitShape() const;
    // Active, enabled and with an enabled hit shape.
    bool CanSelect() const;
    // CanSelect() and the shape contains `world`.
    bool HitTest(Vector2 world) const;

  private:
    Event<TapSelectable&> _onSelect;
};

}  // namespace engine
