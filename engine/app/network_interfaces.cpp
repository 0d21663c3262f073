/*
 * Asks the system for its network interfaces and reduces them to one answer: local network,
 * carrier network or none. List merges the raw entries into one record per interface for Classify
 * to judge, while Reachability::Platform applies the same rules straight to the raw entries, so a
 * rule changed in one has to change in the other. In both, a usable local interface outranks a
 * carrier one. A browser build compiles just the naming, IsCarrierName and Classify from here.
 */
#include "engine/app/network_interfaces.h"

#include "engine/base/enum_names.h"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <map>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__
namespace {

bool IsRoutable(const sockaddr* address) {
    // getifaddrs leaves the address null for an interface that has none.
    if (!address) {
        return false;
    }
    if (address->sa_family == AF_INET) {
        std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        bool loopback = (ip >> 24) == 127;
        bool linkLocal = (ip >> 16) == 0xa9fe;  // 169.254/16: no DHCP answer, no real network
        return ip != 0 && !loopback && !linkLocal;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_UNSPECIFIED(&ip);
    }
    return false;
}

}  // namespace
#endif

const char* NetworkReachabilityName(NetworkReachability reachability) {
    static constexpr EnumName<NetworkReachability> NAMES[] = {
        {NetworkReachability::NotReachable, "NotReachable"},
        {NetworkReachability::ReachableViaCarrierDataNetwork, "ReachableViaCarrierDataNetwork"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "ReachableViaLocalAreaNetwork"},
    };
    return NameOf(reachability, NAMES);
}

#ifndef __EMSCRIPTEN__
std::vector<NetworkInterface> NetworkInterfaces::List() {
    std::map<std::string, NetworkInterface> byName;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) {
            continue;
        }
        // The system lists an interface once per address; indexing by name makes the record at the
        // first entry and finds it again at the later ones.
        NetworkInterface& item = byName[entry->ifa_name];
        item.name = entry->ifa_name;
        item.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        item.loopback = entry->ifa_flags & IFF_LOOPBACK;
        item.routableAddress = item.routableAddress || IsRoutable(entry->ifa_addr);
    }
    freeifaddrs(list);
    std::vector<NetworkInterface> result;
    for (auto& [name, item] : byName) {
        result.push_back(std::move(item));
    }
    return result;
}

// Classify(List()) without building the list: the connectivity check asks every few seconds, and its
// frame allocates nothing. An interface's flags are the same on each of its entries, so an entry with a
// routable address speaks for its interface.
NetworkReachability Reachability::Platform() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool carrier = false, local = false;
    // A local network ends the walk because nothing outranks it; a carrier does not, since a local
    // one may follow.
    for (ifaddrs* entry = list; entry && !local; entry = entry->ifa_next) {
        if (!entry->ifa_name || !IsRoutable(entry->ifa_addr)) {
            continue;
        }
        const bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        if (!up || (entry->ifa_flags & IFF_LOOPBACK)) {
            continue;
        }
        if (NetworkInterfaces::IsCarrierName(entry->ifa_name)) {
            carrier = true;
        } else {
            local = true;
        }
    }
    freeifaddrs(list);
    return local ? NetworkReachability::ReachableViaLocalAreaNetwork
                 : (carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                            : NetworkReachability::NotReachable);
}
#endif

// Matches by prefix, so "rmnet_data0" is a carrier; a name matching none, such as "wlan0" or
// "tun0", counts as local.
bool NetworkInterfaces::IsCarrierName(std::string_view name) {
    for (std::string_view prefix : {"rmnet", "wwan", "ccmni", "pdp_ip"}) {
        if (name.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

NetworkReachability NetworkInterfaces::Classify(const std::vector<NetworkInterface>& interfaces) {
    bool carrier = false;
    for (const auto& item : interfaces) {
        if (!item.up || item.loopback || !item.routableAddress) {
            continue;
        }
        if (!IsCarrierName(item.name)) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
