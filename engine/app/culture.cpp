/*
 * Turns locale strings into English language and culture names: Parse splits a string into codes,
 * and the codes are then looked up in two constant tables. A locale that cannot be split and a
 * language that is not listed both end in the English fallback. CulturePreference decides what is
 * looked up: a chosen language wins over a locale override, which wins over the environment.
 * Results are not cached, so a changed override shows in the next query.
 */
#include "engine/app/culture.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

struct Language {
    const char* code;
    const char* name;
    const char* usualRegion;  // for a language named without a region
};

// Codes are lower case because FindLanguage compares exactly with what Parse has lowered. Names
// may repeat: nb, nn and no all give "Norwegian", and a search by name stops at the first such
// row. Each usualRegion needs a row in REGIONS, or the language would be shown without its region.
constexpr Language LANGUAGES[] = {
    {"af", "Afrikaans", "ZA"},  {"ar", "Arabic", "SA"},    {"be", "Belarusian", "BY"},
    {"bg", "Bulgarian", "BG"},  {"ca", "Catalan", "ES"},   {"cs", "Czech", "CZ"},
    {"da", "Danish", "DK"},     {"de", "German", "DE"},    {"el", "Greek", "GR"},
    {"en", "English", "US"},    {"es", "Spanish", "ES"},   {"et", "Estonian", "EE"},
    {"eu", "Basque", "ES"},     {"fi", "Finnish", "FI"},   {"fo", "Faroese", "FO"},
    {"fr", "French", "FR"},     {"he", "Hebrew", "IL"},    {"hu", "Hungarian", "HU"},
    {"id", "Indonesian", "ID"}, {"is", "Icelandic", "IS"}, {"it", "Italian", "IT"},
    {"ja", "Japanese", "JP"},   {"ko", "Korean", "KR"},    {"lt", "Lithuanian", "LT"},
    {"lv", "Latvian", "LV"},    {"nb", "Norwegian", "NO"}, {"nl", "Dutch", "NL"},
    {"nn", "Norwegian", "NO"},  {"no", "Norwegian", "NO"}, {"pl", "Polish", "PL"},
    {"pt", "Portuguese", "PT"}, {"ro", "Romanian", "RO"},  {"ru", "Russian", "RU"},
    {"sk", "Slovak", "SK"},     {"sl", "Slovenian", "SI"}, {"sv", "Swedish", "SE"},
    {"th", "Thai", "TH"},       {"tr", "Turkish", "TR"},   {"uk", "Ukrainian", "UA"},
    {"vi", "Vietnamese", "VN"}, {"zh", "Chinese", "CN"},
};

struct Region {
    const char* code;
    const char* name;
};

// Upper case, to match what Parse produces. A region without a row here is dropped from the
// display name, so "es_PE" reads as "Spanish".
constexpr Region REGIONS[] = {
    {"AR", "Argentina"},    {"AT", "Austria"},        {"AU", "Australia"},     {"BE", "Belgium"},
    {"BG", "Bulgaria"},     {"BR", "Brazil"},         {"BY", "Belarus"},       {"CA", "Canada"},
    {"CH", "Switzerland"},  {"CL", "Chile"},          {"CN", "China"},         {"CO", "Colombia"},
    {"CZ", "Czechia"},      {"DE", "Germany"},        {"DK", "Denmark"},       {"EE", "Estonia"},
    {"EG", "Egypt"},        {"ES", "Spain"},          {"FI", "Finland"},       {"FO", "Faroe Islands"},
    {"FR", "France"},       {"GB", "United Kingdom"}, {"GR", "Greece"},        {"HK", "Hong Kong SAR"},
    {"HU", "Hungary"},      {"ID", "Indonesia"},      {"IE", "Ireland"},       {"IL", "Israel"},
    {"IN", "India"},        {"IS", "Iceland"},        {"IT", "Italy"},         {"JP", "Japan"},
    {"KR", "Korea"},        {"KZ", "Kazakhstan"},     {"LT", "Lithuania"},     {"LU", "Luxembourg"},
    {"LV", "Latvia"},       {"MX", "Mexico"},         {"NL", "Netherlands"},   {"NO", "Norway"},
    {"NZ", "New Zealand"},  {"PL", "Poland"},         {"PT", "Portugal"},      {"RO", "Romania"},
    {"RU", "Russia"},       {"SA", "Saudi Arabia"},   {"SE", "Sweden"},        {"SG", "Singapore"},
    {"SI", "Slovenia"},     {"SK", "Slovakia"},       {"TH", "Thailand"},      {"TR", "Turkey"},
    {"TW", "Taiwan"},       {"UA", "Ukraine"},        {"US", "United States"}, {"VN", "Vietnam"},
    {"ZA", "South Africa"},
};

// The pointer leads into the constant table, so callers may keep it; null means the language is
// not listed.
const Language* FindLanguage(std::string_view code) {
    for (const auto& language : LANGUAGES) {
        if (code == language.code) {
            return &language;
        }
    }
    return nullptr;
}

// An empty code matches no row, so a locale without a region takes the same null path as an
// unknown region.
const char* FindRegion(std::string_view code) {
    for (const auto& region : REGIONS) {
        if (code == region.code) {
            return region.name;
        }
    }
    return nullptr;
}

// True for empty text, which is how Parse lets a missing region through. The cast is needed
// because isalpha is undefined for negative char values, as bytes above 127 can be.
bool AllLetters(std::string_view text) {
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// "ru_RU.UTF-8" is cut at the dot to "ru_RU", then split into "ru" and "RU". "C" fails on its
// length of 1 and "POSIX" on its length of 5. A region holding anything but letters refuses the
// whole locale.
std::optional<Culture::Parts> Culture::Parse(std::string_view locale) {
    // language[_-]REGION[.codeset][@modifier]
    std::string_view core = locale.substr(0, locale.find_first_of(".@"));
    // Without a separator this is npos: the substr below then takes all of the core as the
    // language, and the region stays empty.
    std::size_t separator = core.find_first_of("_-");
    std::string_view language = core.substr(0, separator);
    std::string_view region =
        separator == std::string_view::npos ? std::string_view() : core.substr(separator + 1);
    if (language.size() < 2 || language.size() > 3 || !AllLetters(language) || !AllLetters(region)) {
        return std::nullopt;
    }
    Parts parts;
    for (char c : language) {
        parts.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char c : region) {
        parts.region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return parts;
}

#ifndef __EMSCRIPTEN__
// A variable set to empty text counts as unset, so an empty LC_ALL still lets LANG decide. When
// none is set the result is empty, which Parse refuses, and the names become the English ones.
std::string Culture::LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return {};
}
#endif

std::string Culture::LanguageName(std::string_view locale) {
    auto parts = Parse(locale);
    const Language* language = parts ? FindLanguage(parts->language) : nullptr;
    return language ? language->name : FALLBACK_LANGUAGE;
}

// Unlike DisplayNameForLanguage, this does not fill in the usual region: "de_AT" gives "German
// (Austria)" and "de" gives just "German".
std::string Culture::DisplayName(std::string_view locale) {
    auto parts = Parse(locale);
    const Language* language = parts ? FindLanguage(parts->language) : nullptr;
    if (!language) {
        return FALLBACK_DISPLAY_NAME;
    }
    const char* region = FindRegion(parts->region);
    return region ? std::string(language->name) + " (" + region + ")" : std::string(language->name);
}

// Matches the full name exactly, including case. A name not in the table comes back unchanged, so
// a chosen language is still shown.
std::string Culture::DisplayNameForLanguage(std::string_view languageName) {
    for (const auto& language : LANGUAGES) {
        if (languageName == language.name) {
            const char* region = FindRegion(language.usualRegion);
            return region ? std::string(language.name) + " (" + region + ")" : std::string(language.name);
        }
    }
    return std::string(languageName);
}

// An override holding an empty string still counts as set: it leads to the English fallback, not
// to the environment.
std::string CulturePreference::Locale() const {
    return _localeOverride ? *_localeOverride : Culture::LocaleFromEnvironment();
}

// The chosen language is returned as given, without a check against the table.
std::string CulturePreference::Language() const {
    return _languageOverride ? *_languageOverride : Culture::LanguageName(Locale());
}

std::string CulturePreference::DisplayName() const {
    return _languageOverride ? Culture::DisplayNameForLanguage(*_languageOverride)
                             : Culture::DisplayName(Locale());
}

}  // namespace engine
