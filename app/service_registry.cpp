#include "app/service_registry.h"

using Vant::Games::Core::ServiceRegistration;

std::vector<ServiceRegistration> GameServiceRegistry() {
    // Order: GamePlayDataService, UIService, AdsService, AnalyticService, AudioService,
    // GameOptionsDataService, LocaleService, SceneLoaderService, InternetStatusService, PlayerDataService,
    // PlayerPrefsService, RateUsService, DelayedCallService, VibrationService.
    return {};
}
