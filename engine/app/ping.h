#pragma once
// A ping-like probe that never blocks, looked at again on every IsDone() call. Time() is the milliseconds
// until the answer was seen (so it includes up to one polling interval), or -1 while waiting and after a
// failure or timeout.
//
// On a desktop: non-blocking TCP connects to a numeric address on a few ports; an accepted connection or a
// refusal both mean the host answered. In a browser (ping_web.cpp), where a page has no sockets: an HTTP
// HEAD request to the address (a URL, or a path resolved against the page; a bare numeric address becomes
// "http://ADDRESS/"), bypassing every cache; only an HTTP response, whatever its status, is an answer. A
// network error, a refusal, a blocked request and the timeout are not.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <poll.h>
#endif

namespace engine {

struct PingOptions {
    std::vector<std::uint16_t> ports{53, 443, 80};
    int timeoutMs = 4000;
    // Empty means the steady clock; tests pass their own to reach the timeout without waiting.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

class Ping {
  public:
    // Polled on every IsDone() of every new probe while set: no value yet means still waiting, a value is
    // the answer time in milliseconds (negative for a failure). Lets tests stand in for the network.
    using Responder = std::function<std::optional<int>(const std::string& address)>;
    static void SetResponder(Responder responder);

    // Starts at once. On a desktop host names are not resolved (that would block): a non-numeric address
    // fails.
    explicit Ping(std::string address, PingOptions options = {});
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& Address() const { return _address; }
    // Begins again at the same address with the same options, as a new probe would, reusing this one's
    // buffers (a probe checked every few seconds allocates nothing after its first).
    void Restart();
    // Gives up the probe in flight (its sockets are closed): it is done and has failed.
    void Cancel();
    bool IsDone();
    int Time() const { return _time; }
    bool Succeeded() const { return _done && _time >= 0; }

    // What a browser's probe asks for: the address itself, or "http://ADDRESS/" for a numeric one.
    static std::string ProbeUrl(const std::string& address);

  private:
    static Responder InstalledResponder();
    std::chrono::steady_clock::time_point Now() const;
    void Finish(int time);
    // The platform's start of the probe in flight (no responder).
    void Begin();
    // The platform's look at the probe in flight, `elapsed` ms after it began; Finish()es it when it is over.
    void Poll(long long elapsed);
    void Release();

    std::string _address;
    PingOptions _options;
    Responder _responder;
    std::chrono::steady_clock::time_point _start;
#ifdef __EMSCRIPTEN__
    int _request = 0;  // the page's fetch, 0 when none is in flight
#else
    std::vector<int> _sockets;
    std::vector<pollfd> _polls;  // Poll's, kept
#endif
    bool _done = false;
    int _time = -1;
};

}  // namespace engine
