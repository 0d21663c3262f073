// Reachability in a browser: the page cannot see interfaces, only whether the browser thinks it is online.
// The state is kept by the browser's online and offline events (listened to from the first query on), and
// a Network Information API that names a cellular link makes it the carrier network.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include "engine/app/network_interfaces.h"

// clang-format off
// 0: offline, 1: online over a cellular link, 2: online otherwise. Main thread (the page's window).
EM_JS(int, engine_network_state, (), {
    var net = Module["engineNetwork"];
    if (!net) {
        net = Module["engineNetwork"] = {online: navigator.onLine !== false, changes: 0};
        var update = function(online) {
            if (net.online !== online) {
                net.online = online;
                net.changes++;
            }
        };
        addEventListener("online", function() { update(true); });
        addEventListener("offline", function() { update(false); });
    }
    if (!net.online) {
        return 0;
    }
    var link = navigator.connection;
    return link && link.type === "cellular" ? 1 : 2;
});
// clang-format on

namespace engine {

std::vector<NetworkInterface> NetworkInterfaces::List() {
    return {};
}

NetworkReachability Reachability::Platform() {
    switch (engine_network_state()) {
        case 0:
            return NetworkReachability::NotReachable;
        case 1:
            return NetworkReachability::ReachableViaCarrierDataNetwork;
        default:
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
