#pragma once
// Settings of the locale service ("class": "LocaleSettings"). The texts themselves are the resources
// "Localization/text_EN", "Localization/text_RU", ...; `googleDocId` names the sheet they are authored in
// and is read by no code at run time.

#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class LocaleSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/LocaleSettings";

    std::string googleDocId;
};

}  // namespace Vant::Games::Core::Settings
