/*
 * Saves a variable's old value on construction and puts it back on destruction, removing the
 * variable if it was unset before.
 */
#pragma once
// Sets or clears an environment variable for one scope.

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because the pointer from getenv may no longer be valid after setenv.
            _old = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(_name, value->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // The name is not copied, so its text must outlive this object.
    const char* _name;
    std::optional<std::string> _old;
};

}  // namespace engine
