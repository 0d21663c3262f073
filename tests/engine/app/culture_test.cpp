/*
 * Checks how a locale string such as "de_DE.UTF-8" becomes a language name and a culture display
 * name, and where Application gets that string from. The first tests call Culture directly with
 * fixed strings. The later ones go through Application, where a language override beats a locale
 * override, which in turn beats the environment. Those overrides are process-wide, so the tests
 * that read the environment reset Application first, and ScopedEnv puts the variables back
 * afterwards.
 */
#include "engine/app/culture.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "support/test_env.h"

namespace engine {
namespace {

using testsupport::ScopedEnv;

TEST(Culture, LocaleStringsGiveLanguageAndDisplayNames) {
    struct Case {
        const char* locale;
        const char* language;
        const char* display;
    };
    // The language and region may be joined by '_' or '-', their case does not matter, and
    // anything from '.' or '@' on is dropped. An unknown region leaves the language alone, as
    // "en_ZZ" gives "English". An unknown or malformed language falls back to "English (United
    // States)" as a whole, as "xx_YY" does.
    const Case cases[] = {
        {"en_US.UTF-8", "English", "English (United States)"},
        {"ru_RU.UTF-8", "Russian", "Russian (Russia)"},
        {"de_DE@euro", "German", "German (Germany)"},
        {"fr_CA", "French", "French (Canada)"},
        {"es-MX", "Spanish", "Spanish (Mexico)"},
        {"pt_BR.utf8", "Portuguese", "Portuguese (Brazil)"},
        {"uk_UA.KOI8-U", "Ukrainian", "Ukrainian (Ukraine)"},
        {"bg_BG", "Bulgarian", "Bulgarian (Bulgaria)"},
        {"EN_gb", "English", "English (United Kingdom)"},
        {"ru", "Russian", "Russian"},
        {"en_ZZ", "English", "English"},
        {"C", "English", "English (United States)"},
        {"C.UTF-8", "English", "English (United States)"},
        {"POSIX", "English", "English (United States)"},
        {"", "English", "English (United States)"},
        {"xx_YY", "English", "English (United States)"},
        {"12_34", "English", "English (United States)"},
        {"e", "English", "English (United States)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Culture::LanguageName(c.locale), c.language) << c.locale;
        EXPECT_EQ(Culture::DisplayName(c.locale), c.display) << c.locale;
    }
}

TEST(Culture, LanguageNameStandsForItsUsualCulture) {
    EXPECT_EQ(Culture::DisplayNameForLanguage("Russian"), "Russian (Russia)");
    EXPECT_EQ(Culture::DisplayNameForLanguage("English"), "English (United States)");
    EXPECT_EQ(Culture::DisplayNameForLanguage("Norwegian"), "Norwegian (Norway)");
    // A language without a known culture comes back unchanged, so the result still has text to
    // show.
    EXPECT_EQ(Culture::DisplayNameForLanguage("Klingon"), "Klingon");
}

TEST(Culture, EnvironmentFollowsTheCLibraryOrder) {
    struct Case {
        // An unset variable (nullopt) and one set to an empty text are different states of the
        // environment, and the cases use both.
        std::optional<std::string> all, messages, lang;
        const char* want;
    };
    // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty variable counts as unset: in
    // the third case two empty ones are passed over and LANG gives French.
    const Case cases[] = {
        {"ru_RU.UTF-8", "de_DE", "fr_FR", "Russian"},
        {std::nullopt, "de_DE", "fr_FR", "German"},
        {"", "", "fr_FR", "French"},
        {std::nullopt, std::nullopt, std::nullopt, "English"},
    };
    // An override left by an earlier test would hide the environment and make the cases below
    // meaningless.
    Application::ResetToDefaults();
    for (const auto& c : cases) {
        // The three objects restore their variables at the end of each round, so one case cannot
        // leak into the next.
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv messages("LC_MESSAGES", c.messages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Application::SystemLanguage(), c.want);
    }
}

TEST(Culture, OverridesReplaceTheProcessLocale) {
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    Application::ResetToDefaults();
    EXPECT_EQ(Application::SystemLanguage(), "German");
    EXPECT_EQ(Application::CultureDisplayName(), "German (Germany)");

    Application::SetLocaleOverride("ru_RU.UTF-8");
    EXPECT_EQ(Application::SystemLanguage(), "Russian");
    EXPECT_EQ(Application::CultureDisplayName(), "Russian (Russia)");

    // A chosen language wins over any locale, and the culture follows it.
    Application::SetLanguageOverride("French");
    EXPECT_EQ(Application::SystemLanguage(), "French");
    EXPECT_EQ(Application::CultureDisplayName(), "French (France)");

    // One reset clears both overrides. LC_ALL is still set for this scope, so the answer returns
    // to German.
    Application::ResetToDefaults();
    EXPECT_EQ(Application::SystemLanguage(), "German");
}

}  // namespace
}  // namespace engine
