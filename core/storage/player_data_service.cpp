/*
 * Maps each counter and flag to one key of the preferences service. Getters supply the value for a
 * missing entry (0, or false before any inversion), and setters write at once without calling
 * Save(). Every read and write goes through Prefs(), so injection has to come first.
 */
#include "core/storage/player_data_service.h"

#include <stdexcept>

#include "core/storage/player_prefs_keys.h"

namespace Vant::Games::Core::Services {

// Turns a missing injection into a logic_error that names the cause, where dereferencing null
// would be undefined behaviour.
IPlayerPrefsService& PlayerDataService::Prefs() const {
    if (_playerPrefsService == nullptr) {
        throw std::logic_error("PlayerDataService is used before its IPlayerPrefsService was injected");
    }
    return *_playerPrefsService;
}

bool PlayerDataService::IsFirstLaunch() {
    // A missing entry reads false and is negated to true; after SetIsFirstLaunch(false) the entry
    // is 1 and this gives false.
    return !Prefs().GetBool(PlayerPrefsKeys::IS_FIRST_LAUNCH, false);
}

void PlayerDataService::SetIsFirstLaunch(bool value) {
    Prefs().SetBool(PlayerPrefsKeys::IS_FIRST_LAUNCH, !value);
}

std::int32_t PlayerDataService::FirstLaunchTimeStamp() {
    return Prefs().GetInt(PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP, 0);
}

void PlayerDataService::SetFirstLaunchTimeStamp(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP, value);
}

std::int32_t PlayerDataService::SessionsCount() {
    return Prefs().GetInt(PlayerPrefsKeys::SESSIONS_COUNT, 0);
}

void PlayerDataService::SetSessionsCount(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::SESSIONS_COUNT, value);
}

bool PlayerDataService::IsTutorialComplete() {
    return Prefs().GetBool(PlayerPrefsKeys::IS_TUTORIAL_COMPLETED, false);
}

void PlayerDataService::SetIsTutorialComplete(bool value) {
    Prefs().SetBool(PlayerPrefsKeys::IS_TUTORIAL_COMPLETED, value);
}

std::int32_t PlayerDataService::LevelStartedCount() {
    // The started count lives under LEVEL_COUNT, apart from LEVEL_COMPLETED_COUNT.
    return Prefs().GetInt(PlayerPrefsKeys::LEVEL_COUNT, 0);
}

void PlayerDataService::SetLevelStartedCount(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::LEVEL_COUNT, value);
}

std::int32_t PlayerDataService::LevelCompletedCount() {
    return Prefs().GetInt(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, 0);
}

void PlayerDataService::SetLevelCompletedCount(std::int32_t value) {
    // Subscribers hear the new count before it is stored; one that fails must not cost the player it.
    try {
        _onLevelCompletedCountChanged.Raise(value);
    } catch (...) {
        // The count is stored on the failure path too, then the subscriber's exception goes on to
        // the caller.
        Prefs().SetInt(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, value);
        throw;
    }
    Prefs().SetInt(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, value);
}

bool PlayerDataService::IsGdprApplied() {
    return Prefs().GetBool(PlayerPrefsKeys::IS_GDPR_APPLIED, false);
}

void PlayerDataService::SetIsGdprApplied(bool value) {
    Prefs().SetBool(PlayerPrefsKeys::IS_GDPR_APPLIED, value);
}

}  // namespace Vant::Games::Core::Services
