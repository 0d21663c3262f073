/*
 * Reads the UI service's settings record from JSON and answers which template belongs to a view
 * name. Reading fills the plain fields; the first lookup turns the two parallel lists into a map
 * that later lookups reuse. The lists must therefore be complete before the first lookup, as
 * changes made after it are not seen.
 */
#include "core/ui/ui_system_settings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/settings/settings_registry.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/type_name.h"

ENGINE_TYPE_NAME(Vant::Games::Core::Settings::UISystemSettings, "Vant.Games.Core.Settings.UISystemSettings");

namespace Vant::Games::Core::Settings {

std::optional<std::string> UISystemSettings::GetDialogTemplateForName(std::string_view name) {
    if (!_templateByName) {
        BuildTemplateMap();
    }
    auto it = _templateByName->find(std::string(name));
    // An empty template counts as none. A null entry in the JSON list arrives here as an empty
    // text, so a name with a gap beside it gives the caller no template.
    if (it == _templateByName->end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second;
}

void UISystemSettings::BuildTemplateMap() {
    _templateByName.emplace();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names and two templates, entry 2 is logged and skipped while entries 0 and 1
        // still work. Surplus templates are never reached.
        if (i >= templates.size()) {
            // A name without its template entry would otherwise be a silent gap in the catalogue.
            engine::Log::Error(engine::Format(
                "UISystemSettings: view name '{0}' (entry {1}) has no template entry", names[i], i));
            continue;
        }
        (*_templateByName)[names[i]] = templates[i];
    }
}

namespace {

std::vector<std::string> ReadNames(const nlohmann::json& j, const char* field) {
    auto it = j.find(field);
    if (it == j.end() || it->is_null()) {
        return {};
    }
    // A missing or null field is an empty list, but any other kind of value throws, so a malformed
    // record fails at load.
    if (!it->is_array()) {
        throw std::invalid_argument(engine::Format("{0} is not a list", field));
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        if (e.is_null()) {
            out.emplace_back();  // a gap keeps the lists parallel
        } else if (e.is_string()) {
            out.push_back(e.get<std::string>());
        } else {
            throw std::invalid_argument(engine::Format("{0}[{1}] is not a text", field, i));
        }
    }
    return out;
}

std::string ReadText(const nlohmann::json& j, const char* field) {
    auto it = j.find(field);
    if (it == j.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw std::invalid_argument(engine::Format("{0} is not a text", field));
    }
    return it->get<std::string>();
}

bool ReadFlag(const nlohmann::json& j, const char* field) {
    auto it = j.find(field);
    // Unlike the other readers this one never throws on a wrong type: anything but a JSON true
    // reads as false.
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void from_json(const nlohmann::json& j, UISystemSettings& s) {
    s.shroudTemplate = ReadText(j, "shroudTemplate");
    s.uiLockerTemplate = ReadText(j, "uiLockerTemplate");
    s.names = ReadNames(j, "names");
    s.templates = ReadNames(j, "templates");
    s.registeredViewNames = ReadNames(j, "registeredViewNames");
    s.viewNamesExpanded = ReadFlag(j, "viewNamesExpanded");
    s.addNewExpanded = ReadFlag(j, "addNewExpanded");
    s.viewsLinksExpanded = ReadFlag(j, "viewsLinksExpanded");
}

VANT_SETTINGS_RECORD(UISystemSettings, "UISystemSettings");

}  // namespace Vant::Games::Core::Settings
