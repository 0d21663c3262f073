#pragma once
// The web pages the menus link to ("class": "LinksSettings", in Settings/LinksSettings). Only these
// addresses are ever opened, through the engine's link opener (https only here).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/settings/i_settings.h"

class LinksSettings : public Vant::Games::Core::ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/LinksSettings";

    std::string privacyPolicyURL;
    std::string termsOfUseURL;

    // Opens one of the configured pages; a blank or non-https address is logged and not opened.
    [[nodiscard]] static bool OpenPage(const std::string& url, const char* what);
};

void from_json(const nlohmann::json& j, LinksSettings& s);
