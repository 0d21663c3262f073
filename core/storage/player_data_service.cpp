/*
 * Keeps the player's counters and flags as single entries reached through Prefs(). Flags go
 * through GetBool and SetBool, while numbers are read through ReadInRange, which may write a
 * repaired value back and log, so even a getter can change the store. Setters pass the number on
 * as given; its range is applied at the next read.
 */
#include "core/storage/player_data_service.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/storage/player_prefs_keys.h"

namespace Vant::Games::Core::Services {

IPlayerPrefsService& PlayerDataService::Prefs() const {
    // Each getter and setter passes through here, so a call before injection ends in this
    // exception instead of a null dereference.
    if (_playerPrefsService == nullptr) {
        throw std::logic_error("PlayerDataService is used before its IPlayerPrefsService was injected");
    }
    return *_playerPrefsService;
}

std::int32_t PlayerDataService::ReadInRange(const char* key, std::int32_t lowest, std::int32_t highest) {
    std::string warning;
    // The fallback 0 lies inside the callers' ranges, so a missing entry reads as 0 without a
    // repair. A stored sessions count of -5 comes back as 0, and 200,000,000 as 100,000,000.
    const std::int32_t value = _ranged.Read(Prefs(), key, 0, lowest, highest, warning);
    if (!warning.empty()) {
        LogWarning("{0}", warning);
    }
    return value;
}

bool PlayerDataService::IsFirstLaunch() {
    return !Prefs().GetBool(PlayerPrefsKeys::IS_FIRST_LAUNCH, false);
}

bool PlayerDataService::SetIsFirstLaunch(bool value) {
    return Prefs().SetBool(PlayerPrefsKeys::IS_FIRST_LAUNCH, !value);
}

std::int32_t PlayerDataService::FirstLaunchTimeStamp() {
    // Present-day timestamps are already far above MOST_COUNT, so the upper bound is the type's
    // own limit and only negative values are repaired.
    return ReadInRange(PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP, 0, std::numeric_limits<std::int32_t>::max());
}

bool PlayerDataService::SetFirstLaunchTimeStamp(std::int32_t value) {
    return Prefs().SetInt(PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP, value);
}

std::int32_t PlayerDataService::SessionsCount() {
    return ReadInRange(PlayerPrefsKeys::SESSIONS_COUNT, 0, MOST_COUNT);
}

bool PlayerDataService::SetSessionsCount(std::int32_t value) {
    return Prefs().SetInt(PlayerPrefsKeys::SESSIONS_COUNT, value);
}

bool PlayerDataService::IsTutorialComplete() {
    return Prefs().GetBool(PlayerPrefsKeys::IS_TUTORIAL_COMPLETED, false);
}

bool PlayerDataService::SetIsTutorialComplete(bool value) {
    return Prefs().SetBool(PlayerPrefsKeys::IS_TUTORIAL_COMPLETED, value);
}

std::int32_t PlayerDataService::LevelStartedCount() {
    return ReadInRange(PlayerPrefsKeys::LEVEL_COUNT, 0, MOST_COUNT);
}

bool PlayerDataService::SetLevelStartedCount(std::int32_t value) {
    return Prefs().SetInt(PlayerPrefsKeys::LEVEL_COUNT, value);
}

std::int32_t PlayerDataService::LevelCompletedCount() {
    return ReadInRange(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, 0, MOST_COUNT);
}

bool PlayerDataService::SetLevelCompletedCount(std::int32_t value) {
    // Subscribers hear the new count before it is stored; one that fails must not cost the player it.
    try {
        _onLevelCompletedCountChanged.Raise(value);
    } catch (...) {
        static_cast<void>(
            Prefs().SetInt(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, value));  // logged if refused
        // Rethrows the subscriber's own exception, so the caller gets that and not the result of
        // the write.
        throw;
    }
    // Runs after the callbacks: if one of them sets the count itself, this outer value is written
    // last and stays.
    return Prefs().SetInt(PlayerPrefsKeys::LEVEL_COMPLETED_COUNT, value);
}

bool PlayerDataService::IsGdprApplied() {
    return Prefs().GetBool(PlayerPrefsKeys::IS_GDPR_APPLIED, false);
}

bool PlayerDataService::SetIsGdprApplied(bool value) {
    return Prefs().SetBool(PlayerPrefsKeys::IS_GDPR_APPLIED, value);
}

}  // namespace Vant::Games::Core::Services
