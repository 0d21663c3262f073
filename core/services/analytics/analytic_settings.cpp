/*
 * Reads the analytics settings record from a JSON object, one key per field under the field's own
 * name, and names the record type for the settings registry.
 */
#include "core/services/analytics/analytic_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

void from_json(const nlohmann::json& j, AnalyticSettings& s) {
    // The field's present value is the fallback, so a missing key changes nothing: without
    // "appMetricaSessionTimeoutSec" a fresh record keeps 300. A key with a value of the wrong type
    // makes value() throw.
    s.appMetricaEnabled = j.value("appMetricaEnabled", s.appMetricaEnabled);
    s.appMetricaApiKey = j.value("appMetricaApiKey", s.appMetricaApiKey);
    s.appMetricaSessionTimeoutSec = j.value("appMetricaSessionTimeoutSec", s.appMetricaSessionTimeoutSec);
    s.appsFlyerEnabled = j.value("appsFlyerEnabled", s.appsFlyerEnabled);
    s.appsFlyerDevKey = j.value("appsFlyerDevKey", s.appsFlyerDevKey);
    s.appsFlyerAppId = j.value("appsFlyerAppId", s.appsFlyerAppId);
    s.appsFlyerSessionTimeoutSec = j.value("appsFlyerSessionTimeoutSec", s.appsFlyerSessionTimeoutSec);
    s.googleDocId = j.value("googleDocId", s.googleDocId);
}

VANT_SETTINGS_RECORD(AnalyticSettings, "AnalyticSettings");

}  // namespace Vant::Games::Core::Settings
