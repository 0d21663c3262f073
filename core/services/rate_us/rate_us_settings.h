#pragma once
// Settings of the rate-the-game prompt ("class": "RateUsSettings"): the store page GotoStore opens. Only
// `androidStoreURL` is read on this platform; the build configures it with the game's identifier.

#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class RateUsSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/RateUsSettings";

    std::string androidStoreURL = "https://play.google.com/store/apps/details?id=";
    std::string editorStoreURL;
    std::string iosStoreURL;
};

}  // namespace Vant::Games::Core::Settings
