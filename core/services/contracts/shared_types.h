#pragma once
// Small types that travel through the platform services' interfaces.

#include <cstdint>
#include <functional>
#include <string>

#include "core/services/contracts/parameter_map.h"
#include "engine/base/delegate.h"
#include "engine/base/event.h"

namespace Vant::Games::Core::Services {

// Selects the analytics adapters that receive an event; an adapter receives it when its flag is set.
enum class AnalyticSendType : std::int32_t { None = 0, AppMetrica = 1, AppsFlyer = 2, All = 3 };

constexpr AnalyticSendType operator|(AnalyticSendType a, AnalyticSendType b) {
    return static_cast<AnalyticSendType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr AnalyticSendType operator&(AnalyticSendType a, AnalyticSendType b) {
    return static_cast<AnalyticSendType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(AnalyticSendType set, AnalyticSendType flag) {
    return flag != AnalyticSendType::None && (set & flag) == flag;
}

using AdShowDelegate = engine::Delegate<bool()>;
using DefaultParamDelegate = engine::Delegate<ParameterMap()>;
using ShowRateUsDelegate = engine::Delegate<bool()>;
// Completion and reward callbacks.
using Callback = engine::Delegate<void()>;

// One localised string.
class LocaleData {
  public:
    LocaleData(std::string localeId, std::string text)
        : LocaleId(std::move(localeId)), Text(std::move(text)) {}
    const std::string LocaleId;
    const std::string Text;
};

// Names of clips the audio service looks up.
struct Sounds {
    static constexpr const char* MainMusic = "main_music";
    static constexpr const char* Tap = "tap";
    static constexpr const char* TapSwitcher = "tap_switcher";
};

}  // namespace Vant::Games::Core::Services

namespace Vant::Games::Core {

// Dispatched through the signals broker after every language load.
struct LanguageChanged {};

}  // namespace Vant::Games::Core
