/*
 * Compiles SVG levels and checks the result against positions and sizes worked out by hand from
 * the drawing. Level() supplies the SVG around the items under test, WriteSvg() puts it on disk,
 * and levelc::Compile() either returns the compiled level or throws levelc::CompileError. One test
 * carries on through levelc::Write() and levelc::WriteIndex() and reads the files back. The last
 * one compiles the levels of the real catalogue at the default options and uses DistanceMap to
 * measure how far each hit polygon strays from its item's mask.
 */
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

// Gives each test its own scratch folder. MakeTempDir() returns a bare path that nothing else
// owns, so the destructor has to remove the folder.
class LevelCompilerTest : public ::testing::Test {
  protected:
    LevelCompilerTest() : _dir(testsupport::MakeTempDir("peekaboo-levelc")) {}
    ~LevelCompilerTest() override {
        // With an error_code a failed removal is ignored; the throwing overload would end the
        // program from inside a destructor.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path WriteSvg(const std::string& name, const std::string& text) {
        fs::path p = _dir / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Compile() opens it. Writing the same name again replaces the old text.
        std::ofstream(p) << text;
        return p;
    }
    // With the 1600 x 1000 viewBox of Level(), a height of 600 gives a 960 x 600 pixel picture.
    // The numbers expected below depend on that scale of 0.6.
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
    // A given `root` replaces the three default attributes together, so a test that wants one
    // missing passes the other two.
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
// Covers x 700 to 760 and y 500 to 560, so its middle is at (730, 530) in SVG units.
const std::string SQUARE = R"(<rect id="cat_square" x="700" y="500" width="60" height="60"/>)";

TEST_F(LevelCompilerTest, ReadsTheLevelsDataItemsInOrderAndTheirPlaces) {
    auto r = levelc::Compile(WriteSvg("Level9.svg", Level(L_SHAPE + "\n" + SQUARE)), Small());
    EXPECT_EQ(r.id, 5);
    EXPECT_EQ(r.displayName, "test");
    // The names come from the file name, while the id and display name above come from the <svg>
    // attributes; the two differ here on purpose so that a mix-up shows.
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
    // 730 units are 438 px, 42 left of the centre at 480, so x is -0.42. Down the picture 530
    // units are 318 px, 18 below the centre at 300, and world y points up, so y is -0.18.
    EXPECT_NEAR(sq.position.x, (730 * 0.6f - 480) / 100, 0.02);
    EXPECT_NEAR(sq.position.y, (300 - 530 * 0.6f) / 100, 0.02);
    // The 60 units of the square plus half of the 3-unit stroke on either side make 63 units, or
    // 0.378. The tolerance leaves space for a few pixels of margin around the item.
    EXPECT_NEAR(sq.size.x, 63 * 0.6f / 100, 0.05);
}

TEST_F(LevelCompilerTest, AnItemPartlyBehindTheSceneIsMeasuredByWhatShows) {
    // A 100 x 100 square of which a clip path shows the left 60 units.
    std::string item =
        R"svg(<g id="cat_behind" clip-path="url(#shows)"><rect x="700" y="500" width="100" height="100"/></g>)svg";
    std::string svg = Level(item);
    // The clip path goes in ahead of the background group. It ends at x = 760 and spans the full
    // height, so it cuts the square's right side only.
    svg.insert(
        svg.find("<g id=\"background\""),
        R"svg(<defs><clipPath id="shows"><rect x="0" y="0" width="760" height="1000"/></clipPath></defs>)svg");
    auto r = levelc::Compile(WriteSvg("Level9.svg", svg), Small());
    ASSERT_EQ(r.level.items.size(), 1u);
    // What shows, its outline's outer half and 2 px of room on each side.
    EXPECT_NEAR(r.level.items[0].size.x, ((60 + 1.5f) * 0.6f + 4) / 100, 0.015);
    EXPECT_NEAR(r.level.items[0].size.y, ((100 + 3) * 0.6f + 4) / 100, 0.015);
    // The visible part runs from 698.5, the outer edge of the left stroke, to the clip at 760, and
    // its middle is 729.25. The unclipped square would have its middle at 750.
    EXPECT_NEAR(r.level.items[0].position.x, (729.25f * 0.6f - 480) / 100, 0.02);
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
    // The resource path of the thumbnail, file extension included (resources find files as named).
    EXPECT_EQ(record["preview"], "Levels/Level9/preview.png");
    EXPECT_TRUE(fs::is_regular_file(_dir / "assets" / record["preview"].get<std::string>()));
    // A double comparison is strict enough to tell 9.6 from a float 9.6 widened to double, so the
    // record has to hold the rounded decimal value.
    EXPECT_DOUBLE_EQ(record["imageSize"][0].get<double>(), 9.6);
    EXPECT_DOUBLE_EQ(record["imageSize"][1].get<double>(), 6.0);
    std::string error;
    auto level = CompiledLevel::FromJson(
        nlohmann::json::parse(std::ifstream(_dir / "assets/Levels/Level9/level.json")), error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->items.size(), 2u);
    // No temporary file may be left beside the finished ones.
    for (const auto& e : fs::recursive_directory_iterator(_dir / "assets")) {
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// One bad level and the error it must give; `what` only labels the case in a failure report.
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
        // The checks here are non-fatal, so one wrong case does not hide those after it. An
        // exception of another type is not caught and fails the test.
        try {
            levelc::Compile(svg, Small());
            ADD_FAILURE() << "compiled";
        } catch (const levelc::CompileError& e) {
            std::string m = e.what();
            // rfind() with position 0 can match only at the start, so the message must begin with
            // the file's path; the expected part may then stand anywhere.
            EXPECT_EQ(m.rfind(svg.string(), 0), 0u) << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << m;
        }
    }
}

// The SVG itself is valid, so the space in the file name is what must cause the error.
TEST_F(LevelCompilerTest, ALevelFileNameMustBeAPlainName) {
    fs::path svg = WriteSvg("my level.svg", Level(SQUARE));
    EXPECT_THROW(levelc::Compile(svg, Small()), levelc::CompileError);
}

// Distance in pixels from every pixel to the nearest covered one (a 3-4 chamfer, which never comes out
// shorter than the true distance by more than a few per cent), over the mask grown by `border` pixels.
struct DistanceMap {
    // The mask's pixel (0, 0) lies at (border, border) here; `width` and `height` include the
    // border on both sides.
    int border = 0, width = 0, height = 0;
    std::vector<float> d;
    DistanceMap(const levelc::Mask& m, int b) : border(b), width(m.width + 2 * b), height(m.height + 2 * b) {
        // Far above any real distance. If the mask covers nothing, the values stay this large and
        // the limit checks fail.
        const float inf = 1e9f;
        d.assign(static_cast<std::size_t>(width) * height, inf);
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m.At(x, y)) {
                    At(x + b, y + b) = 0;
                }
            }
        }
        // This pass carries distances right and down from neighbours already visited; the second
        // runs in reverse and brings them left and up. Both are needed, in these scan orders, for
        // a distance to travel the whole map in two passes.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Relax(x, y, -1, 0, 3);
                Relax(x, y, 0, -1, 3);
                Relax(x, y, -1, -1, 4);
                Relax(x, y, 1, -1, 4);
            }
        }
        for (int y = height - 1; y >= 0; --y) {
            for (int x = width - 1; x >= 0; --x) {
                Relax(x, y, 1, 0, 3);
                Relax(x, y, 0, 1, 3);
                Relax(x, y, 1, 1, 4);
                Relax(x, y, -1, 1, 4);
            }
        }
    }
    float& At(int x, int y) { return d[static_cast<std::size_t>(y) * width + x]; }
    // Lowers a pixel's value if the way through one neighbour is shorter; neighbours off the map
    // are skipped.
    void Relax(int x, int y, int dx, int dy, float cost) {
        int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < width && ny < height) {
            At(x, y) = std::min(At(x, y), At(nx, ny) + cost);
        }
    }
    // Pixels from mask position (x, y); beyond the grown area counts as far.
    float Distance(float x, float y) {
        // floor() rather than a plain cast, because positions in the border are negative: -0.5
        // belongs to pixel -1, and a cast would give 0.
        int px = static_cast<int>(std::floor(x)) + border, py = static_cast<int>(std::floor(y)) + border;
        if (px < 0 || py < 0 || px >= width || py >= height) {
            return 1e9f;
        }
        // A straight step costs 3 and a diagonal one 4, so dividing by 3 gives pixels: five steps
        // across are 15 / 3 = 5, one diagonal step is 1.33 against a true 1.41.
        return At(px, py) / 3.0f;
    }
};

// The levels the catalogue plays, by file name, in play order.
std::vector<std::string> ShippedLevels() {
    auto j = nlohmann::json::parse(
        std::ifstream(fs::path(ENGINE_SOURCE_DIR) / "assets/Settings/GamePlaySettings.json"));
    std::vector<std::string> names;
    for (const auto& entry : j["levelsAll"]) {
        // Keeps the last part of the entry's path, which the caller completes with ".svg".
        names.push_back(fs::path(entry.get<std::string>()).filename().string());
    }
    return names;
}

// Every shipped cat's hit polygon holds its centre and stays within two line widths of its drawing, at
// every vertex and every point inside.
TEST_F(LevelCompilerTest, ShippedItemsHitPolygonsHugTheirOutlines) {
    levelc::Options o;  // the shipped size
    o.threads = 2;
    int checked = 0;
    for (const std::string& name : ShippedLevels()) {
        fs::path svg = fs::path(ENGINE_SOURCE_DIR) / "assets/Levels" / (name + ".svg");
        auto r = levelc::Compile(svg, o);
        const float ppu = r.level.pixelsPerUnit;
        const float limit = 2 * r.level.lineWidth * ppu;  // pixels
        for (std::size_t i = 0; i < r.level.items.size(); ++i) {
            const CompiledItem& item = r.level.items[i];
            const levelc::Mask& mask = r.itemMasks[i];
            // The border is wider than the limit, so a point outside the map, which counts as far,
            // really is beyond the limit.
            DistanceMap distance(mask, static_cast<int>(limit) + 4);
            SCOPED_TRACE(std::string(name) + " " + item.name);
            // Polygon points are relative to the item's centre, so the origin is that centre.
            EXPECT_TRUE(engine::PolygonHitShape::Contains(item.polygon, {0, 0}));
            // Polygon points in mask pixels.
            auto toMask = [&](Vector2 p) {
                // World units to mask pixels: the origin moves to the middle of the mask, and y is
                // flipped because mask rows run downwards.
                return Vector2{p.x * ppu + mask.width / 2.0f, mask.height / 2.0f - p.y * ppu};
            };
            for (Vector2 p : item.polygon) {
                Vector2 q = toMask(p);
                EXPECT_LE(distance.Distance(q.x, q.y), limit) << q.x << ", " << q.y;
            }
            int outside = 0;
            // Inside the picture and the band around it the polygon may reach.
            const int b = distance.border;
            // Takes every second pixel in both directions, a quarter of them, to keep large masks
            // quick.
            for (int y = -b; y < mask.height + b; y += 2) {
                for (int x = -b; x < mask.width + b; x += 2) {
                    // The inverse of toMask, taken at the pixel's centre.
                    Vector2 world{(x + 0.5f - mask.width / 2.0f) / ppu,
                                  (mask.height / 2.0f - y - 0.5f) / ppu};
                    if (engine::PolygonHitShape::Contains(item.polygon, world) &&
                        distance.Distance(x + 0.5f, y + 0.5f) > limit) {
                        ++outside;
                    }
                }
            }
            EXPECT_EQ(outside, 0);
            ++checked;
        }
        EXPECT_GE(r.level.items.size(), 15u);
        EXPECT_LE(r.level.items.size(), 30u);
        EXPECT_TRUE(r.warnings.empty()) << testing::PrintToString(r.warnings);
    }
    // Guards against a short or empty catalogue, for which the loops above would pass without
    // checking anything. Sixteen levels with the minimum of 15 items make 240.
    EXPECT_GE(checked, 240);
}

}  // namespace
