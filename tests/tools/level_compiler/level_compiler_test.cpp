#include "tools/level_compiler/level_compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/input/polygon_hit_shape.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector2;

class LevelCompilerTest : public ::testing::Test {
  protected:
    LevelCompilerTest() : _dir(testsupport::MakeTempDir("peekaboo-levelc")) {}
    ~LevelCompilerTest() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path WriteSvg(const std::string& name, const std::string& text) {
        fs::path p = _dir / name;
        std::ofstream(p) << text;
        return p;
    }
    static levelc::Options Small() {
        levelc::Options o;
        o.pictureHeight = 600;
        o.threads = 2;
        return o;
    }
    fs::path _dir;
};

// A level in the authored form: `items` goes inside the items group, `root` onto the <svg> element.
std::string Level(const std::string& items, const std::string& root = "",
                  const std::string& background = "<rect x=\"0\" y=\"0\" width=\"1600\" height=\"1000\"/>") {
    std::string attrs =
        root.empty() ? R"(data-level-id="5" data-level-name="test" data-items-color="#FF8800")" : root;
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" )" + attrs +
           ">\n<g id=\"background\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"3\">" + background +
           "</g>\n<g id=\"items\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"3\">\n" + items +
           "\n</g>\n</svg>\n";
}

// Not convex, its middle on it.
const std::string L_SHAPE =
    R"(<path id="cat_l" d="M 200 300 L 320 300 L 320 400 L 380 400 L 380 480 L 200 480 Z"/>)";
const std::string SQUARE = R"(<rect id="cat_square" x="700" y="500" width="60" height="60"/>)";

TEST_F(LevelCompilerTest, ReadsTheLevelsDataItemsInOrderAndTheirPlaces) {
    auto r = levelc::Compile(WriteSvg("Level9.svg", Level(L_SHAPE + "\n" + SQUARE)), Small());
    EXPECT_EQ(r.id, 5);
    EXPECT_EQ(r.displayName, "test");
    EXPECT_EQ(r.level.name, "Level9");
    EXPECT_EQ(r.level.backgroundTemplate, "Level9Background");
    EXPECT_EQ(r.level.itemsTemplate, "Level9Items");
    ASSERT_EQ(r.level.items.size(), 2u);
    EXPECT_EQ(r.level.items[0].name, "cat_l");
    EXPECT_EQ(r.level.items[0].id, 1);
    EXPECT_EQ(r.level.items[1].name, "cat_square");
    EXPECT_EQ(r.level.items[1].id, 2);
    // 600 px for 1000 units: 0.6 px a unit, 100 px a world unit; the picture is centred on the origin.
    EXPECT_FLOAT_EQ(r.level.pictureSize.x, 9.6f);
    EXPECT_FLOAT_EQ(r.level.pictureSize.y, 6.0f);
    const CompiledItem& sq = r.level.items[1];
    EXPECT_NEAR(sq.position.x, (730 * 0.6f - 480) / 100, 0.02);
    EXPECT_NEAR(sq.position.y, (300 - 530 * 0.6f) / 100, 0.02);
    EXPECT_NEAR(sq.size.x, 63 * 0.6f / 100, 0.05);
}

TEST_F(LevelCompilerTest, WritesEveryFileTheGameLoads) {
    fs::path svg = WriteSvg("Level9.svg", Level(L_SHAPE + "\n" + SQUARE));
    auto r = levelc::Compile(svg, Small());
    levelc::Write(svg, r, _dir / "assets", Small());
    levelc::WriteIndex({"Level9"}, _dir / "assets");
    for (const char* f :
         {"Levels/Level9/level.json", "Levels/Level9/items.png", "Levels/Level9/preview.png",
          "Levels/Level9/background/pyramid.json", "Settings/Levels/Level9.json", "Levels/index.json"}) {
        EXPECT_TRUE(fs::is_regular_file(_dir / "assets" / f)) << f;
    }
    auto record = nlohmann::json::parse(std::ifstream(_dir / "assets/Settings/Levels/Level9.json"));
    EXPECT_EQ(record["class"], "LevelConfig");
    EXPECT_EQ(record["id"], 5);
    EXPECT_EQ(record["itemsCount"], 2);
    EXPECT_EQ(record["preview"], "Levels/Level9/preview");
    EXPECT_DOUBLE_EQ(record["imageSize"][0].get<double>(), 9.6);
    EXPECT_DOUBLE_EQ(record["imageSize"][1].get<double>(), 6.0);
    std::string error;
    auto level = CompiledLevel::FromJson(
        nlohmann::json::parse(std::ifstream(_dir / "assets/Levels/Level9/level.json")), error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->items.size(), 2u);
    EXPECT_FALSE(fs::exists(_dir / "assets/Levels/.Level9.tmp"));
}

struct Malformed {
    const char* what;
    std::string text;
    const char* message;  // part of the error, after the file name
};

TEST_F(LevelCompilerTest, RejectsEachMalformedLevelNamingTheFileAndElement) {
    const std::string ok = R"(data-level-id="5" data-level-name="test" data-items-color="#FF8800")";
    const Malformed cases[] = {
        {"not XML", "<svg><g id=\"items\">", ":1: not a well-formed SVG"},
        {"another root", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>", ": the root element is not <svg>"},
        {"no viewBox",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" " + ok + "><g id=\"background\"/><g id=\"items\"/></svg>",
         ":1: <svg>: needs a viewBox"},
        {"no level id", Level(SQUARE, R"(data-level-name="test" data-items-color="#FF8800")"),
         ":1: <svg>: data-level-id must be a whole number (got \"\")"},
        {"no level name", Level(SQUARE, R"(data-level-id="5" data-items-color="#FF8800")"),
         ":1: <svg>: data-level-name is missing"},
        {"bad colour", Level(SQUARE, R"(data-level-id="5" data-level-name="test" data-items-color="orange")"),
         ":1: <svg>: data-items-color must be #RRGGBB or #RRGGBBAA (got \"orange\")"},
        {"no background",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" )" + ok + "><g id=\"items\">" +
             SQUARE + "</g></svg>",
         ": there is no element with id=\"background\""},
        {"no items group",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" )" + ok +
             "><g id=\"background\"/></svg>",
         ": there is no element with id=\"items\""},
        {"empty items group", Level(""), ":3: <g id=\"items\">: the items group holds no item"},
        {"item without an id", Level(R"(<rect x="700" y="500" width="60" height="60"/>)"),
         ":4: <rect>: an item needs an id"},
        {"item without a shape", Level(R"(<g id="cat_ghost"><title>boo</title></g>)"),
         ":4: <g id=\"cat_ghost\">: the item has no shape"},
        {"item that draws nothing", Level(R"(<rect id="cat_flat" x="700" y="500" width="60" height="0"/>)"),
         ":4: <rect id=\"cat_flat\">: the item draws nothing"},
        {"two items with one id",
         Level(SQUARE + "\n" + R"(<circle id="cat_square" cx="900" cy="500" r="30"/>)"),
         ":4: <rect id=\"cat_square\">: the id \"cat_square\" is also used at line 5"},
        {"item too small", Level(R"(<rect id="cat_tiny" x="700" y="500" width="10" height="60"/>)"),
         "dp across at the closest zoom; at least 48 dp"},
        {"item whose middle is not on it",
         Level(R"(<path id="cat_bent" d="M 200 300 L 240 300 L 240 440 L 380 440 L 380 480 L 200 480 Z"/>)"),
         ":4: <path id=\"cat_bent\">: the middle of the item's box is not on the item"},
        {"item under the HUD", Level(R"(<rect id="cat_high" x="700" y="10" width="60" height="60"/>)"),
         ": the item lies under the HUD at the closest zoom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path svg = WriteSvg("Level9.svg", c.text);
        try {
            levelc::Compile(svg, Small());
            ADD_FAILURE() << "compiled";
        } catch (const levelc::CompileError& e) {
            std::string m = e.what();
            EXPECT_EQ(m.rfind(svg.string(), 0), 0u) << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << m;
        }
    }
}

TEST_F(LevelCompilerTest, ALevelFileNameMustBeAPlainName) {
    fs::path svg = WriteSvg("my level.svg", Level(SQUARE));
    EXPECT_THROW(levelc::Compile(svg, Small()), levelc::CompileError);
}

// Distance in pixels from (x, y) to the nearest covered pixel of the mask, looked for up to `limit`.
float DistanceToCovered(const levelc::Mask& m, float x, float y, float limit) {
    float best = limit + 1;
    int r = static_cast<int>(std::ceil(limit)) + 1;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            int px = static_cast<int>(std::floor(x)) + dx, py = static_cast<int>(std::floor(y)) + dy;
            if (m.At(px, py)) {
                float ex = px + 0.5f - x, ey = py + 0.5f - y;
                best = std::min(best, std::sqrt(ex * ex + ey * ey));
            }
        }
    }
    return best;
}

// Every shipped cat's hit polygon holds its centre and stays within two line widths of its drawing, at
// every vertex and every point inside.
TEST_F(LevelCompilerTest, ShippedItemsHitPolygonsHugTheirOutlines) {
    levelc::Options o;
    o.pictureHeight = 1000;
    o.threads = 2;
    int checked = 0;
    for (const char* name : {"Level1", "Level2", "Level3", "Level4"}) {
        fs::path svg = fs::path(ENGINE_SOURCE_DIR) / "assets/Levels" / (std::string(name) + ".svg");
        auto r = levelc::Compile(svg, o);
        const float ppu = r.level.pixelsPerUnit;
        const float limit = 2 * r.level.lineWidth * ppu;  // pixels
        for (std::size_t i = 0; i < r.level.items.size(); ++i) {
            const CompiledItem& item = r.level.items[i];
            const levelc::Mask& mask = r.itemMasks[i];
            SCOPED_TRACE(std::string(name) + " " + item.name);
            EXPECT_TRUE(engine::PolygonHitShape::Contains(item.polygon, {0, 0}));
            // Polygon points in mask pixels.
            auto toMask = [&](Vector2 p) {
                return Vector2{p.x * ppu + mask.width / 2.0f, mask.height / 2.0f - p.y * ppu};
            };
            for (Vector2 p : item.polygon) {
                Vector2 q = toMask(p);
                EXPECT_LE(DistanceToCovered(mask, q.x, q.y, limit), limit) << q.x << ", " << q.y;
            }
            int outside = 0;
            for (int y = 0; y < mask.height; y += 2) {
                for (int x = 0; x < mask.width; x += 2) {
                    Vector2 world{(x + 0.5f - mask.width / 2.0f) / ppu,
                                  (mask.height / 2.0f - y - 0.5f) / ppu};
                    if (engine::PolygonHitShape::Contains(item.polygon, world) &&
                        DistanceToCovered(mask, x + 0.5f, y + 0.5f, limit) > limit) {
                        ++outside;
                    }
                }
            }
            EXPECT_EQ(outside, 0);
            ++checked;
        }
        EXPECT_GE(r.level.items.size(), 10u);
        EXPECT_LE(r.level.items.size(), 20u);
        EXPECT_TRUE(r.warnings.empty()) << testing::PrintToString(r.warnings);
    }
    EXPECT_GE(checked, 40);
}

}  // namespace
