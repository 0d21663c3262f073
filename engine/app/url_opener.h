#pragma once
// Opens http, https and mailto links. On a desktop in the system's handler, started directly (no shell)
// with the link as its one argument; the started openers are kept so they can be reaped. In a browser in a
// new tab of its own, with no access to the game's page (url_opener_web.cpp). Anything else is logged and
// refused.

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
  public:
    static constexpr const char* DEFAULT_PROGRAM = "xdg-open";

    static bool IsAllowed(std::string_view url);

    // Returns whether the link was handed on (or only recorded, with launching off).
    bool Open(std::string_view url);
    // The last link Open accepted, whether or not launching is enabled.
    const std::string& LastOpened() const { return _lastOpened; }
    void SetLaunchEnabled(bool enabled) { _launchEnabled = enabled; }
    void SetProgram(std::string program) { _program = std::move(program); }
    // Waits for every started opener to end.
    void WaitForAll() { Reap(true); }
    // Settings and the last link back to their start values; started openers are still reaped later.
    void Reset();

    // A link as it may appear in a log line: control characters replaced, cut after 512 bytes.
    static std::string Printable(std::string_view text);

  private:
    // Hands an allowed link to the platform; false (with an error line) when that failed.
    bool Launch(const std::string& url);
    void Reap(bool wait);

    std::string _lastOpened;
    bool _launchEnabled = true;
    std::string _program = DEFAULT_PROGRAM;  // not used in a browser
#ifndef __EMSCRIPTEN__
    std::vector<pid_t> _running;
#endif
};

}  // namespace engine
