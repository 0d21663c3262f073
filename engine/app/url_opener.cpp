#include "engine/app/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/log.h"

extern char** environ;

namespace engine {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;  // bytes

// Keeps a hostile link from forging extra log lines.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 512)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 512) {
        out += "...";
    }
    return out;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) {
        return false;
    }
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;  // spaces and control characters are never part of a well-formed link
        }
    }
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    }
    if (scheme == "mailto") {
        return !rest.empty();
    }
    return false;
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        Log::Error(Format("Application: refused to open '{0}': only http, https and mailto links are opened",
                          Printable(url)));
        return false;
    }
    _lastOpened = std::string(url);
    if (!_launchEnabled) {
        return true;
    }
    Reap(false);
    std::string program = _program;
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error(Format("Application: cannot open '{0}': starting '{1}' failed: {2}", Printable(url),
                          program, std::strerror(rc)));
        return false;
    }
    _running.push_back(pid);
    return true;
}

void UrlOpener::Reset() {
    Reap(false);
    std::vector<pid_t> running = std::move(_running);
    *this = UrlOpener{};
    _running = std::move(running);
}

void UrlOpener::Reap(bool wait) {
    std::vector<pid_t> running;
    for (pid_t pid : _running) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            running.push_back(pid);
        }
    }
    _running = std::move(running);
}

}  // namespace engine
