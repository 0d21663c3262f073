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

PEEKABOO_TYPE_NAME(IAdsService, "Vant.Games.Core.Services.IAdsService");
PEEKABOO_TYPE_NAME(IAnalyticService, "Vant.Games.Core.Services.IAnalyticService");
PEEKABOO_TYPE_NAME(IAudioService, "Vant.Games.Core.Services.IAudioService");
PEEKABOO_TYPE_NAME(IDelayedCallService, "Vant.Games.Core.Services.IDelayedCallService");
PEEKABOO_TYPE_NAME(IGameOptionsDataService, "Vant.Games.Core.Services.IGameOptionsDataService");
PEEKABOO_TYPE_NAME(IInternetStatusService, "Vant.Games.Core.Services.IInternetStatusService");
PEEKABOO_TYPE_NAME(ILocaleService, "Vant.Games.Core.Services.ILocaleService");
PEEKABOO_TYPE_NAME(IRateUsService, "Vant.Games.Core.Services.IRateUsService");
PEEKABOO_TYPE_NAME(ISceneLoaderService, "Vant.Games.Core.Services.ISceneLoaderService");
PEEKABOO_TYPE_NAME(IVibrationService, "Vant.Games.Core.Services.IVibrationService");
PEEKABOO_TYPE_NAME(LocaleData, "Vant.Games.Core.Services.LocaleData");
PEEKABOO_TYPE_NAME(Sounds, "Vant.Games.Core.Services.Sounds");

}  // namespace Vant::Games::Core::Services

namespace Vant::Games::Core {
PEEKABOO_TYPE_NAME(LanguageChanged, "Vant.Games.Core.LanguageChanged");
PEEKABOO_TYPE_NAME(IService, "Vant.Games.Core.IService");
PEEKABOO_TYPE_NAME(Service, "Vant.Games.Core.Service");
}  // namespace Vant::Games::Core
