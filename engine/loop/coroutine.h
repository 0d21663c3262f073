#pragma once
// One place that picks the coroutine header: some toolchains still ship only the experimental one.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
// clang 14 deprecates the experimental header at every coroutine body it compiles (not at the include), so
// the warning is off for the rest of each file that includes this one, and only where this header is the
// experimental one.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif
