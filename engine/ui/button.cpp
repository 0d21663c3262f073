#include "engine/ui/button.h"

namespace engine {

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    _onClick.Raise();
    return true;
}

}  // namespace engine
