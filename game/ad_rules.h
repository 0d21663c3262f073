#pragma once
// The game's rules for adverts and the rate-us prompt. The rate-us and interstitial rules are installed
// into their services, which outlive the game scene, so they hold only services; the banner rule is asked
// by the game's timer.

#include <cstdint>

#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/storage/i_player_data_service.h"

struct AdRules {
    static constexpr std::int32_t BANNER_AFTER_FIRST_LAUNCH = 20;  // seconds (difference must exceed it)
    static constexpr double BANNER_AFTER_APP_START = 6.0;          // seconds
    static constexpr std::int32_t RATE_US_SPACING = 86400;         // seconds (difference must exceed it)
    static constexpr std::int32_t RATE_US_MAX_PROMPTS = 6;         // fewer than this shown so far
    static constexpr std::int32_t INTERSTITIAL_AFTER_LEVELS = 2;   // more than this completed

    // The rate-us prompt only after a completed level, never for a rated game, at most once a day and
    // RATE_US_MAX_PROMPTS times; interstitials only after INTERSTITIAL_AFTER_LEVELS completed levels.
    static void Install(Vant::Games::Core::Services::IRateUsService& rateUs,
                        Vant::Games::Core::Services::IAdsService& ads,
                        Vant::Games::Core::Services::IPlayerDataService& playerData);
    // The banner is due once the first launch is more than BANNER_AFTER_FIRST_LAUNCH seconds old and the
    // game has run more than BANNER_AFTER_APP_START seconds (`gameTime`).
    static bool BannerDue(Vant::Games::Core::Services::IPlayerDataService& playerData, double gameTime);
};
