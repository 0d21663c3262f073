#include "tools/level_compiler/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "tools/level_compiler/level_compiler.h"

namespace {

namespace fs = std::filesystem;

class LevelReportTest : public ::testing::Test {
  protected:
    LevelReportTest() : _dir(testsupport::MakeTempDir("peekaboo-report")) {}
    ~LevelReportTest() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path WriteSvg(const std::string& text) {
        fs::path p = _dir / "Level9.svg";
        std::ofstream(p) << text;
        return p;
    }
    static levelc::Options Small() {
        levelc::Options o;
        o.pictureHeight = 600;
        o.threads = 2;
        o.writePyramid = false;
        return o;
    }
    // Compiles and writes the level; the report, or the error's text.
    std::string Run(const std::string& svgText, levelc::LevelReport& report) {
        fs::path svg = WriteSvg(svgText);
        try {
            auto r = levelc::Compile(svg, Small());
            levelc::Write(svg, r, _dir / "assets", Small(), &report);
        } catch (const levelc::CompileError& e) {
            return e.what();
        }
        return {};
    }
    fs::path _dir;
};

// A scene of `background` and the items, with a hatch pattern to draw busy areas with.
std::string Level(const std::string& items, const std::string& background) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" data-level-id="5" )"
           R"(data-level-name="test" data-items-color="#FF8800">
<defs><pattern id="hatch" patternUnits="userSpaceOnUse" width="12" height="12"><rect width="12" height="12" fill="#fff"/>)"
           R"(<path d="M 0 12 L 12 0" stroke="#000" stroke-width="2"/></pattern>
<clipPath id="left"><rect x="0" y="0" width="530" height="1000"/></clipPath></defs>
<g id="background" fill="#fff" stroke="#000" stroke-width="3">)" +
           background + "</g>\n<g id=\"items\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"3\">\n" + items +
           "\n</g>\n</svg>\n";
}

// An outlined "cat": a box with a few inner lines.
std::string Cat(const std::string& id, int x, int y, const std::string& extra = "") {
    return "<g id=\"" + id + "\"" + extra + "><rect x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"60\" height=\"60\"/><path d=\"M " + std::to_string(x + 15) + " " +
           std::to_string(y + 20) + " h 30 M " + std::to_string(x + 15) + " " + std::to_string(y + 40) +
           " h 30\"/></g>";
}

const std::string BUSY = R"svg(<rect x="0" y="0" width="1600" height="1000" fill="url(#hatch)"/>)svg";

TEST_F(LevelReportTest, MeasuresEachCatsSizeShareShownAndStandOut) {
    std::string items = Cat("cat_plain", 300, 300) +
                        Cat("cat_behind", 500, 300, R"svg( clip-path="url(#left)")svg") +
                        Cat("cat_third", 900, 500);
    levelc::LevelReport rep;
    ASSERT_EQ(Run(Level(items, BUSY), rep), "");
    ASSERT_EQ(rep.items.size(), 3u);
    EXPECT_EQ(rep.name, "Level9");
    EXPECT_EQ(rep.displayName, "test");
    const auto& plain = rep.items[0];
    // 60 units plus its outline and the 2 px of room: the start zoom shows 1000 units on 640 dp.
    EXPECT_NEAR(plain.startDp, (63 * 0.6 + 4) / 600 * 640, 1.0);
    EXPECT_NEAR(plain.closestDp, plain.startDp * 3, 0.01);
    EXPECT_DOUBLE_EQ(plain.visibleShare, 1.0);
    // The clip shows the left 30 of its 60 units: about half its ink.
    EXPECT_NEAR(rep.items[1].visibleShare, 0.5, 0.12);
    EXPECT_LT(rep.items[1].startDp, plain.startDp);
    // A white box with two lines on a hatched wall is emptier than its ring: it stands out as a hole.
    EXPECT_GT(plain.inkRing, plain.inkInside);
    EXPECT_GT(plain.standOut, 1.2);
    EXPECT_TRUE(rep.failures.empty()) << testing::PrintToString(rep.failures);
    std::vector<double> standOuts{rep.items[0].standOut, rep.items[1].standOut, rep.items[2].standOut};
    std::sort(standOuts.begin(), standOuts.end());
    EXPECT_DOUBLE_EQ(rep.standOut.median, standOuts[1]);
    EXPECT_DOUBLE_EQ(rep.standOut.max, standOuts[2]);
    EXPECT_GT(rep.score, 0);
    EXPECT_TRUE(fs::is_regular_file(_dir / "assets/Levels/Level9/report.json"));
}

struct Unfair {
    const char* what;
    std::string items;
    std::string background;
    const char* message;
};

TEST_F(LevelReportTest, FailsALevelWhereACatIsOverAnotherOrAGiveaway) {
    std::string calm;
    for (int i = 0; i < 5; ++i) {
        calm += Cat("cat_" + std::to_string(i), 200 + i * 200, 300);
    }
    const Unfair cases[] = {
        {"a cat over another", Cat("cat_a", 300, 300) + Cat("cat_b", 330, 320), BUSY, "cat_a overlaps cat_b"},
        {"a black blob among outlined cats on a hatched wall",
         calm + R"svg(<rect id="cat_blob" x="700" y="600" width="60" height="60" fill="#000"/>)svg", BUSY,
         "cat_blob stands out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        levelc::LevelReport rep;
        std::string error = Run(Level(c.items, c.background), rep);
        EXPECT_NE(error.find("the level is not fair"), std::string::npos) << error << levelc::ReportJson(rep);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(_dir / "assets/Levels/Level9")) << "nothing of an unfair level is written";
    }
}

TEST(LevelReport, CatDifficultyGrowsWithSmallnessHidingAndBlendingIn) {
    struct Case {
        double startDp, visible, standOut, expected;
    };
    const Case cases[] = {
        {60, 1.0, 3.0, 0.0},  // big, whole, standing out: nothing to it
        {12, 1.0, 3.0, 4.0},  // tiny
        {60, 0.0, 3.0, 3.0},  // all hidden (as a limit)
        {60, 1.0, 1.0, 3.0},  // blends in fully
        {32, 0.5, 1.5, 2.0 + 1.5 + 1.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(levelc::CatDifficulty(c.startDp, c.visible, c.standOut), c.expected, 1e-9)
            << c.startDp << " " << c.visible << " " << c.standOut;
    }
    auto s = levelc::SpreadOf({3, 1, 2, 10});
    EXPECT_DOUBLE_EQ(s.median, 2.5);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.max, 10);
}

// The compiled catalogue (the build's levels target writes each level's report.json): fair, 15 to 30
// cats a level and 240 in all, and a ramp: the first picture the gentlest, the last the hardest, any step
// back a small one.
TEST(LevelReport, ShippedCatalogueIsFairAndRamps) {
    auto settings = nlohmann::json::parse(
        std::ifstream(fs::path(ENGINE_SOURCE_DIR) / "assets/Settings/GamePlaySettings.json"));
    std::vector<double> scores;
    std::size_t cats = 0;
    for (const auto& entry : settings["levelsAll"]) {
        std::string name = fs::path(entry.get<std::string>()).filename().string();
        fs::path file = fs::path(ENGINE_SOURCE_DIR) / "assets/Levels" / name / "report.json";
        ASSERT_TRUE(fs::is_regular_file(file)) << file << " (build the levels target)";
        auto rep = nlohmann::json::parse(std::ifstream(file));
        SCOPED_TRACE(name);
        EXPECT_TRUE(rep["failures"].empty());
        EXPECT_GE(rep["cats"].get<int>(), 15);
        EXPECT_LE(rep["cats"].get<int>(), 30);
        cats += rep["cats"].get<std::size_t>();
        for (const auto& item : rep["items"]) {
            EXPECT_GE(item["closestDp"].get<double>(), levelc::MIN_ITEM_DP) << item["name"];
        }
        scores.push_back(rep["score"].get<double>());
    }
    ASSERT_GE(scores.size(), 12u);
    EXPECT_GE(cats, 240u);
    for (std::size_t i = 1; i < scores.size(); ++i) {
        EXPECT_GT(scores[i], scores[0]) << "level " << i + 1;
        EXPECT_LT(scores[i - 1], scores.back()) << "level " << i;
        EXPECT_GT(scores[i], scores[i - 1] - 1.0) << "a step back from level " << i << " to " << i + 1;
    }
}

}  // namespace
