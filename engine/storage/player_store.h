#pragma once
// The player's key/value store of this process. The executable opens it in the data folder at start;
// tests install one over a temp folder. Code that persists goes through the framework's preferences
// service, which reads the store from here.

#include <memory>

#include "engine/storage/key_value_store.h"

namespace engine {

class PlayerStore {
  public:
    // The installed store; when none is installed, one is opened in the default data folder.
    static KeyValueStore& Get();
    static bool IsInstalled();
    // Installs a store (replacing any); nullptr removes it.
    static void Install(std::unique_ptr<KeyValueStore> store);
};

}  // namespace engine
