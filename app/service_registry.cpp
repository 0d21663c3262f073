#include "app/service_registry.h"

#include "core/services/audio/audio_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "core/ui/ui_service.h"
#include "game/game_play_data_service.h"

using Vant::Games::Core::ServiceRegistration;

std::vector<ServiceRegistration> GameServiceRegistry() {
    // Order: GamePlayDataService, UIService, AdsService, AnalyticService, AudioService,
    // GameOptionsDataService, LocaleService, SceneLoaderService, InternetStatusService, PlayerDataService,
    // PlayerPrefsService, RateUsService, DelayedCallService, VibrationService.
    using namespace Vant::Games::Core::Services;
    return {
        ServiceRegistration::Of<GamePlayDataService>("GamePlayDataService"),
        ServiceRegistration::Of<UIService>("UIService"),
        ServiceRegistration::Of<AudioService>("AudioService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
    };
}
