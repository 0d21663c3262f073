#pragma once
// A big picture stored as a tile pyramid: level 0 is the full resolution, each next level half the size
// of the one before (rounded up), down to the first level that fits one tile. Every level is cut into
// square tiles of `TileSize` pixels (the last column and row may be narrower); each stored tile carries a
// one-pixel border copied from its neighbours (edge pixels repeated at the picture's edge), so linear
// filtering across a tile edge reads the same texels as it would inside one big image and shows no seam.
// Rows count from the top, as images are stored. The folder format is in docs/tile_pyramid.md.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TileKey {
    int level = 0;
    int column = 0;
    int row = 0;
    bool operator==(const TileKey&) const = default;
};

struct PyramidLevel {
    int width = 0, height = 0;  // pixels
    int columns = 0, rows = 0;
    int firstTile = 0;  // index of the level's tile (0, 0) in the pyramid's flat tile numbering
};

// A tile's pixels as stored: (content width + 2 borders) x (content height + 2 borders), RGBA, top row first.
struct TileImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class TilePyramidLayout {
  public:
    static constexpr int kDefaultTileSize = 512;  // pixels
    static constexpr int kBorder = 1;             // pixels on every side of a stored tile
    // A stored tile (content and borders) must fit the smallest texture limit we draw with.
    static constexpr int kMaxTileSize = 4096 - 2 * kBorder;  // pixels
    static constexpr int kMaxSide = 1 << 18;                 // pixels; beyond this sizes overflow int maths

    // The geometry of a `width` x `height` picture cut in `tileSize` tiles; none (with `error` set) for
    // sizes out of range.
    static std::optional<TilePyramidLayout> Make(int width, int height, int tileSize, std::string& error);

    int Width() const { return _levels[0].width; }
    int Height() const { return _levels[0].height; }
    int TileSize() const { return _tileSize; }
    int LevelCount() const { return static_cast<int>(_levels.size()); }
    const PyramidLevel& Level(int level) const { return _levels[static_cast<std::size_t>(level)]; }
    int TileCount() const { return _tileCount; }
    bool Contains(const TileKey& key) const;
    // Flat index of a tile (level by level, rows top to bottom, columns left to right).
    int IndexOf(const TileKey& key) const {
        const PyramidLevel& l = Level(key.level);
        return l.firstTile + key.row * l.columns + key.column;
    }
    TileKey KeyOf(int index) const;
    // The tile's content in its level's pixels (x from the left, y from the top): x, y, width, height.
    void Content(const TileKey& key, int& x, int& y, int& width, int& height) const;
    // The tile of `level` - 1 ... that covers the same area: the parent one level coarser.
    static TileKey Parent(const TileKey& key) { return {key.level + 1, key.column / 2, key.row / 2}; }

  private:
    int _tileSize = kDefaultTileSize;
    int _tileCount = 0;
    std::vector<PyramidLevel> _levels;
};

// Where a pyramid's tiles come from. Load may be called from a worker thread, for different tiles at once.
// Read and Decode are Load in two steps, for a cache whose workers must not touch files (in a browser a
// worker's file access waits for the main thread): Read, on the main thread, fetches what Decode needs;
// Decode, on any thread, makes the image of it. A source that does not split leaves both alone: Read then
// fetches nothing and Decode is Load.
class ITileSource {
  public:
    virtual ~ITileSource() = default;
    // False with `error` set when the tile cannot be read or is not the size the layout says.
    virtual bool Load(const TileKey& key, TileImage& out, std::string& error) const = 0;
    virtual bool Read(const TileKey& key, std::vector<std::uint8_t>& bytes, std::string& error) const;
    // `bytes` are what Read gave; they may be consumed.
    virtual bool Decode(const TileKey& key, std::vector<std::uint8_t>& bytes, TileImage& out,
                        std::string& error) const;
    // False while the tile is on its way (its file not handed over yet, see engine/resources/file_fetch.h):
    // it is not asked for, nor counted failed, and a coarser tile stands in. Main thread only.
    virtual bool Available(const TileKey&) const { return true; }
};

// A pyramid: its layout and the source of its tiles.
class TilePyramid {
  public:
    static constexpr const char* kManifestName = "pyramid.json";
    static constexpr const char* kFormatName = "tile-pyramid";
    // Manifests written before the tag was neutral carry a program's prefix ("<name>-tile-pyramid"); they
    // are the same format and still read.
    static bool IsFormatName(std::string_view tag);
    static constexpr int kFormatVersion = 1;

    TilePyramid(TilePyramidLayout layout, std::unique_ptr<ITileSource> source)
        : _layout(std::move(layout)), _source(std::move(source)) {}

    // Reads a pyramid folder's manifest; its tiles are read on demand. Null with an error line when the
    // folder or manifest is missing or malformed.
    static std::shared_ptr<TilePyramid> Open(const std::filesystem::path& folder);
    // Builds a pyramid of an RGBA image in memory (tests, generated pictures). Null with an error line on
    // a bad size.
    static std::shared_ptr<TilePyramid> FromImage(int width, int height,
                                                  const std::vector<std::uint8_t>& rgba,
                                                  int tileSize = TilePyramidLayout::kDefaultTileSize);

    const TilePyramidLayout& Layout() const { return _layout; }
    const ITileSource& Source() const { return *_source; }

  private:
    TilePyramidLayout _layout;
    std::unique_ptr<ITileSource> _source;
};

// Tiles kept in memory, as built.
class MemoryTileSource final : public ITileSource {
  public:
    explicit MemoryTileSource(std::vector<TileImage> tiles) : _tiles(std::move(tiles)) {}
    bool Load(const TileKey& key, TileImage& out, std::string& error) const override;
    void SetLayout(const TilePyramidLayout& layout) { _layout = layout; }

  private:
    std::optional<TilePyramidLayout> _layout;
    std::vector<TileImage> _tiles;  // by flat index
};

// Tiles read from "<folder>/<level>/<column>_<row>.png".
class FolderTileSource final : public ITileSource {
  public:
    FolderTileSource(std::filesystem::path folder, TilePyramidLayout layout)
        : _folder(std::move(folder)), _layout(std::move(layout)) {}
    bool Load(const TileKey& key, TileImage& out, std::string& error) const override;
    // The file's bytes.
    bool Read(const TileKey& key, std::vector<std::uint8_t>& bytes, std::string& error) const override;
    // The PNG in `bytes`, checked against the layout before and after decoding.
    bool Decode(const TileKey& key, std::vector<std::uint8_t>& bytes, TileImage& out,
                std::string& error) const override;
    static std::filesystem::path TilePath(const std::filesystem::path& folder, const TileKey& key);

  private:
    std::filesystem::path _folder;
    TilePyramidLayout _layout;
};

// Makes the pyramid of an image: the levels by halving (2x2 box filter weighted by alpha), each cut into
// bordered tiles.
class TilePyramidBuilder {
  public:
    // Calls `emit(key, tile)` for every tile, level 0 first, rows top to bottom.
    // `rgba` holds width * height * 4 bytes. False with `error` set on a bad size.
    template <typename Emit>
    static bool Build(int width, int height, const std::vector<std::uint8_t>& rgba, int tileSize, Emit&& emit,
                      std::string& error);
    // Writes a pyramid folder (manifest and PNG tiles), encoding tiles on up to `threads` threads. False
    // with `error` set on failure.
    static bool WriteFolder(const std::filesystem::path& folder, int width, int height,
                            const std::vector<std::uint8_t>& rgba, int tileSize, int threads,
                            std::string& error);

    // One level down: half the size rounded up.
    static void Halve(int width, int height, const std::vector<std::uint8_t>& rgba, int& outWidth,
                      int& outHeight, std::vector<std::uint8_t>& out);
    // The bordered tile of `key` cut from its level's pixels.
    static TileImage Cut(const TilePyramidLayout& layout, const TileKey& key, int levelWidth, int levelHeight,
                         const std::vector<std::uint8_t>& levelPixels);
    static std::string ManifestText(const TilePyramidLayout& layout);
};

template <typename Emit>
bool TilePyramidBuilder::Build(int width, int height, const std::vector<std::uint8_t>& rgba, int tileSize,
                               Emit&& emit, std::string& error) {
    auto layout = TilePyramidLayout::Make(width, height, tileSize, error);
    if (!layout) {
        return false;
    }
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the image holds " + std::to_string(rgba.size()) + " bytes, not " + std::to_string(width) +
                "x" + std::to_string(height) + " RGBA";
        return false;
    }
    std::vector<std::uint8_t> current, next;
    const std::vector<std::uint8_t>* level = &rgba;
    int w = width, h = height;
    for (int l = 0; l < layout->LevelCount(); ++l) {
        const PyramidLevel& info = layout->Level(l);
        for (int r = 0; r < info.rows; ++r) {
            for (int c = 0; c < info.columns; ++c) {
                TileKey key{l, c, r};
                emit(key, Cut(*layout, key, w, h, *level));
            }
        }
        if (l + 1 < layout->LevelCount()) {
            int nw = 0, nh = 0;
            Halve(w, h, *level, nw, nh, next);
            current.swap(next);
            level = &current;
            w = nw;
            h = nh;
        }
    }
    return true;
}

}  // namespace engine
