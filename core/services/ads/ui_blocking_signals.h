#pragma once
// The UI service's blocking-operation signals, which the ads service dispatches around an interstitial.
// They belong to the UI framework; until its header is part of the build they are declared here with the
// same shape.

#if __has_include("core/ui/ui_signals.h")
#include "core/ui/ui_signals.h"
#else
#include <optional>
#include <string>

namespace Vant::Games::Core {

struct UiBlockingOperationStart {
    std::optional<std::string> OperationDescription;
};

struct UiBlockingOperationEnd {
    std::optional<std::string> OperationDescription;
};

}  // namespace Vant::Games::Core
#endif
