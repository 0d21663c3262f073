#pragma once
// What an alert shows and how its caller hears the answer.

#include <any>
#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/ui/text.h"

namespace Vant::Games::Core {

enum class AlertDialogType : std::int32_t { Ok = 0, YesNo = 1, None = 2 };

enum class AlertDialogCloseResult : std::int32_t { Positive = 0, Negative = 1 };

// Receives the answer and the caller's own payload back.
using AlertCloseHandler = engine::Delegate<void(AlertDialogCloseResult, const std::any&)>;

// Alignment of a label, as the text renderer takes it.
struct TextAlignmentOptions {
    engine::HorizontalAlign horizontal = engine::HorizontalAlign::Center;
    engine::VerticalAlign vertical = engine::VerticalAlign::Middle;
    friend bool operator==(const TextAlignmentOptions&, const TextAlignmentOptions&) = default;
};

}  // namespace Vant::Games::Core
