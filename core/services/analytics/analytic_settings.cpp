#include "core/services/analytics/analytic_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnalyticSettings, appMetricaEnabled, appMetricaApiKey,
                                                appMetricaSessionTimeoutSec, appsFlyerEnabled,
                                                appsFlyerDevKey, appsFlyerAppId, appsFlyerSessionTimeoutSec,
                                                googleDocId)

VANT_SETTINGS_RECORD(AnalyticSettings, "AnalyticSettings");

}  // namespace Vant::Games::Core::Settings
