/*
 * Hands out slot numbers for a signal's entries: after taking 0, 1 and 2 and freeing 0 then 1, the
 * next are 1, 0, 3.
 */
#include "core/notifier_set.h"

namespace Vant::Games::Core {

std::size_t SlotTable::Take() {
    ++_count;
    if (!_holes.empty()) {
        const std::size_t slot = _holes.back();
        _holes.pop_back();
        return slot;
    }
    return _size++;
}

bool SlotTable::Free(std::size_t slot) {
    if (--_count == 0) {
        _holes.clear();
        _size = 0;
        return true;
    }
    _holes.push_back(static_cast<std::uint32_t>(slot));
    return false;
}

}  // namespace Vant::Games::Core
