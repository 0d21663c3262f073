#pragma once
// What the connectivity check asks of the network: start a probe to an address, then look once per frame
// whether the host has answered. The engine's ping is the probe of the game; tests put in their own.

#include <functional>
#include <memory>
#include <string>

namespace Vant::Games::Core::Services {

class IConnectionProbe {
  public:
    virtual ~IConnectionProbe() = default;
    // True once the host has answered; a probe that failed or still waits says false.
    virtual bool HasAnswered() = 0;
};

// Starts a probe at once. `timeLimit` is in seconds; the check gives up after it on its own clock.
using ConnectionProbeFactory =
    std::function<std::unique_ptr<IConnectionProbe>(const std::string& address, float timeLimit)>;

// The engine's non-blocking ping.
std::unique_ptr<IConnectionProbe> StartEnginePing(const std::string& address, float timeLimit);

}  // namespace Vant::Games::Core::Services
