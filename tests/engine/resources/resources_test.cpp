/*
 * Runs Resources against a throwaway assets folder: each fixture test writes real files, asks for
 * them by path, then checks both the returned value and the captured log. The log matters as much
 * as the result, because a missing resource must stay silent while malformed JSON and rejected
 * paths must leave an error line. The cache is shared state within a test, so rewriting a file is
 * not enough to see its new text. The last test leaves the fixture aside and checks how the
 * default root follows an environment variable.
 */
#include "engine/resources/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "support/test_env.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root sits one level below the scratch folder, which leaves room for files that exist
        // but lie outside it.
        _root = _dir / "assets";
        fs::create_directories(_root / "Settings");
        _resources.SetRoot(_root);
    }
    void Write(const fs::path& relative, const std::string& text) {
        fs::path path = _root / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next lookup. Truncation lets a test write the same file again with shorter text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // Declaration order matters here: _dir is initialised from _scratch, so _scratch has to come
    // first.
    testsupport::TempDir _scratch{"resources"};
    const fs::path _dir = _scratch.Path();
    fs::path _root;
    Resources _resources{fs::path()};
    ScopedLogCapture _log;
};

TEST_F(ResourcesTest, PathIsTriedAsGivenThenJsonThenTxt) {
    Write("Settings/CoreSettings.json", R"({"Framerate": 60})");
    Write("Localization/text_EN.txt", "plain");
    Write("Both", "bare");
    Write("Both.json", "json");
    Write("Both.txt", "txt");
    Write("Pair.json", "json");
    Write("Pair.txt", "txt");
    struct Case {
        const char* path;
        std::optional<std::string> want;
    };
    // "Pair" has no bare file, so .json wins over .txt. The last row shows that suffixes are added
    // and not swapped: CoreSettings.txt must not fall back to CoreSettings.json.
    const Case cases[] = {
        {"Settings/CoreSettings", R"({"Framerate": 60})"},
        {"Settings/CoreSettings.json", R"({"Framerate": 60})"},
        {"Localization/text_EN", "plain"},
        {"Both", "bare"},
        {"Pair", "json"},
        {"Settings", std::nullopt},  // a folder is not a resource
        {"Missing/Thing", std::nullopt},
        {"Settings/CoreSettings.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_resources.LoadText(c.path), c.want) << c.path;
        EXPECT_EQ(_resources.Exists(c.path), c.want.has_value()) << c.path;
    }
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty()) << "a missing resource is not an error";
}

TEST_F(ResourcesTest, LoadJsonParsesAndMalformedJsonNamesFileAndPosition) {
    Write("Good.json", R"({"list": [1, 2], "name": "cat"})");
    // The bad character is the bracket on the third line. The first two lines take 2 and 10 bytes
    // with their newlines, and the bracket is the 8th character of its line, hence column 8 and
    // byte 12 + 8 = 20, both counted from one.
    Write("Bad.json", R"({
  "a": 1,
  "b": ]
}
)");
    Write("Empty.json", "");

    auto good = _resources.LoadJson("Good");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ((*good)["name"], "cat");
    EXPECT_EQ((*good)["list"].size(), 2u);

    EXPECT_FALSE(_resources.LoadJson("Bad").has_value());
    auto errors = _log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    std::string file = (_root / "Bad.json").string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the parser's own wording free.
    EXPECT_EQ(
        errors[0].rfind("Resources: malformed JSON in '" + file + "' at line 3, column 8 (byte 20): ", 0), 0u)
        << errors[0];

    _log.Clear();
    // An empty file was found and is malformed, so it logs an error; the missing file below logs
    // none.
    EXPECT_FALSE(_resources.LoadJson("Empty").has_value());
    EXPECT_EQ(_log.Lines(LogLevel::Error).size(), 1u);

    _log.Clear();
    EXPECT_FALSE(_resources.LoadJson("Missing").has_value());
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty());
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRejected) {
    // Real files outside the root, so a lookup that followed the path would find something.
    std::ofstream(_dir / "outside.json") << "{}";
    Write("Settings/inner.json", "{}");
    const std::string rejected[] = {"../outside",
                                    "Settings/../../outside",
                                    "..",
                                    "/etc/hostname",
                                    (_dir / "outside.json").string(),
                                    "Settings\\..\\..\\outside",
                                    ""};
    for (const auto& path : rejected) {
        // Clearing on each round makes errors[0] belong to the current path.
        _log.Clear();
        EXPECT_FALSE(_resources.LoadText(path).has_value()) << path;
        EXPECT_FALSE(_resources.Exists(path)) << path;
        EXPECT_FALSE(_resources.LoadJson(path).has_value()) << path;
        auto errors = _log.Lines(LogLevel::Error);
        ASSERT_FALSE(errors.empty()) << path;
        EXPECT_EQ(errors[0].rfind("Resources: rejected path '" + path + "': ", 0), 0u) << errors[0];
    }
    // Dots that do not climb are ordinary names.
    Write("a..b/....json", "dots");
    _log.Clear();
    // The .json suffix turns "a..b/..." into "a..b/....json", the file written above.
    EXPECT_EQ(_resources.LoadText("a..b/..."), "dots");
    EXPECT_EQ(_resources.LoadText("Settings/./inner"), "{}");
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty());
}

TEST_F(ResourcesTest, CacheHoldsTextUntilClearedOrUnloaded) {
    Write("Value.txt", "first");
    EXPECT_EQ(_resources.LoadText("Value"), "first");
    Write("Value.txt", "second");
    // The old text proves that the second read came from the cache and not from the disk.
    EXPECT_EQ(_resources.LoadText("Value"), "first");
    EXPECT_EQ(_resources.CachedCount(), 1u);

    _resources.ClearCache();
    EXPECT_EQ(_resources.LoadText("Value"), "second");

    Write("Value.txt", "third");
    int raised = 0;
    Event<>::Handler onUnload([&] {
        ++raised;
        EXPECT_EQ(_resources.CachedCount(), 1u) << "holders hear of the unload before the cache empties";
    });
    _resources.UnloadingUnused().Subscribe(onUnload);
    _resources.UnloadUnused();
    // Without this count, a handler that never ran would skip its own check unnoticed.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(_resources.CachedCount(), 0u);
    EXPECT_EQ(_resources.LoadText("Value"), "third");

    // A new root must not serve the old root's texts.
    fs::create_directories(_dir / "other");
    std::ofstream(_dir / "other" / "Value.txt") << "other root";
    // "Value" is still cached as "third" at this point, so the next read passes only if changing
    // the root drops cached texts.
    _resources.SetRoot(_dir / "other");
    EXPECT_EQ(_resources.LoadText("Value"), "other root");
}

TEST(ResourcesRoot, EnvironmentOverridesTheRepositoryAssets) {
    // The optional lets the first guard end before the second begins, so the two never overlap.
    std::optional<testsupport::ScopedEnv> root;
    root.emplace(Resources::ROOT_ENVIRONMENT_VARIABLE, std::nullopt);
    EXPECT_EQ(Resources::DefaultRoot(), fs::path(ENGINE_SOURCE_DIR) / "assets");
    EXPECT_EQ(Resources().Root(), fs::path(ENGINE_SOURCE_DIR) / "assets");
    root.reset();
    root.emplace(Resources::ROOT_ENVIRONMENT_VARIABLE, "/opt/game/assets");
    // The second answer differs within one process, so the variable has to be read on each call
    // and not remembered from the first.
    EXPECT_EQ(Resources::DefaultRoot(), fs::path("/opt/game/assets"));
    EXPECT_EQ(Resources().Root(), fs::path("/opt/game/assets"));
}

}  // namespace
}  // namespace engine
