#pragma once
// Whether the device has a network, from its interfaces: an interface that is up and running with an
// address other than loopback or link-local counts. Mobile-data interfaces count as the carrier network.

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

const char* NetworkReachabilityName(NetworkReachability reachability);

struct NetworkInterface {
    std::string name;
    bool up = false;  // administratively up and with a link
    bool loopback = false;
    bool routableAddress = false;  // an address other than loopback or link-local
};

class NetworkInterfaces {
  public:
    // One entry per interface name, addresses merged.
    static std::vector<NetworkInterface> List();
    static NetworkReachability Classify(const std::vector<NetworkInterface>& interfaces);
    static bool IsCarrierName(const std::string& name);
};

// The reachability the game acts on: the interfaces' answer, unless a test or a setting forces one.
class Reachability {
  public:
    NetworkReachability Current() const {
        return _override ? *_override : NetworkInterfaces::Classify(NetworkInterfaces::List());
    }
    void SetOverride(std::optional<NetworkReachability> reachability) { _override = reachability; }

  private:
    std::optional<NetworkReachability> _override;
};

}  // namespace engine
