#pragma once
// The cover over the whole UI that swallows input while at least one blocking operation runs. The UI
// service creates it from the locker template when its count leaves 0 and destroys it when the count
// returns to 0. Its look and the input blocking are in the template.

#include "engine/scene/component.h"

namespace Vant::Games::Core {

class UILocker : public engine::Component {
  public:
    // Destroys the locker's scene object; a second call only logs an error.
    void destroy();
    bool IsLockerDestroyed() const { return _isDestroyed; }

  private:
    bool _isDestroyed = false;
};

}  // namespace Vant::Games::Core
