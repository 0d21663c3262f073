#pragma once
// The error of a failed injection; it may carry the error that caused it.

#include <exception>
#include <stdexcept>
#include <string>

namespace Vant::Games::Core {

class InjectionException : public std::runtime_error {
  public:
    explicit InjectionException(const std::string& message) : std::runtime_error(message) {}
    InjectionException(const std::string& message, std::exception_ptr innerException)
        : std::runtime_error(message), _innerException(std::move(innerException)) {}

    const std::exception_ptr& InnerException() const { return _innerException; }
    // The inner error's text, or "" when there is none.
    std::string InnerMessage() const;

  private:
    std::exception_ptr _innerException;
};

}  // namespace Vant::Games::Core
