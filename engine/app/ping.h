#pragma once
// A ping-like probe that never blocks: non-blocking TCP connects to a numeric address on a few ports,
// looked at again on every IsDone() call. An accepted connection or a refusal both mean the host answered.
// Time() is the milliseconds until the answer was seen (so it includes up to one polling interval), or -1
// while waiting and after a failure or timeout.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

    // Starts at once. Host names are not resolved (that would block): a non-numeric address fails.
    explicit Ping(std::string address, PingOptions options = {});
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& Address() const { return _address; }
    bool IsDone();
    int Time() const { return _time; }
    bool Succeeded() const { return _done && _time >= 0; }

  private:
    std::chrono::steady_clock::time_point Now() const;
    void Finish(int time);
    void CloseSockets();

    std::string _address;
    PingOptions _options;
    Responder _responder;
    std::chrono::steady_clock::time_point _start;
    std::vector<int> _sockets;
    bool _done = false;
    int _time = -1;
};

}  // namespace engine
