#pragma once
// Keeps "is the device online" up to date: a check every PoolingRate seconds of game clock, each a probe
// of PingAddress (WebPingAddress in a browser) that must answer within PoolingRate seconds. A change is
// logged
// ("Connection Status Changed: True") and raised with OnConnectionStatusChange; the flag is false until a
// check has succeeded.

#include <string>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_internet_status_service.h"
#include "core/services/internet_status/connection_probe.h"
#include "core/services/internet_status/internet_status_settings.h"
#include "engine/app/application.h"

namespace Vant::Games::Core::Services {

class InternetStatusService : public Service, public IInternetStatusService {
  public:
    VANT_INJECTION_ALIAS(IInternetStatusService);
    VANT_INJECT(InternetStatusService, Service, &InternetStatusService::_settings);

    // Process-wide: the probe every check starts. Empty returns to the engine's ping.
    static void SetProbeFactory(ConnectionProbeFactory factory);

    void Run() override;

    bool IsConnectedToInternet() const override { return _isConnected; }
    engine::Event<bool>& OnConnectionStatusChange() override { return _onConnectionStatusChange; }
    void ForceCheckInternetConnection() override;

  private:
    // One check in flight: its probe and when it began. The monitor keeps its own from check to check.
    struct Check;
    engine::Routine Monitor();
    engine::Routine CheckInternetConnection();
    // Starts a probe (the engine's is started again rather than made anew); true when the check is over
    // already (no network).
    bool BeginCheck(Check& check);
    // Looks at the probe once; true when the check is over (answered, or out of time).
    bool PollCheck(Check& check);
    // The probe in flight is given up; a probe of a factory is let go, as each check makes its own.
    static void EndCheck(Check& check);
    void SetConnected(bool connected);

    Settings::InternetStatusSettings* _settings = nullptr;
    std::string _pingAddress = engine::Application::Platform() == engine::PlatformKind::Web
                                   ? Settings::InternetStatusSettings::DEFAULT_WEB_PING_ADDRESS
                                   : Settings::InternetStatusSettings::DEFAULT_PING_ADDRESS;
    float _poolingRate = Settings::InternetStatusSettings::DEFAULT_POOLING_RATE;
    double _pingStartTime = 0;  // game clock, seconds
    bool _isConnected = false;
    engine::Event<bool> _onConnectionStatusChange;
};

}  // namespace Vant::Games::Core::Services
