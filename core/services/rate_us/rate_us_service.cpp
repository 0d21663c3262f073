#include "core/services/rate_us/rate_us_service.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"
#include "engine/app/application.h"

namespace Vant::Games::Core::Settings {
// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RateUsSettings, androidStoreURL, editorStoreURL, iosStoreURL)
VANT_SETTINGS_RECORD(RateUsSettings, "RateUsSettings");
}  // namespace Vant::Games::Core::Settings

namespace Vant::Games::Core::Services {
namespace {

// Stands in while no delegate is set, so the prompt is then allowed.
bool AlwaysShow() {
    return true;
}

}  // namespace

ShowRateUsDelegate RateUsService::CanShowFunc() const {
    if (_canShowFunc) {
        return _canShowFunc;
    }
    return ShowRateUsDelegate::Bind<&AlwaysShow>();
}

bool RateUsService::CanShowRateUs() {
    // The first call fetches the delegate, the second runs it. CanShowFunc substitutes AlwaysShow
    // for an unset one, so no check is needed here.
    return CanShowFunc()();
}

bool RateUsService::IsNeedToShowRateUsDialog() const {
    return _playerPrefsService->GetBool(IS_SHOW_RATE_DIALOG, false);
}
void RateUsService::SetIsNeedToShowRateUsDialog(bool value) {
    // A refused write is logged by the store; the prompt is asked about again at worst.
    static_cast<void>(_playerPrefsService->SetBool(IS_SHOW_RATE_DIALOG, value));
}
bool RateUsService::IsGameRated() const {
    return _playerPrefsService->GetBool(IS_RATE_GAME, false);
}
void RateUsService::SetIsGameRated(bool value) {
    static_cast<void>(_playerPrefsService->SetBool(IS_RATE_GAME, value));  // as above
}
std::int32_t RateUsService::ShowRateUsTimeStamp() const {
    return _playerPrefsService->GetInt(SHOW_RATE_US_TIMESTAMP, 0);
}
void RateUsService::SetShowRateUsTimeStamp(std::int32_t value) {
    static_cast<void>(_playerPrefsService->SetInt(SHOW_RATE_US_TIMESTAMP, value));  // as above
}
std::int32_t RateUsService::ShowRateUsCount() const {
    return _playerPrefsService->GetInt(RATE_US_SHOW_COUNT, 0);
}
void RateUsService::SetShowRateUsCount(std::int32_t value) {
    static_cast<void>(_playerPrefsService->SetInt(RATE_US_SHOW_COUNT, value));  // as above
}

// The link goes out exactly as configured; the engine refuses anything but http, https and mailto links
// with an error line, so a damaged setting cannot start another program.
void RateUsService::GotoStore() {
    // Lets the link come from the defaults of RateUsSettings when no settings were injected.
    Settings::RateUsSettings fallback;
    engine::Application::OpenURL((_settings ? *_settings : fallback).androidStoreURL);
}

}  // namespace Vant::Games::Core::Services
