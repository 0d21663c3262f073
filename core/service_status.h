/*
 * The states a service moves through, numbered in start-up order.
 */
#pragma once

#include <cstdint>

namespace Vant::Games::Core {

enum class ServiceStatus : std::int32_t { Offline = 0, Ready = 1, Running = 2 };

}  // namespace Vant::Games::Core
