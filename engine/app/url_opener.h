#pragma once
// Opens http, https and mailto links in the system's handler, started directly (no shell) with the link as
// its one argument. Anything else is logged and refused. Keeps the started openers so they can be reaped.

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

  private:
    void Reap(bool wait);

    std::string _lastOpened;
    bool _launchEnabled = true;
    std::string _program = DEFAULT_PROGRAM;
    std::vector<pid_t> _running;
};

}  // namespace engine
