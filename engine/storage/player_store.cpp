/*
 * Keeps the owning pointer in a function-local static, created on first use. Install() destroys
 * the store it replaces, so references from an earlier Get() must not outlive it.
 */
#include "engine/storage/player_store.h"

namespace engine {

namespace {
std::unique_ptr<KeyValueStore>& Slot() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

KeyValueStore& PlayerStore::Get() {
    auto& s = Slot();
    if (!s) {
        s = std::make_unique<KeyValueStore>(KeyValueStore::DefaultDataFolder());
    }
    return *s;
}

bool PlayerStore::IsInstalled() {
    return Slot() != nullptr;
}

void PlayerStore::Install(std::unique_ptr<KeyValueStore> store) {
    Slot() = std::move(store);
}

}  // namespace engine
