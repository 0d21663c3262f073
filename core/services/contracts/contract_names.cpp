// Dotted names of the service contracts, as injection errors and logs print them.
#include "core/service.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/i_delayed_call_service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/services/contracts/i_internet_status_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/services/contracts/i_scene_loader_service.h"
#include "core/services/contracts/i_vibration_service.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core::Services {

// The names are plain literals, not derived from the types: renaming a class or moving it to
// another namespace leaves the old text in errors and logs until the string here is changed too.
// Dots stand where C++ writes "::".
ENGINE_TYPE_NAME(IAdsService, "Vant.Games.Core.Services.IAdsService");
ENGINE_TYPE_NAME(IAnalyticService, "Vant.Games.Core.Services.IAnalyticService");
ENGINE_TYPE_NAME(IAudioService, "Vant.Games.Core.Services.IAudioService");
ENGINE_TYPE_NAME(IDelayedCallService, "Vant.Games.Core.Services.IDelayedCallService");
ENGINE_TYPE_NAME(IGameOptionsDataService, "Vant.Games.Core.Services.IGameOptionsDataService");
ENGINE_TYPE_NAME(IInternetStatusService, "Vant.Games.Core.Services.IInternetStatusService");
ENGINE_TYPE_NAME(ILocaleService, "Vant.Games.Core.Services.ILocaleService");
ENGINE_TYPE_NAME(IRateUsService, "Vant.Games.Core.Services.IRateUsService");
ENGINE_TYPE_NAME(ISceneLoaderService, "Vant.Games.Core.Services.ISceneLoaderService");
ENGINE_TYPE_NAME(IVibrationService, "Vant.Games.Core.Services.IVibrationService");
// These two are not services but types from shared_types.h, which arrives through several of the
// contract headers above.
ENGINE_TYPE_NAME(LocaleData, "Vant.Games.Core.Services.LocaleData");
ENGINE_TYPE_NAME(Sounds, "Vant.Games.Core.Services.Sounds");

}  // namespace Vant::Games::Core::Services

namespace Vant::Games::Core {
// This group sits in the outer namespace because its types are declared there, so their names
// carry no "Services" part. LanguageChanged comes from shared_types.h although it belongs to this
// namespace.
ENGINE_TYPE_NAME(LanguageChanged, "Vant.Games.Core.LanguageChanged");
ENGINE_TYPE_NAME(IService, "Vant.Games.Core.IService");
ENGINE_TYPE_NAME(Service, "Vant.Games.Core.Service");
}  // namespace Vant::Games::Core
