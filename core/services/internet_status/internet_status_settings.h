#pragma once
// Settings of the connectivity check ("class": "InternetStatusSettings"). `PoolingRate` is both the pause
// between checks and the time a probe may take before it counts as no connection. A page in a browser
// cannot ping: it asks `WebPingAddress` over HTTP instead (a URL, or a path resolved against the page; by
// default a small file shipped with the site, so the page's own origin answers). Another origin must allow
// the page's request (CORS), or it never counts as an answer.

#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class InternetStatusSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/InternetStatusSettings";
    static constexpr const char* DEFAULT_PING_ADDRESS = "8.8.8.8";  // a public DNS resolver
    static constexpr float DEFAULT_POOLING_RATE = 3;                // seconds
    static constexpr const char* DEFAULT_WEB_PING_ADDRESS = "connectivity.txt";

    std::string PingAddress = DEFAULT_PING_ADDRESS;
    float PoolingRate = DEFAULT_POOLING_RATE;
    std::string WebPingAddress = DEFAULT_WEB_PING_ADDRESS;
};

}  // namespace Vant::Games::Core::Settings
