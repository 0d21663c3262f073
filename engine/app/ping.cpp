/*
 * Times how long a numeric address takes to answer a TCP connect, without holding up the caller.
 * Starting a probe stamps the time and, unless a responder is installed, Begin opens one
 * non-blocking socket per port; each IsDone call then checks them through Poll until Finish closes
 * them and records the result. A responder is shared by the process, but a probe copies it when it
 * starts, so replacing it affects later starts and not a probe in flight.
 */
#include "engine/app/ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#ifndef __EMSCRIPTEN__
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {
namespace {

Ping::Responder& CurrentResponder() {
    static Ping::Responder responder;
    return responder;
}

// Fills a socket address for a numeric IPv4 or IPv6 text ("[::1]" accepted too).
bool ParseAddress(const std::string& text, sockaddr_storage& address, socklen_t& length) {
    std::string host = text;
    // "[]" is too short to be stripped and then fails both parses.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::memset(&address, 0, sizeof address);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

#ifndef __EMSCRIPTEN__
void SetPort(sockaddr_storage& address, std::uint16_t port) {
    if (address.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
    }
}

#endif

}  // namespace

void Ping::SetResponder(Responder responder) {
    CurrentResponder() = std::move(responder);
}

Ping::Responder Ping::InstalledResponder() {
    return CurrentResponder();
}

std::string Ping::ProbeUrl(const std::string& address) {
    sockaddr_storage numeric{};
    socklen_t length = 0;
    if (!ParseAddress(address, numeric, length)) {
        return address;
    }
    bool bracketed = address.size() > 2 && address.front() == '[';
    if (numeric.ss_family == AF_INET6 && !bracketed) {
        return "http://[" + address + "]/";
    }
    return "http://" + address + "/";
}

std::chrono::steady_clock::time_point Ping::Now() const {
    return _options.clock ? _options.clock() : std::chrono::steady_clock::now();
}

void Ping::Finish(int time) {
    Release();
    _done = true;
    // Every negative time becomes -1, the one failure value.
    _time = time < 0 ? -1 : time;
}

void Ping::Restart() {
    Release();
    // The old result is cleared before Begin, which may finish the probe at once; clearing
    // afterwards would wipe that answer.
    _done = false;
    _time = -1;
    _responder = InstalledResponder();
    _start = Now();
    if (!_responder) {
        Begin();
    }
}

void Ping::Cancel() {
    // A probe that has already ended keeps its result.
    if (!_done) {
        Finish(-1);
    }
}

bool Ping::IsDone() {
    if (_done) {
        return true;
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - _start).count();
    if (_responder) {
        // The timeout is not consulted here: the probe waits for as long as the responder gives no
        // value.
        if (auto answer = _responder(_address)) {
            Finish(*answer);
        }
        return _done;
    }
    Poll(elapsed);
    return _done;
}

#ifndef __EMSCRIPTEN__

Ping::Ping(std::string address, PingOptions options)
    : _address(std::move(address)), _options(std::move(options)), _responder(InstalledResponder()) {
    _start = Now();
    _sockets.reserve(_options.ports.size());
    _polls.reserve(_options.ports.size());
    if (!_responder) {
        Begin();
    }
}

void Ping::Begin() {
    sockaddr_storage target{};
    socklen_t length = 0;
    if (!ParseAddress(_address, target, length)) {
        Log::Warning(Format("Ping: '{0}' is not a numeric IP address", _address));
        Finish(-1);
        return;
    }
    for (std::uint16_t port : _options.ports) {
        SetPort(target, port);
        int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        // A connect can settle immediately, as it often does on loopback. This socket is not in
        // the list yet, so it is closed here, and Finish closes those of the earlier ports.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), length) == 0 || errno == ECONNREFUSED) {
            ::close(fd);
            Finish(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Now() - _start).count()));
            return;
        }
        if (errno == EINPROGRESS) {
            _sockets.push_back(fd);
        } else {
            ::close(fd);  // unreachable network and the like: this port has failed already
        }
    }
    // Every port failed outright, or none was given.
    if (_sockets.empty()) {
        Finish(-1);
    }
}

Ping::~Ping() {
    Release();
}

void Ping::Release() {
    for (int fd : _sockets) {
        ::close(fd);
    }
    _sockets.clear();
}

void Ping::Poll(long long elapsed) {
    // Both lists keep their room: a probe polled every frame allocates nothing.
    _polls.clear();
    // A connecting socket turns writable once the attempt is settled, whether it worked or not.
    for (int fd : _sockets) {
        _polls.push_back({fd, POLLOUT, 0});
    }
    if (::poll(_polls.data(), _polls.size(), 0) > 0) {
        _sockets.clear();  // the ones still waiting, and the answered ones (closed with the rest below)
        bool answered = false;
        for (const auto& p : _polls) {
            if (p.revents == 0) {
                _sockets.push_back(p.fd);
                continue;
            }
            int error = 0;
            // SO_ERROR holds the outcome of the connect. If port 53 reports no route and 443 a
            // refusal, 53 is dropped and 443 answers for the host.
            socklen_t size = sizeof error;
            ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0 || error == ECONNREFUSED) {
                answered = true;
                _sockets.push_back(p.fd);
            } else {
                ::close(p.fd);
            }
        }
        if (answered) {
            Finish(static_cast<int>(elapsed));
            return;
        }
    }
    // Checked after the answers, so with a 4000 ms timeout an answer first seen at 4010 still
    // succeeds, with a time of 4010.
    if (_sockets.empty() || elapsed >= _options.timeoutMs) {
        Finish(-1);
    }
}

#endif  // !__EMSCRIPTEN__

}  // namespace engine
