/*
 * Checks how level descriptions found through an index become templates, and what is logged when
 * files are missing or damaged. Each test writes its files into a temporary folder that stands in
 * as the resource root, calls RegisterAll and then looks at the returned count, the templates and
 * the log. Missing pictures still leave a usable level, while a damaged description keeps the
 * level from being counted.
 */
#include "game/level_templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/polygon_hit_shape.h"
#include "engine/render/tiled_picture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "game/compiled_level.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// A temporary assets root holding files a test writes; the shared resources read from it meanwhile.
class LevelTemplatesTest : public testsupport::EngineTest {
  protected:
    LevelTemplatesTest() : _root(testsupport::MakeTempDir("peekaboo-level-assets")) {
        // The resources object is shared by the whole process, so its root is remembered here and
        // put back in the destructor for the tests that follow.
        _previous = engine::Resources::Shared().Root();
        engine::Resources::Shared().SetRoot(_root);
    }
    ~LevelTemplatesTest() override {
        engine::Resources::Shared().SetRoot(_previous);
        // With an error code remove_all reports failure without throwing, which matters because an
        // exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((_root / relative).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read right away.
        std::ofstream(_root / relative) << text;
    }
    // Valid text for a level with two items, at (1,1) and (2,1), each with a triangle as its
    // outline. It is static so that a lambda without captures can call it while the table of
    // damaged descriptions is built.
    static std::string Description() {
        CompiledLevel l;
        l.name = "LevelT";
        l.backgroundTemplate = "LevelTBackground";
        l.itemsTemplate = "LevelTItems";
        l.background = "Levels/LevelT/background";
        l.atlas = "Levels/LevelT/items.png";
        l.pictureSize = {10, 6};
        l.lineWidth = 0.03f;
        for (int i = 1; i <= 2; ++i) {
            CompiledItem it;
            it.name = "cat_" + std::to_string(i);
            // Ids start at 1 and must equal the item's place in the list.
            it.id = i;
            it.position = {static_cast<float>(i), 1};
            it.size = {0.5f, 0.5f};
            it.atlasRect = {0, 0, 50, 50};
            it.polygon = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0, 0.25f}};
            l.items.push_back(it);
        }
        return l.ToJson().dump();
    }
    fs::path _root;
    fs::path _previous;
};

TEST_F(LevelTemplatesTest, ALevelWithoutItsPicturesStillBuildsItsItemsAndSaysWhatIsMissing) {
    Write("Levels/index.json",
          R"({"format": "peekaboo-level-index", "version": 1, "levels": ["Levels/LevelT"]})");
    Write("Levels/LevelT/level.json", Description());
    engine::Templates& t = Rt().GetTemplates();
    // The level counts as registered although neither its atlas nor its background exists; those
    // gaps are reported in the log.
    EXPECT_EQ(LevelTemplates::RegisterAll(t), 1);
    EXPECT_TRUE(t.Has(LevelTemplates::BACKDROP_TEMPLATE));
    auto* items = t.Instantiate("LevelTItems");
    ASSERT_NE(items, nullptr);
    auto* image = items->GetComponent<LevelImage>();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->levelItems.size(), 2u);
    EXPECT_EQ(image->levelItems[1]->id, 2);
    EXPECT_EQ(image->levelItems[1]->Object().Name(), "cat_2");
    EXPECT_EQ(image->levelItems[1]->GetTransform().LocalPosition(), engine::Vector3(2, 1, 0));
    EXPECT_EQ(image->levelItems[1]->HitShape()->Points().size(), 3u);
    EXPECT_TRUE(Logs().Contains("LevelTemplates: the items atlas 'Levels/LevelT/items.png' is missing"));
    auto* background = t.Instantiate("LevelTBackground");
    ASSERT_NE(background, nullptr);
    // The component is there without a pyramid, so code using the background has to expect null.
    EXPECT_EQ(background->GetComponent<engine::TiledPicture>()->Pyramid(), nullptr);
    EXPECT_TRUE(Logs().Contains(
        "LevelTemplates: the background 'Levels/LevelT/background/pyramid.json' of LevelT is missing"));
}

TEST_F(LevelTemplatesTest, DamagedDescriptionsAreRefusedWithTheirFileAndReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not JSON", "{", "LevelTemplates: 'Levels/LevelT/level.json' is missing or not JSON"},
        {"another format", R"({"format": "something", "version": 1})",
         "LevelTemplates: 'Levels/LevelT/level.json' is not a compiled level: it is not a peekaboo-level "
         "version 1 "
         "description"},
        {"items out of order",
         [] {
             auto j = nlohmann::json::parse(Description());
             // Gives the first item the id 2, which breaks the rule that an id equals the item's
             // place.
             j["items"][0]["id"] = 2;
             return j.dump();
         }(),
         "LevelTemplates: 'Levels/LevelT/level.json' is not a compiled level: item 'cat_1' has id 2, not its "
         "place 1"},
    };
    Write("Levels/index.json",
          R"({"format": "peekaboo-level-index", "version": 1, "levels": ["Levels/LevelT"]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Levels/LevelT/level.json", c.text);
        // The same path is rewritten for each case, so text cached from the previous one must be
        // dropped. The log is cleared too, or an earlier message could satisfy the check.
        engine::Resources::Shared().ClearCache();
        Logs().Clear();
        EXPECT_EQ(LevelTemplates::RegisterAll(Rt().GetTemplates()), 0);
        EXPECT_TRUE(Logs().Contains(c.message)) << testing::PrintToString(Logs().Lines());
    }
}

// Nothing is written, so the root is empty. The backdrop template does not depend on the index and
// has to be registered all the same.
TEST_F(LevelTemplatesTest, WithoutAnIndexThereAreNoLevelPictures) {
    EXPECT_EQ(LevelTemplates::RegisterAll(Rt().GetTemplates()), 0);
    EXPECT_TRUE(Logs().Contains(
        "LevelTemplates: 'Levels/index.json' is missing or not a level index; no level pictures"));
    EXPECT_TRUE(Rt().GetTemplates().Has(LevelTemplates::BACKDROP_TEMPLATE));
}

}  // namespace
