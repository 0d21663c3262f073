// Arbitrary bytes as a tile pyramid's manifest (pyramid.json): opening must never crash, a pyramid it
// opens must have the geometry its manifest states (sizes halving down to one tile, a flat tile numbering
// with no gap or overlap, every tile's parent inside the next level) and the manifest written for that
// geometry must open to the same layout. The first bytes are also tried as a size and tile size directly,
// the checks the manifest reader relies on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/render/tile_pyramid.h"
#include "fuzz/fuzz_support.h"

using engine::TileKey;
using engine::TilePyramid;
using engine::TilePyramidBuilder;
using engine::TilePyramidLayout;

namespace {

namespace fs = std::filesystem;

void Require(bool condition, const char* what) {
    fuzz::Require("tile pyramid manifest", condition, what);
}

fs::path g_folder;

// Checks a few tiles of each level rather than all: a big picture has millions of tiles.
void CheckLayout(const TilePyramidLayout& l, int width, int height, int tileSize) {
    Require(l.Width() == width && l.Height() == height && l.TileSize() == tileSize, "the stated geometry");
    Require(l.LevelCount() >= 1, "at least one level");
    long long count = 0;
    for (int i = 0; i < l.LevelCount(); ++i) {
        const engine::PyramidLevel& v = l.Level(i);
        Require(v.width >= 1 && v.height >= 1, "levels are not empty");
        if (i > 0) {
            Require(v.width == (l.Level(i - 1).width + 1) / 2 && v.height == (l.Level(i - 1).height + 1) / 2,
                    "each level halves the one before, rounded up");
        }
        Require(static_cast<long long>(v.columns) * tileSize >= v.width &&
                    static_cast<long long>(v.columns - 1) * tileSize < v.width,
                "columns cover the width");
        Require(static_cast<long long>(v.rows) * tileSize >= v.height &&
                    static_cast<long long>(v.rows - 1) * tileSize < v.height,
                "rows cover the height");
        Require(v.firstTile == count, "tile numbering has no gap or overlap");
        count += static_cast<long long>(v.columns) * v.rows;
        const bool last = i + 1 == l.LevelCount();
        Require(last == (v.columns == 1 && v.rows == 1), "only the last level is one tile");
        for (TileKey k :
             {TileKey{i, 0, 0}, TileKey{i, v.columns - 1, v.rows - 1}, TileKey{i, v.columns / 2, 0}}) {
            Require(l.Contains(k), "a tile of the level is in the pyramid");
            Require(l.KeyOf(l.IndexOf(k)) == k, "a tile's index names it");
            int x = 0, y = 0, w = 0, h = 0;
            l.Content(k, x, y, w, h);
            Require(
                w >= 1 && h >= 1 && w <= tileSize && h <= tileSize && x + w <= v.width && y + h <= v.height,
                "a tile's content is inside its level");
            Require(last || l.Contains(TilePyramidLayout::Parent(k)), "a tile's parent is in the pyramid");
        }
        Require(!l.Contains({i, v.columns, 0}) && !l.Contains({i, 0, v.rows}), "nothing beyond the level");
    }
    Require(count == l.TileCount(), "the tile count is the levels' sum");
    Require(!l.Contains({l.LevelCount(), 0, 0}) && !l.Contains({-1, 0, 0}), "no level beyond the pyramid");
}

std::shared_ptr<TilePyramid> OpenText(const char* data, std::size_t size) {
    {
        std::ofstream out(g_folder / TilePyramid::kManifestName, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
    }
    return TilePyramid::Open(g_folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    // A memory-backed folder when there is one: a file write per input is most of the cost.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_folder = base / ("peekaboo-pyramid-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(g_folder);
    std::atexit([] {
        std::error_code e;
        fs::remove_all(g_folder, e);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 12) {
        std::int32_t v[3];
        std::memcpy(v, data, sizeof v);
        std::string error;
        auto layout = TilePyramidLayout::Make(v[0], v[1], v[2], error);
        Require(layout.has_value() == error.empty(), "a refused size says why, an accepted one does not");
        if (layout) {
            CheckLayout(*layout, v[0], v[1], v[2]);
        }
    }

    auto pyramid = OpenText(reinterpret_cast<const char*>(data), size);
    if (!pyramid) {
        return 0;
    }
    const TilePyramidLayout& layout = pyramid->Layout();
    CheckLayout(layout, layout.Width(), layout.Height(), layout.TileSize());
    const std::string stored = TilePyramidBuilder::ManifestText(layout);
    auto again = OpenText(stored.data(), stored.size());
    Require(again != nullptr, "the written manifest opens");
    Require(again->Layout().Width() == layout.Width() && again->Layout().Height() == layout.Height() &&
                again->Layout().TileSize() == layout.TileSize() &&
                again->Layout().TileCount() == layout.TileCount(),
            "the written manifest opens to the same layout");
    Require(TilePyramidBuilder::ManifestText(again->Layout()) == stored, "the written manifest is stable");
    return 0;
}
