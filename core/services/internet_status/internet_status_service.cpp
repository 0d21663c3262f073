#include "core/services/internet_status/internet_status_service.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"
#include "engine/app/application.h"
#include "engine/app/ping.h"
#include "engine/scene/runtime.h"

namespace Vant::Games::Core::Settings {
// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(InternetStatusSettings, PingAddress, PoolingRate,
                                                WebPingAddress)
VANT_SETTINGS_RECORD(InternetStatusSettings, "InternetStatusSettings");
}  // namespace Vant::Games::Core::Settings

namespace Vant::Games::Core::Services {
namespace {

class EnginePingProbe final : public IConnectionProbe {
  public:
    EnginePingProbe(const std::string& address, float timeLimit) : _ping(address, Options(timeLimit)) {}
    // A refused or failed probe is no answer: the check then waits out its time limit, as for silence.
    bool HasAnswered() override { return _ping.IsDone() && _ping.Succeeded(); }
    void Restart() { _ping.Restart(); }
    void Cancel() { _ping.Cancel(); }

  private:
    static engine::PingOptions Options(float timeLimit) {
        engine::PingOptions o;
        // The check gives up on its own clock; the ping only has to outlast it.
        o.timeoutMs = static_cast<int>(std::ceil(timeLimit * 1000)) + 1000;
        return o;
    }
    engine::Ping _ping;
};

ConnectionProbeFactory& Factory() {
    static ConnectionProbeFactory factory;
    return factory;
}

// A pause of zero or less (or not a number) would check every frame and never wait.
constexpr float MIN_POOLING_RATE = 0.1f;  // seconds

}  // namespace

struct InternetStatusService::Check {
    std::unique_ptr<IConnectionProbe> probe;
    EnginePingProbe* enginePing = nullptr;  // `probe`, when it is the engine's own
    double startTime = 0;                   // game clock, seconds
};

std::unique_ptr<IConnectionProbe> StartEnginePing(const std::string& address, float timeLimit) {
    return std::make_unique<EnginePingProbe>(address, timeLimit);
}

void InternetStatusService::SetProbeFactory(ConnectionProbeFactory factory) {
    Factory() = std::move(factory);
}

void InternetStatusService::Run() {
    if (_settings) {
        _pingAddress = engine::Application::Platform() == engine::PlatformKind::Web
                           ? _settings->WebPingAddress
                           : _settings->PingAddress;
        _poolingRate = _settings->PoolingRate;
    }
    if (!(_poolingRate >= MIN_POOLING_RATE)) {
        LogWarning("PoolingRate {0} is too small; {1} s is used", _poolingRate, MIN_POOLING_RATE);
        _poolingRate = MIN_POOLING_RATE;
    }
    StartRoutine(Monitor());
    Service::Run();
}

void InternetStatusService::ForceCheckInternetConnection() {
    StartRoutine(CheckInternetConnection());
}

engine::Routine InternetStatusService::Monitor() {
    // The checks run in this routine itself, not in a routine of their own each: a check every few
    // seconds then allocates nothing (no routine frame, no new probe).
    Check check;
    for (;;) {
        co_await engine::EndOfFrame();
        if (!BeginCheck(check)) {
            // A probe answers on a later frame at the earliest, as a network reply would.
            do {
                co_await engine::NextFrame();
            } while (!PollCheck(check));
        }
        EndCheck(check);
        co_await engine::Seconds(_poolingRate);
    }
}

engine::Routine InternetStatusService::CheckInternetConnection() {
    Check check;
    co_await engine::EndOfFrame();
    if (!BeginCheck(check)) {
        do {
            co_await engine::NextFrame();
        } while (!PollCheck(check));
    }
    EndCheck(check);
}

bool InternetStatusService::BeginCheck(Check& check) {
    const ConnectionProbeFactory& factory = Factory();
    if (!factory && check.enginePing != nullptr) {
        check.enginePing->Restart();
    } else if (factory) {
        check.probe = factory(_pingAddress, _poolingRate);
        check.enginePing = nullptr;
    } else {
        auto ping = std::make_unique<EnginePingProbe>(_pingAddress, _poolingRate);
        check.enginePing = ping.get();
        check.probe = std::move(ping);
    }
    // Each check keeps its own deadline: a forced check must not stretch the monitor's.
    check.startTime = _pingStartTime = engine::Runtime::Current().GetClock().GameTime();
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable) {
        SetConnected(false);
        return true;
    }
    return false;
}

bool InternetStatusService::PollCheck(Check& check) {
    if (check.probe && check.probe->HasAnswered()) {
        SetConnected(true);
        return true;
    }
    if (engine::Runtime::Current().GetClock().GameTime() - check.startTime >= _poolingRate) {
        SetConnected(false);
        return true;
    }
    return false;
}

void InternetStatusService::EndCheck(Check& check) {
    if (check.enginePing != nullptr) {
        check.enginePing->Cancel();  // its sockets closed, as when a check's probe was destroyed
    } else {
        check.probe.reset();
    }
}

void InternetStatusService::SetConnected(bool connected) {
    if (connected == _isConnected) {
        return;
    }
    _isConnected = connected;
    Log("Connection Status Changed: {0}", connected ? "True" : "False");
    _onConnectionStatusChange.Raise(connected);
}

}  // namespace Vant::Games::Core::Services
