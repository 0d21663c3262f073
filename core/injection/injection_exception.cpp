/*
 * Reads the text of a stored error by rethrowing and catching it, as an exception_ptr gives no
 * direct access.
 */
#include "core/injection/injection_exception.h"

namespace Vant::Games::Core {

std::string InjectionException::InnerMessage() const {
    if (!_innerException) {
        return {};
    }
    try {
        std::rethrow_exception(_innerException);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace Vant::Games::Core
