/*
 * Forwards each call to the store that PlayerStore::Get() gives at that moment, so results and
 * refusals are the store's own. Booleans take one step more: they pass through this class's GetInt
 * and SetInt and share the integer entries.
 */
#include "core/storage/player_prefs_service.h"

#include "engine/storage/player_store.h"

namespace Vant::Games::Core::Services {

using engine::PlayerStore;

bool PlayerPrefsService::HasKey(std::string_view key) {
    return PlayerStore::Get().HasKey(key);
}

bool PlayerPrefsService::Save() {
    return PlayerStore::Get().Save();
}

float PlayerPrefsService::GetFloat(std::string_view key, float defaultValue) {
    return PlayerStore::Get().GetFloat(key, defaultValue);
}

std::int32_t PlayerPrefsService::GetInt(std::string_view key, std::int32_t defaultValue) {
    return PlayerStore::Get().GetInt(key, defaultValue);
}

std::string PlayerPrefsService::GetString(std::string_view key, std::string_view defaultValue) {
    return PlayerStore::Get().GetString(key, defaultValue);
}

bool PlayerPrefsService::GetBool(std::string_view key, bool defaultValue) {
    // The default is turned into 1 or 0 first, so a missing key gives back exactly the default
    // passed in.
    return GetInt(key, defaultValue ? 1 : 0) != 0;
}

// The store logs its own failures (a read-only or failed store refuses writes with an error line).
bool PlayerPrefsService::SetFloat(std::string_view key, float value) {
    return PlayerStore::Get().SetFloat(key, value);
}

bool PlayerPrefsService::SetInt(std::string_view key, std::int32_t value) {
    return PlayerStore::Get().SetInt(key, value);
}

bool PlayerPrefsService::SetString(std::string_view key, std::string_view value) {
    return PlayerStore::Get().SetString(key, value);
}

bool PlayerPrefsService::SetBool(std::string_view key, bool value) {
    return SetInt(key, value ? 1 : 0);
}

bool PlayerPrefsService::BeginBatch() {
    // This class holds no batch state: nesting and the refusal of later writes are left to the
    // store, so the result must reach the caller unchanged.
    return PlayerStore::Get().BeginBatch();
}

bool PlayerPrefsService::EndBatch() {
    return PlayerStore::Get().EndBatch();
}

}  // namespace Vant::Games::Core::Services
