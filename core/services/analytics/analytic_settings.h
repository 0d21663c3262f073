/*
 * Plain data that starts with both SDK flags off, empty keys and ids, and 300-second timeouts, so
 * a record read from partial JSON still has a defined value in each field.
 */
#pragma once
// The analytics service's settings record ("Settings/AnalyticSettings").

#include <cstdint>
#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class AnalyticSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/AnalyticSettings";

    bool appMetricaEnabled = false;
    std::string appMetricaApiKey;
    std::uint32_t appMetricaSessionTimeoutSec = 300;  // seconds
    bool appsFlyerEnabled = false;
    std::string appsFlyerDevKey;
    std::string appsFlyerAppId;
    std::int32_t appsFlyerSessionTimeoutSec = 300;  // seconds
    std::string googleDocId;                        // authoring only
};

}  // namespace Vant::Games::Core::Settings
