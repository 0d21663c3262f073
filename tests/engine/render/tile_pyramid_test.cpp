/*
 * Checks tile pyramids from the level arithmetic up to folders on disk. Generated pictures carry
 * their own coordinates in their colours, so a cut tile's texel shows which source pixel it came
 * from. The layout decides levels and tile indices, the builder cuts and halves pixels by it, and
 * an opened folder must give the same tiles as a pyramid built in memory. Broken manifests are
 * reported through the log, broken tiles through the error string of the load.
 */
#include "engine/render/tile_pyramid.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/log.h"
#include "support/engine_fixture.h"

namespace {

using engine::TileImage;
using engine::TileKey;
using engine::TilePyramid;
using engine::TilePyramidBuilder;
using engine::TilePyramidLayout;

// Every pixel distinct enough to tell where a copied texel came from.
std::vector<std::uint8_t> Pattern(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            // Red and green hold x and y modulo 256, blue the 256-pixel bands: pixel (299, 199)
            // becomes 43, 199, 1. Blue keeps the two bands apart while both are below 16.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x / 256 + 16 * (y / 256));
            p[3] = 255;
        }
    }
    return px;
}

// Coordinates count from the tile's border, so (0, 0) is a border corner and (1, 1) the first
// content pixel. The pointer is valid as long as the image's pixels are.
const std::uint8_t* At(const TileImage& t, int x, int y) {
    return &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
}

TEST(TilePyramidLayoutTest, LevelsHalveDownToOneTile) {
    struct Case {
        int width, height, tile;
        std::vector<std::array<int, 4>> levels;  // width, height, columns, rows
        int tiles;
    };
    // Columns and rows round up: 1000 x 600 in tiles of 256 needs 4 x 3. Halving goes on until
    // both sides fit one tile, so 300 x 2000 with tiles of 512 continues for its height alone. The
    // tile count sums all levels: 12 + 4 + 1 = 17.
    const Case cases[] = {
        {8192,
         8192,
         512,
         {{8192, 8192, 16, 16}, {4096, 4096, 8, 8}, {2048, 2048, 4, 4}, {1024, 1024, 2, 2}, {512, 512, 1, 1}},
         341},
        {1000, 600, 256, {{1000, 600, 4, 3}, {500, 300, 2, 2}, {250, 150, 1, 1}}, 17},
        {300, 2000, 512, {{300, 2000, 1, 4}, {150, 1000, 1, 2}, {75, 500, 1, 1}}, 7},
        {100, 100, 512, {{100, 100, 1, 1}}, 1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto layout = TilePyramidLayout::Make(c.width, c.height, c.tile, error);
        ASSERT_TRUE(layout) << error;
        // An assertion, because the loop below indexes the expected levels by the layout's count.
        ASSERT_EQ(layout->LevelCount(), static_cast<int>(c.levels.size())) << c.width << "x" << c.height;
        for (int i = 0; i < layout->LevelCount(); ++i) {
            const auto& l = layout->Level(i);
            EXPECT_EQ((std::array<int, 4>{l.width, l.height, l.columns, l.rows}),
                      c.levels[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(layout->TileCount(), c.tiles);
        for (int i = 0; i < layout->TileCount(); ++i) {
            EXPECT_EQ(layout->IndexOf(layout->KeyOf(i)), i);
        }
    }
    std::string error;
    EXPECT_FALSE(TilePyramidLayout::Make(0, 10, 512, error));
    EXPECT_FALSE(TilePyramidLayout::Make(10, 10, 8, error));
    EXPECT_FALSE(TilePyramidLayout::Make(10, 10, 5000, error));
    EXPECT_EQ(error, "tile size 5000 is outside 16..4094");
}

TEST(TilePyramidBuilderTest, TilesCarryTheirNeighboursPixelsAsABorder) {
    const int w = 300, h = 200;
    auto px = Pattern(w, h);
    std::string error;
    auto layout = *TilePyramidLayout::Make(w, h, 128, error);
    // Tile (1, 0): content x 128..255, y 0..127; its border reaches x 127 and 256, y 128, and repeats
    // row 0 above the picture's top edge.
    TileImage t = TilePyramidBuilder::Cut(layout, {0, 1, 0}, w, h, px);
    // 128 content pixels and a border pixel on each side. Texel (i, j) of this tile is picture
    // pixel (127 + i, j - 1), so column 129 is x 256.
    ASSERT_EQ(t.width, 130);
    ASSERT_EQ(t.height, 130);
    EXPECT_EQ(At(t, 1, 1)[0], 128);    // first content pixel
    EXPECT_EQ(At(t, 0, 1)[0], 127);    // left border: the left neighbour's last column
    EXPECT_EQ(At(t, 129, 1)[0], 0);    // right border: x 256 (wraps to 0 in the red byte)
    EXPECT_EQ(At(t, 129, 1)[2], 1);    // ... in the second 256-pixel band
    EXPECT_EQ(At(t, 5, 129)[1], 128);  // bottom border: row 128
    EXPECT_EQ(At(t, 5, 0)[1], 0);      // top border repeats row 0
    // The last tile is narrower and repeats the picture's last column and row.
    TileImage last = TilePyramidBuilder::Cut(layout, {0, 2, 1}, w, h, px);
    // Column 2 starts at x 256 and leaves 300 - 256 = 44 pixels; row 1 starts at y 128 and leaves
    // 72.
    ASSERT_EQ(last.width, 44 + 2);
    ASSERT_EQ(last.height, 72 + 2);
    // Content ends at texel 44, which is x 299; texel 45 is the border repeating it. The cast
    // wraps 299 to 43, as the pattern does.
    EXPECT_EQ(At(last, 45, 10)[0], static_cast<std::uint8_t>(299));
    EXPECT_EQ(At(last, 10, 73)[1], 199);
}

TEST(TilePyramidBuilderTest, HalvingAveragesWithAlphaWeightAndKeepsOddEdges) {
    // 3x1: an opaque red, a transparent green, an opaque blue; the odd last column stands alone.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255};
    int w = 0, h = 0;
    std::vector<std::uint8_t> out;
    TilePyramidBuilder::Halve(3, 1, px, w, h, out);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);
    // The clear texel has no weight in the colour, so red stays 255, while alpha is the plain
    // mean: 127.5, rounded to 128.
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 4)),
              (std::vector<std::uint8_t>{255, 0, 0, 128}));  // no green bleeds in from the clear texel
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin() + 4, out.end())),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST(TilePyramidTest, AFolderRoundTripsThroughTheManifestAndPngTiles) {
    auto dir = testsupport::MakeTempDir("pyramid");
    const int w = 300, h = 200;
    auto px = Pattern(w, h);
    std::string error;
    ASSERT_TRUE(TilePyramidBuilder::WriteFolder(dir / "p", w, h, px, 128, 3, error)) << error;
    auto pyramid = TilePyramid::Open(dir / "p");
    ASSERT_TRUE(pyramid);
    const auto& layout = pyramid->Layout();
    EXPECT_EQ(layout.LevelCount(), 3);  // 300x200, 150x100, 75x50
    auto memory = TilePyramid::FromImage(w, h, px, 128);
    ASSERT_TRUE(memory);
    // Going through every index also compares the halved levels, not just the full picture. PNG is
    // lossless, so the bytes must be equal.
    for (int i = 0; i < layout.TileCount(); ++i) {
        TileKey key = layout.KeyOf(i);
        TileImage fromDisk, fromMemory;
        ASSERT_TRUE(pyramid->Source().Load(key, fromDisk, error)) << error;
        ASSERT_TRUE(memory->Source().Load(key, fromMemory, error)) << error;
        EXPECT_EQ(fromDisk.width, fromMemory.width);
        EXPECT_EQ(fromDisk.rgba, fromMemory.rgba)
            << "tile " << key.level << "/" << key.column << "_" << key.row;
    }
    TileImage none;
    // The levels here are 0 to 2, so level 5 has to be refused.
    EXPECT_FALSE(pyramid->Source().Load({5, 0, 0}, none, error));
    std::filesystem::remove_all(dir);
}

TEST(TilePyramidTest, BadFoldersAndTilesGiveClearErrors) {
    engine::ScopedLogCapture logs;
    auto dir = testsupport::MakeTempDir("pyramid");
    EXPECT_FALSE(TilePyramid::Open(dir / "missing"));
    struct Case {
        const char* manifest;
        const char* error;
    };
    // From the version case on, the manifests get past one check after another. In the last one a
    // 10 x 10 picture with tiles of 512 has one level, which the empty list does not match.
    const Case cases[] = {
        {"not json", "is not JSON"},
        {R"({"format":"other","version":1})", "is not a tile-pyramid"},
        {R"({"format":"-tile-pyramid","version":1})", "is not a tile-pyramid"},
        // The tag of manifests written before it was neutral reads on: the next errors are about the fields.
        {R"({"format":"peekaboo-tile-pyramid","version":2})", "has a version other than 1"},
        {R"({"format":"peekaboo-tile-pyramid","version":1,"width":"big"})",
         "lacks width, height, tileSize or border"},
        {R"({"format":"peekaboo-tile-pyramid","version":1,"width":10,"height":10,"tileSize":512,"border":2})",
         "has a border of 2, not 1"},
        {R"({"format":"peekaboo-tile-pyramid","version":1,"width":-4,"height":10,"tileSize":512,"border":1})",
         "picture size -4x10 is outside 1..262144"},
        {R"({"format":"peekaboo-tile-pyramid","version":1,"width":10,"height":10,"tileSize":512,"border":1,"levels":[]})",
         "lists levels that do not match 1 levels"},
    };
    for (const Case& c : cases) {
        logs.Clear();
        // The stream is a temporary, closed at the end of this statement, so the whole manifest is
        // on disk before Open reads it.
        std::ofstream(dir / "pyramid.json", std::ios::trunc) << c.manifest;
        EXPECT_FALSE(TilePyramid::Open(dir)) << c.manifest;
        ASSERT_EQ(logs.Lines(engine::LogLevel::Error).size(), 1u) << c.manifest;
        EXPECT_NE(logs.Lines(engine::LogLevel::Error)[0].find(c.error), std::string::npos)
            << logs.Lines(engine::LogLevel::Error)[0];
    }
    // A tile file that is not a PNG, or of the wrong size, is a load error, never a crash.
    std::string error;
    // Tiles of 32 cut this picture into 2 x 2, the lower row 16 pixels high. With borders, tile
    // 1_0 is 34x34 and tile 1_1 is 34x18.
    auto px = Pattern(64, 48);
    ASSERT_TRUE(TilePyramidBuilder::WriteFolder(dir / "p", 64, 48, px, 32, 1, error));
    auto pyramid = TilePyramid::Open(dir / "p");
    ASSERT_TRUE(pyramid);
    std::ofstream(dir / "p" / "0" / "0_0.png", std::ios::trunc) << "garbage";
    TileImage t;
    EXPECT_FALSE(pyramid->Source().Load({0, 0, 0}, t, error));
    EXPECT_NE(error.find("cannot decode"), std::string::npos) << error;
    // A valid PNG of the wrong size gets past decoding, so the size comparison has to catch it.
    std::filesystem::copy_file(dir / "p" / "0" / "1_0.png", dir / "p" / "0" / "1_1.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(pyramid->Source().Load({0, 1, 1}, t, error));
    EXPECT_EQ(error, "tile 0/1_1 is 34x34, expected 34x18");
    std::filesystem::remove_all(dir);
}

}  // namespace
