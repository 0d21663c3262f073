// The probe in a browser: a page has no sockets (emscripten's would be WebSockets, where a refusal looks
// like an answer), so it asks the address over HTTP. The request is a HEAD that bypasses the HTTP cache
// and, by asking for no cache, the game's service worker, which never answers such a request; offline it
// fails as it should. Only a response with an HTTP status is an answer.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include "engine/app/ping.h"

// clang-format off
// Returns the request's id. The page's state: -2 waiting, -1 failed or timed out, 1 answered.
EM_JS(int, engine_probe_start, (const char* url, int timeoutMs), {
    var probes = Module["engineProbes"];
    if (!probes) {
        probes = Module["engineProbes"] = {next: 1, live: {}};
    }
    var id = probes.next++;
    var probe = {state: -2, timer: 0, controller: null};
    probes.live[id] = probe;
    var settle = function(state) {
        if (probe.state === -2) {
            probe.state = state;
        }
        clearTimeout(probe.timer);
    };
    var options = {method: "HEAD", cache: "no-store", credentials: "omit"};
    if (typeof AbortController !== "undefined") {
        probe.controller = new AbortController();
        options.signal = probe.controller.signal;
    }
    probe.timer = setTimeout(function() {
        settle(-1);
        if (probe.controller) {
            probe.controller.abort();
        }
    }, Math.max(0, timeoutMs));
    try {
        fetch(UTF8ToString(url), options).then(function(response) {
            // An opaque or error response carries no status: nothing says the server answered.
            settle(response.type !== "error" && response.type !== "opaque" && response.status > 0 ? 1 : -1);
            /* A HEAD has no body, but a response left unread is counted as an aborted request. */
            response.arrayBuffer().catch(function() {});
        }, function() { settle(-1); });
    } catch (e) {
        settle(-1);
    }
    return id;
});

EM_JS(int, engine_probe_state, (int id), {
    var probes = Module["engineProbes"];
    var probe = probes ? probes.live[id] : null;
    return probe ? probe.state : -1;
});

EM_JS(void, engine_probe_end, (int id), {
    var probes = Module["engineProbes"];
    var probe = probes ? probes.live[id] : null;
    if (!probe) {
        return;
    }
    clearTimeout(probe.timer);
    if (probe.state === -2 && probe.controller) {
        probe.controller.abort();
    }
    delete probes.live[id];
});
// clang-format on

namespace engine {

Ping::Ping(std::string address, PingOptions options)
    : _address(std::move(address)), _options(std::move(options)), _responder(InstalledResponder()) {
    _start = Now();
    if (!_responder) {
        Begin();
    }
}

void Ping::Begin() {
    _request = engine_probe_start(ProbeUrl(_address).c_str(), _options.timeoutMs);
}

Ping::~Ping() {
    Release();
}

void Ping::Release() {
    if (_request != 0) {
        engine_probe_end(_request);
        _request = 0;
    }
}

void Ping::Poll(long long elapsed) {
    int state = _request != 0 ? engine_probe_state(_request) : -1;
    if (state == 1) {
        Finish(static_cast<int>(elapsed));
    } else if (state == -1 || elapsed >= _options.timeoutMs) {
        Finish(-1);
    }
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
