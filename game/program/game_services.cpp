#include "game/program/game_services.h"

#include "core/app.h"
#include "core/services/ads/ads_service.h"
#include "core/services/analytics/analytic_service.h"
#include "core/services/audio/audio_service.h"
#include "core/services/delayed_calls/delayed_call_service.h"
#include "core/services/game_options/game_options_data_service.h"
#include "core/services/internet_status/internet_status_service.h"
#include "core/services/locale/locale_service.h"
#include "core/services/rate_us/rate_us_service.h"
#include "core/services/scene_loader/scene_loader_service.h"
#include "core/services/vibration/vibration_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "core/ui/ui_service.h"
#include "game/game_play_data_service.h"
#include "game/load_error_view.h"

using Vant::Games::Core::ServiceRegistration;

Vant::Games::Core::ProgramInfo GameProgramInfo() {
    // The player's store lives in $XDG_DATA_HOME/peekaboo (or ~/.local/share/peekaboo); the salt is mixed
    // into the machine id before hashing it into the device id.
    return {"peekaboo", "Peekaboo Cats", "peekaboo", "peekaboo-device:", {}};
}

std::vector<ServiceRegistration> GameServiceRegistry() {
    // Settings the host cannot read leave no game to show: the player is told instead of seeing a blank
    // screen.
    Vant::Games::Core::App::SetStartFailedHandler(
        [] { static_cast<void>(LoadErrorView::Show(LoadErrorView::Kind::Settings)); });
    // Order: GamePlayDataService, UIService, AdsService, AnalyticService, AudioService,
    // GameOptionsDataService, LocaleService, SceneLoaderService, InternetStatusService, PlayerDataService,
    // PlayerPrefsService, RateUsService, DelayedCallService, VibrationService.
    using namespace Vant::Games::Core::Services;
    return {
        ServiceRegistration::Of<GamePlayDataService>("GamePlayDataService"),
        ServiceRegistration::Of<UIService>("UIService"),
        ServiceRegistration::Of<AdsService>("AdsService"),
        ServiceRegistration::Of<AnalyticService>("AnalyticService"),
        ServiceRegistration::Of<AudioService>("AudioService"),
        ServiceRegistration::Of<GameOptionsDataService>("GameOptionsDataService"),
        ServiceRegistration::Of<LocaleService>("LocaleService"),
        ServiceRegistration::Of<SceneLoaderService>("SceneLoaderService"),
        ServiceRegistration::Of<InternetStatusService>("InternetStatusService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
        ServiceRegistration::Of<RateUsService>("RateUsService"),
        ServiceRegistration::Of<DelayedCallService>("DelayedCallService"),
        ServiceRegistration::Of<VibrationService>("VibrationService"),
    };
}
