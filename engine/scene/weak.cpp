/*
 * Hands out slots whose generation tells a live target from a dead one.
 */
#include "engine/scene/weak.h"

namespace engine {

namespace {
std::uint32_t Next(std::uint32_t generation) {
    ++generation;
    return generation == 0 ? 1 : generation;  // 0 means "no target"
}
}  // namespace

LifeSlots::Table& LifeSlots::Slots() {
    static Table* table = new Table();
    return *table;
}

LifeId LifeSlots::Acquire() {
    Table& t = Slots();
    if (!t.free.empty()) {
        std::uint32_t slot = t.free.back();
        t.free.pop_back();
        // A reused slot keeps its advanced generation, so handles to the former target stay empty.
        return {slot, t.generations[slot]};
    }
    t.generations.push_back(1);
    // Growing the vector may move its storage, so the pointer IsCurrent reads is renewed.
    _generations = t.generations.data();
    return {static_cast<std::uint32_t>(t.generations.size() - 1), 1};
}

void LifeSlots::Retire(LifeId id) {
    if (IsCurrent(id)) {
        Table& t = Slots();
        t.generations[id.slot] = Next(t.generations[id.slot]);
    }
}

void LifeSlots::Release(LifeId id) {
    if (id.generation == 0) {
        return;
    }
    // Does nothing if MarkDead already retired the id.
    Retire(id);
    Slots().free.push_back(id.slot);
}

}  // namespace engine
