#pragma once
// Whether the device has a network. On a desktop, from its interfaces: an interface that is up and running
// with an address other than loopback or link-local counts, and mobile-data interfaces count as the carrier
// network. In a browser, from the page's online state, kept by the browser's online and offline events
// (network_interfaces_web.cpp); the page cannot see interfaces.

#include <optional>
#include <string>
#include <string_view>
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
    // One entry per interface name, addresses merged. Empty in a browser.
    static std::vector<NetworkInterface> List();
    static NetworkReachability Classify(const std::vector<NetworkInterface>& interfaces);
    static bool IsCarrierName(std::string_view name);
};

// The reachability the game acts on: the platform's answer, unless a test or a setting forces one.
class Reachability {
  public:
    NetworkReachability Current() const { return _override ? *_override : Platform(); }
    // The interfaces' answer on a desktop, the browser's online state in a page.
    static NetworkReachability Platform();
    void SetOverride(std::optional<NetworkReachability> reachability) { _override = reachability; }

  private:
    std::optional<NetworkReachability> _override;
};

}  // namespace engine
