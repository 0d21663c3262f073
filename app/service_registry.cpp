#include "app/service_registry.h"

#include "core/services/analytics/analytic_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "core/ui/ui_service.h"
#include "game/game_play_data_service.h"

// The ads service is injected the internet status; until that service is part of the build, the ads
// service stays out of the list (the host would refuse to start with a member it cannot fill).
#if __has_include("core/services/internet_status/internet_status_service.h")
#include "core/services/ads/ads_service.h"
#define PEEKABOO_HAS_ADS_SERVICE 1
#endif

using Vant::Games::Core::ServiceRegistration;

std::vector<ServiceRegistration> GameServiceRegistry() {
    // Order: GamePlayDataService, UIService, AdsService, AnalyticService, AudioService,
    // GameOptionsDataService, LocaleService, SceneLoaderService, InternetStatusService, PlayerDataService,
    // PlayerPrefsService, RateUsService, DelayedCallService, VibrationService.
    using namespace Vant::Games::Core::Services;
    return {
        ServiceRegistration::Of<GamePlayDataService>("GamePlayDataService"),
        ServiceRegistration::Of<UIService>("UIService"),
#ifdef PEEKABOO_HAS_ADS_SERVICE
        ServiceRegistration::Of<AdsService>("AdsService"),
#endif
        ServiceRegistration::Of<AnalyticService>("AnalyticService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
    };
}
