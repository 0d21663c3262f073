/*
 * Serves texts by id from a current table, with an English table as the fallback for blank
 * entries. Run fills the language list, reads English into the fallback, then picks a language and
 * calls SetLanguage, which merges that language's table and dispatches LanguageChanged. Both
 * tables are filled through ReadTable and Store, and single texts can be overridden at run time
 * through SetLocale.
 */
#include "core/services/locale/locale_service.h"

#include <nlohmann/json.hpp>

#include "core/services/locale/locale_settings.h"
#include "core/services/locale/locale_table.h"
#include "core/settings/settings_registry.h"
#include "engine/app/application.h"
#include "engine/resources/resources.h"

namespace Vant::Games::Core::Settings {
void from_json(const nlohmann::json& j, LocaleSettings& s) {
    s.googleDocId = j.value("googleDocId", s.googleDocId);
}
VANT_SETTINGS_RECORD(LocaleSettings, "LocaleSettings");
}  // namespace Vant::Games::Core::Settings

namespace Vant::Games::Core::Services {
namespace {

// An empty string counts as blank too, since the search finds nothing in it.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

void LocaleService::Run() {
    Service::Run();
    // Must come before LoadDefaultLanguage: CodeOf looks codes up here, and without the list even
    // English has none.
    _supportedLanguages = {{"English", "EN"}, {"Russian", "RU"}};
    LoadDefaultLanguage();
    std::string name = engine::Application::CultureDisplayName();
    Log("Localization: current UI culture display name = {0}", name);
    // A display name such as "English (United States)" is not a key of the list, so the system
    // language is tried instead. If that is unsupported as well, SetLanguage settles on English.
    if (_supportedLanguages.count(name) == 0) {
        name = engine::Application::SystemLanguage();
    }
    SetLanguage(name);
    Log("Localization: Set Language to \"{0}\"", name);
}

std::string LocaleService::CodeOf(const std::string& language) const {
    auto it = _supportedLanguages.find(language);
    return it == _supportedLanguages.end() ? std::string() : it->second;
}

void LocaleService::LoadDefaultLanguage() {
    if (!ReadTable(CodeOf(DEFAULT_LANGUAGE), _defaultLocales)) {
        LogError("The English text table \"{0}{1}\" is missing: texts show their ids", RESOURCE_PREFIX,
                 CodeOf(DEFAULT_LANGUAGE));
    }
    Log("Default Language changed: {0}", DEFAULT_LANGUAGE);
}

void LocaleService::Store(Table& table, const LocaleData& data) {
    // emplace does nothing when the key exists, so the old entry has to go first for the new text
    // to win.
    table.erase(data.LocaleId);
    table.emplace(data.LocaleId, data);
}

// The result says only whether the resource exists. An unreadable or malformed table still returns
// true, so SetLanguage keeps the requested language and the texts already loaded.
bool LocaleService::ReadTable(const std::string& code, Table& table) {
    const std::string path = RESOURCE_PREFIX + code;
    auto& resources = engine::Resources::Shared();
    if (code.empty() || !resources.Exists(path)) {
        return false;
    }
    auto text = resources.LoadText(path);
    if (!text) {
        LogError("Text table \"{0}\" cannot be read; it adds nothing", path);
        return true;
    }
    // Read whole before anything is merged: a table that cannot be read leaves the texts as they were.
    std::string error;
    auto read = ReadLocaleTable(*text, error);
    if (!read) {
        LogError("Text table \"{0}\": {1}; it adds nothing", path, error);
        return true;
    }
    for (const auto& [id, entry] : read->texts) {
        Store(table, LocaleData(id, entry));
    }
    if (read->leftOut > 0) {
        LogWarning(
            "Text table \"{0}\": {1} entries are not objects of text \"id\" and \"text\"; they were left out",
            path, read->leftOut);
    }
    return true;
}

void LocaleService::SetLanguage(const std::string& lang) {
    _currentLanguage = lang;
    std::string code = CodeOf(lang);
    // For "German", which Run does not list, the code is empty, so the language becomes "English"
    // and the code "EN". The second fallback below serves a listed language whose table resource
    // is absent.
    if (code.empty()) {
        _currentLanguage = DEFAULT_LANGUAGE;
        code = CodeOf(DEFAULT_LANGUAGE);
    }
    if (!ReadTable(code, _locales)) {
        _currentLanguage = DEFAULT_LANGUAGE;
        ReadTable(CodeOf(DEFAULT_LANGUAGE), _locales);
    }
    // Dispatched after the merge, so handlers that call GetString get the new texts.
    Dispatch(LanguageChanged{});
    Log("Language changed: {0}, result: {1}", lang, _currentLanguage);
}

// With " " loaded and "Level {0}" in the English table, the result is "Level {0}". An id absent
// from the current table yields the error marker, which is not blank, so the English table is not
// asked. A blank text with no English entry is returned as it is.
std::string LocaleService::GetString(const std::string& localeId) {
    std::string text = "[Error=" + localeId + "]";
    if (auto it = _locales.find(localeId); it != _locales.end()) {
        text = it->second.Text;
    }
    if (IsBlank(text)) {
        if (auto it = _defaultLocales.find(localeId); it != _defaultLocales.end()) {
            return it->second.Text;
        }
    }
    return text;
}

// The override lasts until a later table holding the same id is merged. No LanguageChanged is
// dispatched, so labels already shown keep their text until they are applied again.
void LocaleService::SetLocale(const LocaleData& localeData) {
    if (localeData.LocaleId.empty()) {
        return;
    }
    Store(_locales, localeData);
}

void LocaleService::SetString(const std::string& localeId, const std::string& value) {
    SetLocale(LocaleData(localeId, value));
}

}  // namespace Vant::Games::Core::Services
