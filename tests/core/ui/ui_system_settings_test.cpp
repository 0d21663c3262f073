// The UI settings record as read from JSON, and its lookup of templates by view name.

#include "core/ui/ui_system_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"
#include "support/engine_fixture.h"

namespace {

using Vant::Games::Core::Settings::SettingsRegistry;
using Vant::Games::Core::Settings::UISystemSettings;

class UISystemSettingsTest : public testsupport::EngineTest {
  protected:
    std::unique_ptr<UISystemSettings> Read(const char* text) {
        // The second argument is the origin that refusals are logged under, which is why 'test'
        // turns up in the message checked further down. The third is the class expected of the
        // record.
        auto record = SettingsRegistry::Read(nlohmann::json::parse(text), "test", "UISystemSettings");
        // Casting null gives null, so a refused record reaches the test as a null pointer instead
        // of failing in here.
        return std::unique_ptr<UISystemSettings>(dynamic_cast<UISystemSettings*>(record.release()));
    }
};

TEST_F(UISystemSettingsTest, LooksTemplatesUpByExactNameAndTheLaterRepeatWins) {
    // "A" stands at entries 0 and 2, so its template must come from entry 2, "second".
    auto s = Read(R"({"class":"UISystemSettings","shroudTemplate":"Shroud","uiLockerTemplate":"UILocker",
                      "names":["A","B","A"],"templates":["first","b",  "second"]})");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->shroudTemplate, "Shroud");
    EXPECT_EQ(s->uiLockerTemplate, "UILocker");
    EXPECT_EQ(s->GetDialogTemplateForName("A"), "second");
    EXPECT_EQ(s->GetDialogTemplateForName("B"), "b");
    // The lookup is case-sensitive: "a" does not find "A".
    EXPECT_EQ(s->GetDialogTemplateForName("a"), std::nullopt);
    EXPECT_EQ(s->GetDialogTemplateForName("C"), std::nullopt);
    // Built once: later edits of the lists are not seen.
    s->names.push_back("C");
    // Both lists grow together, so "C" would have a template if the lookup read them afresh. It
    // stays unknown because the first lookup above had already fixed the index.
    s->templates.push_back("c");
    EXPECT_EQ(s->GetDialogTemplateForName("C"), std::nullopt);
}

TEST_F(UISystemSettingsTest, GapsAndShortListsGiveNoTemplate) {
    auto none = Read(R"({"class":"UISystemSettings"})");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetDialogTemplateForName("A"), std::nullopt);
    // Two kinds of gap: entry 1 has a null template, while entry 2 lies past the end of the
    // shorter list. Both give no template, and the log line checked below is the one for entry 2.
    auto s = Read(R"({"class":"UISystemSettings","names":["A","B","C"],"templates":["a",null]})");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDialogTemplateForName("A"), "a");
    EXPECT_EQ(s->GetDialogTemplateForName("B"), std::nullopt);
    EXPECT_EQ(s->GetDialogTemplateForName("C"), std::nullopt);
    EXPECT_TRUE(Logs().Contains("UISystemSettings: view name 'C' (entry 2) has no template entry"));
    // A list that is not a list of texts is refused with the record's origin named.
    EXPECT_EQ(Read(R"({"class":"UISystemSettings","names":"A"})"), nullptr);
    EXPECT_TRUE(
        Logs().Contains("Settings record 'test' does not fit class 'UISystemSettings': names is not a list"));
}

TEST_F(UISystemSettingsTest, TheShippedRecordListsTheAlert) {
    auto path = std::filesystem::path(ENGINE_SOURCE_DIR) / "assets/Settings/UISystemSettings.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    auto record = SettingsRegistry::Read(nlohmann::json::parse(in), path.string(), "UISystemSettings");
    // The record keeps ownership; this pointer is a borrowed view and must not outlive it.
    auto* s = dynamic_cast<UISystemSettings*>(record.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDialogTemplateForName("AlertDialog"), "AlertDialog");
    EXPECT_EQ(s->shroudTemplate, "Shroud");
    EXPECT_EQ(s->uiLockerTemplate, "UILocker");
}

}  // namespace
