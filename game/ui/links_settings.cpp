/*
 * Reads the menu's page addresses from JSON settings and hands an address to the system's link
 * opener only if it starts with https.
 */
#include "game/ui/links_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"
#include "engine/app/application.h"
#include "engine/base/log.h"

bool LinksSettings::OpenPage(const std::string& url, const char* what) {
    // Searching backwards from position 0 can match only at the very start; the comparison is
    // case-sensitive.
    if (url.rfind("https://", 0) != 0) {
        engine::Log::Error(std::string("LinksSettings: the ") + what + " address is not an https link: \"" +
                           url + "\"");
        return false;
    }
    return engine::Application::OpenURL(url);
}

void from_json(const nlohmann::json& j, LinksSettings& s) {
    auto text = [&j](const char* key, std::string& out) {
        auto it = j.find(key);
        // A missing key silently keeps the current value; a value of another type keeps it too,
        // but is logged.
        if (it != j.end() && it->is_string()) {
            out = it->get<std::string>();
        } else if (it != j.end()) {
            engine::Log::Error(std::string("LinksSettings: ") + key + " is not text");
        }
    };
    text("privacyPolicyURL", s.privacyPolicyURL);
    text("termsOfUseURL", s.termsOfUseURL);
}

VANT_SETTINGS_RECORD(LinksSettings, "LinksSettings");
