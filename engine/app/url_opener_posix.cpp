// Links on a desktop: the system's opener, started directly (no shell) and reaped later.
#ifndef __EMSCRIPTEN__

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/app/url_opener.h"
#include "engine/base/format.h"
#include "engine/base/log.h"

extern char** environ;

namespace engine {

bool UrlOpener::Launch(const std::string& url) {
    // Collects openers that have ended by now, so they do not pile up as zombies.
    Reap(false);
    // argv takes writable char pointers, so both strings are copied first.
    std::string program = _program;
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns its error number, so the message is made from rc, not errno.
        Log::Error(Format("Application: cannot open '{0}': starting '{1}' failed: {2}", Printable(url),
                          program, std::strerror(rc)));
        return false;
    }
    _running.push_back(pid);
    return true;
}

void UrlOpener::Reset() {
    Reap(false);
    // The pids are taken out first: assigning a fresh opener would drop them, and nothing would
    // wait for those children.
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
        // Zero comes only with WNOHANG, for a child still running, so its pid is kept; an ended
        // child or a failed wait drops it.
        if (result == 0) {
            running.push_back(pid);
        }
    }
    _running = std::move(running);
}

}  // namespace engine

#endif  // !__EMSCRIPTEN__
