/*
 * Makes temporary folders and scoped environment changes, undone in destructors; ScopedEnv sets
 * and restores through the same Set, so its callback runs both times.
 */
#include "support/test_env.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    // mkdtemp makes the folder atomically with a fresh name, private to this user.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder " + pattern);
    }
    return pattern;
}

TempDir::TempDir(const std::string& prefix) : _path(MakeTempDir(prefix)) {}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(_path, ec);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value, void (*onChange)())
    : _name(name), _onChange(onChange) {
    if (const char* old = std::getenv(name)) {
        // Copied before Set runs, since setenv may invalidate the pointer getenv returned.
        _old = old;
    }
    Set(value);
}

ScopedEnv::~ScopedEnv() {
    Set(_old);
}

void ScopedEnv::Set(const std::optional<std::string>& value) {
    if (value) {
        setenv(_name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(_name.c_str());
    }
    if (_onChange) {
        _onChange();
    }
}

}  // namespace testsupport
