#pragma once
// Language and culture names from POSIX locale strings such as "ru_RU.UTF-8", browser language tags such as
// "en-US", or "de".
// Names are the English ones the game's data uses: "Russian", "Russian (Russia)".

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Culture {
  public:
    static constexpr const char* FALLBACK_LANGUAGE = "English";
    static constexpr const char* FALLBACK_DISPLAY_NAME = "English (United States)";

    struct Parts {
        std::string language;  // lower case, "ru"
        std::string region;    // upper case, "RU"; may be empty
    };
    // None for "", "C", "POSIX" and anything that does not start with a 2-3 letter language code.
    static std::optional<Parts> Parse(std::string_view locale);

    // The first non-empty of LC_ALL, LC_MESSAGES and LANG, the order the C library uses for messages. In a
    // browser, the player's first preferred language ("ru-RU"; culture_web.cpp): a page has no environment.
    static std::string LocaleFromEnvironment();

    // "English" when the language is unknown.
    static std::string LanguageName(std::string_view locale);
    // "English (United States)" when the language is unknown; the language alone when the region is.
    static std::string DisplayName(std::string_view locale);
    // The culture a language name stands for on its own: "Russian" -> "Russian (Russia)"; the name itself
    // when there is no usual region.
    static std::string DisplayNameForLanguage(std::string_view languageName);
};

// The player's language and culture: from the process locale, unless a locale or a chosen language
// stands in for it.
class CulturePreference {
  public:
    // "English", "Russian", ...; "English" when the locale names no known language.
    std::string Language() const;
    // "English (United States)", "Russian (Russia)", ...; a chosen language reads as its usual culture.
    std::string DisplayName() const;
    // Stands in for the process locale ("ru_RU.UTF-8"); none returns to the environment.
    void SetLocaleOverride(std::optional<std::string> locale) { _localeOverride = std::move(locale); }
    // A language chosen by the player or a flag.
    void SetLanguageOverride(std::optional<std::string> languageName) {
        _languageOverride = std::move(languageName);
    }

  private:
    std::string Locale() const;

    std::optional<std::string> _localeOverride;
    std::optional<std::string> _languageOverride;
};

}  // namespace engine
