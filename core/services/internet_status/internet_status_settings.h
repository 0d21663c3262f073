#pragma once
// Settings of the connectivity check ("class": "InternetStatusSettings"). `PoolingRate` is both the pause
// between checks and the time a probe may take before it counts as no connection.

#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class InternetStatusSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/InternetStatusSettings";
    static constexpr const char* DEFAULT_PING_ADDRESS = "8.8.8.8";  // a public DNS resolver
    static constexpr float DEFAULT_POOLING_RATE = 3;                // seconds

    std::string PingAddress = DEFAULT_PING_ADDRESS;
    float PoolingRate = DEFAULT_POOLING_RATE;
};

}  // namespace Vant::Games::Core::Settings
