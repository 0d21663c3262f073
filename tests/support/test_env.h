#pragma once
// The scratch a test needs from the machine, given back when the test ends: a private temporary folder and
// environment variables set or cleared for one scope.

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A new, empty folder under the system's temporary folder, named after `prefix` and unique to the call.
std::filesystem::path MakeTempDir(const std::string& prefix);

// A temporary folder that is removed, with everything in it, when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "peekaboo-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return _path / relative; }

  private:
    std::filesystem::path _path;
};

// Sets (or, with no value, clears) an environment variable until the scope ends, then restores it.
// `onChange` runs after each change, for variables the C library caches (TZ needs tzset()).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value, void (*onChange)() = nullptr);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value);

    std::string _name;
    std::optional<std::string> _old;
    void (*_onChange)();
};

}  // namespace testsupport
