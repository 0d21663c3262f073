/*
 * Checks how text ids become text in the current language, from the device language or locale,
 * through the loading of tables, to the labels on screen. The fixture writes an English and a
 * Russian table with deliberate gaps before the host boots, so a test that needs another table or
 * device language sets it up before Start. After that the tests drive the service through
 * SetLanguage, SetString and SetLocale, and read the outcome from GetString and the log. The last
 * test works without the fixture and reads the tables under the default resource root.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/services/locale/localized_item.h"
#include "core/services/services_fixture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Action;
using Vant::Games::Core::App;
using Vant::Games::Core::LanguageChanged;
using Vant::Games::Core::Services::LocaleData;
using Vant::Games::Core::Services::LocaleService;
using Vant::Games::Core::Services::LocalizedItem;

// The trailing space belongs to the prefix: cutting off its length leaves the bare message that
// the tests compare word for word.
constexpr const char* PREFIX = "[Vant.Games.Core.Services.LocaleService] ";

class LocaleTest : public ServicesTest {
  protected:
    LocaleTest() {
        // The base constructor has already written a one-entry EN table; it runs first, so this
        // fuller table takes its place.
        WriteTable("EN", R"([
            {"id":"hello","text":"Hello"},
            {"id":"blank","text":"Blank in English"},
            {"id":"untexted","text":"Untexted in English"},
            {"id":"only_english","text":"Only in English"},
            {"id":"format","text":"Level {0}"}
        ])");
        // The string is raw, so \t reaches the JSON parser as an escape and becomes a real tab.
        // The "blank" entry therefore covers tabs as well as spaces.
        WriteTable("RU", R"([
            {"id":"hello","text":"Привет"},
            {"id":"blank","text":" \t "},
            {"id":"untexted"},
            {"id":"only_russian"},
            {"text":"no id at all"}
        ])");
    }
    LocaleService& Locale() { return Get<LocaleService>(); }
    std::vector<std::string> LocaleLines() {
        std::vector<std::string> out;
        // LinesWith finds the prefix anywhere in a line, while the cut below counts from the
        // front, so this relies on the prefix opening the line.
        for (auto& l : LinesWith(PREFIX)) {
            out.push_back(l.substr(std::string(PREFIX).size()));
        }
        return out;
    }
};

TEST_F(LocaleTest, RussianDeviceLoadsTheRussianTable) {
    // The language is chosen during boot, so the override has to come before Start.
    engine::Application::SetLanguageOverride("Russian");
    Start();
    EXPECT_EQ(Locale().CurrentLanguage(), "Russian");
    EXPECT_EQ(Locale().GetString("hello"), "Привет");
    EXPECT_EQ(LocaleLines(), (std::vector<std::string>{
                                 "Default Language changed: English",
                                 "Localization: current UI culture display name = Russian (Russia)",
                                 "Language changed: Russian, result: Russian",
                                 "Localization: Set Language to \"Russian\"",
                             }));
}

TEST_F(LocaleTest, GermanDeviceFallsBackToEnglish) {
    // Clears the "English" override set by the base constructor; with that in place the locale
    // below would not decide.
    engine::Application::SetLanguageOverride(std::nullopt);
    engine::Application::SetLocaleOverride("de_DE.UTF-8");
    Start();
    EXPECT_EQ(Locale().CurrentLanguage(), "English");
    EXPECT_EQ(Locale().GetString("hello"), "Hello");
    // The last line names the language asked for, German, while the "result" line and
    // CurrentLanguage give the one in use.
    EXPECT_EQ(LocaleLines(), (std::vector<std::string>{
                                 "Default Language changed: English",
                                 "Localization: current UI culture display name = German (Germany)",
                                 "Language changed: German, result: English",
                                 "Localization: Set Language to \"German\"",
                             }));
}

TEST_F(LocaleTest, BlankEntriesFallBackToEnglishWhileMissingIdsShowTheErrorForm) {
    engine::Application::SetLanguageOverride("Russian");
    Start();
    struct Case {
        const char* id;
        const char* expected;
    };
    // "only_english" has a text in the default English table and still yields the error form. The
    // fallback to English thus serves just those ids that the current texts hold without a usable
    // text.
    for (const Case& c : std::vector<Case>{
             {"blank", "Blank in English"},        // white space only
             {"untexted", "Untexted in English"},  // an entry without "text"
             {"only_russian", " "},                // without "text", and English has nothing better
             {"only_english", "[Error=only_english]"},
             {"nowhere", "[Error=nowhere]"},
         }) {
        EXPECT_EQ(Locale().GetString(c.id), c.expected) << c.id;
    }
}

TEST_F(LocaleTest, LoadingMergesSoIdsTheLaterLanguageLacksKeepTheirText) {
    Start();
    // The fixture starts in English, so this id is among the current texts before Russian is
    // merged over them. After a start in Russian the same id gives the error form.
    EXPECT_EQ(Locale().GetString("only_english"), "Only in English");
    Locale().SetLanguage("Russian");
    EXPECT_EQ(Locale().GetString("only_english"), "Only in English");
    EXPECT_EQ(Locale().GetString("hello"), "Привет");
    Locale().SetLanguage("English");
    EXPECT_EQ(Locale().GetString("hello"), "Hello");
    // The entry that Russian brought in is still there after the return to English. Neither
    // language has a text for it, so it reads as one space.
    EXPECT_EQ(Locale().GetString("only_russian"), " ");
}

TEST_F(LocaleTest, AMissingLanguageTableFallsBackToEnglish) {
    Start();
    // Makes French a supported language with the code FR, so the fallback is caused by the absent
    // text_FR table and not by an unknown language name.
    Locale().SupportedLanguages()["French"] = "FR";
    Locale().SetLanguage("French");
    EXPECT_EQ(Locale().CurrentLanguage(), "English");
    EXPECT_EQ(LocaleLines().back(), "Language changed: French, result: English");
}

TEST_F(LocaleTest, SetLocaleAndSetStringAddOrReplaceEntries) {
    Start();
    Locale().SetString("hello", "Hi");
    Locale().SetLocale(LocaleData("new_id", "New"));
    // An entry with an empty id is not stored, so the lookup below finds nothing and puts the
    // empty id into the error form.
    Locale().SetLocale(LocaleData("", "ignored"));
    EXPECT_EQ(Locale().GetString("hello"), "Hi");
    EXPECT_EQ(Locale().GetString("new_id"), "New");
    EXPECT_EQ(Locale().GetString(""), "[Error=]");
}

TEST_F(LocaleTest, AMalformedTableAddsNothingAndTheGameGoesOn) {
    // One good entry and three bad ones: a bare number, a numeric id and a numeric text. That
    // makes the 3 in the warning, and the good entry is still loaded.
    WriteTable("RU", R"([{"id":"hello","text":"Привет"}, 42, {"id":7,"text":"x"}, {"id":"n","text":5}])");
    engine::Application::SetLanguageOverride("Russian");
    Start();
    EXPECT_EQ(Locale().GetString("hello"), "Привет");
    EXPECT_EQ(Locale().GetString("n"), "[Error=n]");
    EXPECT_EQ(
        Logs().Lines(engine::LogLevel::Warning),
        std::vector<std::string>{std::string(PREFIX) +
                                 "Text table \"Localization/text_RU\": 3 entries are not objects of text "
                                 "\"id\" and \"text\"; they were left out"});
    // A table that cannot be read is refused whole, with the reason, and the texts stay as they were.
    struct Refused {
        const char* table;
        const char* why;
    };
    // The first table opens with a complete entry whose text is "Half"; that text would show up if
    // entries read before the error were kept. Its second line has six characters, so the parser
    // runs out of input at column 7.
    for (const Refused& c : std::vector<Refused>{
             {"[{\"id\":\"hello\",\"text\":\"Half\"},\n{\"id\":",
              "malformed JSON: [json.exception.parse_error.101] parse error at line 2, column 7"},
             {R"({"id":"hello","text":"Object"})", "not a JSON array"},
         }) {
        WriteTable("RU", c.table);
        // Russian is already the current language, yet the call reads the table again; each round
        // depends on that to get its own error.
        Locale().SetLanguage("Russian");
        EXPECT_EQ(Locale().GetString("hello"), "Привет") << c.table;  // kept from before
        auto errors = Logs().Lines(engine::LogLevel::Error);
        ASSERT_FALSE(errors.empty()) << c.table;
        // Compares just the start of the message, since the JSON library adds its own details
        // after the position.
        EXPECT_NE(errors.back().find(std::string("Text table \"Localization/text_RU\": ") + c.why),
                  std::string::npos)
            << errors.back();
    }
}

TEST_F(LocaleTest, EveryLoadDispatchesLanguageChangedAndLocalizedItemsFollow) {
    int changes = 0;
    Start();
    // Subscribed after Start, so the loads made during boot are not in the count.
    App::Instance()->Subscribe<LanguageChanged>(
        Action<LanguageChanged>([&](const LanguageChanged&) { ++changes; }));

    // StringId is set after the item has been added, so the item has to look up its text later
    // than AddComponent, but before Instantiate returns.
    Rt().GetTemplates().Register("Label", [](engine::SceneObject& root) {
        root.AddComponent<engine::Text>();
        root.AddComponent<LocalizedItem>().StringId = "hello";
    });
    // Without a StringId the item leaves the text of its label alone, at creation and on a
    // language change.
    Rt().GetTemplates().Register("EmptyLabel", [](engine::SceneObject& root) {
        root.AddComponent<engine::Text>().SetText("kept");
        root.AddComponent<LocalizedItem>();
    });
    auto* label = Rt().GetTemplates().Instantiate("Label")->GetComponent<engine::Text>();
    auto* untouched = Rt().GetTemplates().Instantiate("EmptyLabel")->GetComponent<engine::Text>();
    EXPECT_EQ(label->GetText(), "Hello");

    // No frame is stepped between this call and the checks: the event and the update of the label
    // both happen inside SetLanguage.
    Locale().SetLanguage("Russian");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(label->GetText(), "Привет");
    EXPECT_EQ(untouched->GetText(), "kept");

    // A text that is empty, with no English behind it, shows the id itself.
    Locale().SetString("custom", "");
    auto* item = label->Object().GetComponent<LocalizedItem>();
    item->StringId = "custom";
    // Neither SetString nor Apply raises LanguageChanged, as the final count of 2 shows, so the
    // label has to be refreshed by hand here.
    item->Apply();
    EXPECT_EQ(label->GetText(), "custom");
    Locale().SetLanguage("English");
    EXPECT_EQ(changes, 2);
}

// The game's own tables: every id the screens and dialogs ask for, in both languages, none blank.
TEST(LocaleTables, BothLanguagesHoldTheSameNonBlankIds) {
    engine::Resources resources(engine::Resources::DefaultRoot());
    auto en = resources.LoadJson("Localization/text_EN");
    auto ru = resources.LoadJson("Localization/text_RU");
    ASSERT_TRUE(en && ru);
    // Checks each entry while collecting the ids. A missing key makes at() throw, and an id that
    // occurs twice makes insert report false, which the set alone would hide.
    auto ids = [](const nlohmann::json& table) {
        std::set<std::string> out;
        for (const auto& e : table) {
            EXPECT_TRUE(e.at("text").is_string() &&
                        e.at("text").get<std::string>().find_first_not_of(' ') != std::string::npos)
                << e.dump();
            EXPECT_TRUE(out.insert(e.at("id").get<std::string>()).second) << "twice: " << e.dump();
        }
        return out;
    };
    const auto enIds = ids(*en);
    EXPECT_EQ(enIds, ids(*ru));
    // The two id sets have just been compared, so looking in the English one is enough.
    for (const char* id : {"ids_level_number", "ids_level_completed", "ids_no_coins_get"}) {
        EXPECT_EQ(enIds.count(id), 1u) << id;
    }
    for (const auto* table : {&*en, &*ru}) {
        for (const auto& e : *table) {
            const std::string id = e["id"], text = e["text"];
            if (id == "ids_level_number" || id == "ids_level_completed") {
                // A translation that dropped the placeholder would have no place for the value, so
                // both languages are searched for it.
                EXPECT_NE(text.find("{0}"), std::string::npos) << id;
            }
        }
    }
}

}  // namespace
}  // namespace servicestest
