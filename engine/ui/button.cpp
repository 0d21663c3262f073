/*
 * Raises the click listeners if interaction is allowed, and reports whether it did.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::Click() {
    if (!InteractableInHierarchy()) {
        return false;
    }
    _onClick.Raise();
    return true;
}

}  // namespace engine
