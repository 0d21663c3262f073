/*
 * Works out how a picture divides into levels and tiles, cuts and shrinks the pixels, and writes
 * or reads the result. TilePyramidLayout::Make fixes the geometry that the builder, both tile
 * sources and the manifest reader share, so a tile's size and flat index are derived in one place.
 * When building, each level is cut into bordered tiles and then halved to give the next; the tiles
 * go to PNG files through encoder threads, or into a vector. When opening, only the manifest is
 * read, and a tile's file is read and decoded when its source is asked for it.
 */
#include "engine/render/tile_pyramid.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/read_file.h"

namespace engine {

// Appends levels until one fits a single tile, counting tiles as it goes. A 1000x600 picture with
// 512 pixel tiles gives level 0 with 2x2 tiles from index 0 and level 1 of 500x300 with one tile
// at index 4, five tiles in all.
std::optional<TilePyramidLayout> TilePyramidLayout::Make(int width, int height, int tileSize,
                                                         std::string& error) {
    // The limits keep the flat numbering inside an int: a side of 262144 with 16 pixel tiles makes
    // 16384 x 16384 = 268435456 tiles on level 0, and the coarser levels add about a third more.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = Format("picture size {0}x{1} is outside 1..{2}", width, height, kMaxSide);
        return std::nullopt;
    }
    if (tileSize < 16 || tileSize > kMaxTileSize) {
        error = Format("tile size {0} is outside 16..{1}", tileSize, kMaxTileSize);
        return std::nullopt;
    }
    TilePyramidLayout layout;
    layout._tileSize = tileSize;
    int w = width, h = height;
    for (;;) {
        PyramidLevel l;
        l.width = w;
        l.height = h;
        // Division rounded up, so a partial last column or row still gets a tile: 1000 pixels in
        // tiles of 512 give (1000 + 511) / 512 = 2 columns.
        l.columns = (w + tileSize - 1) / tileSize;
        l.rows = (h + tileSize - 1) / tileSize;
        // Taken before this level's tiles are added, so it equals the number of tiles on all finer
        // levels. IndexOf and KeyOf rely on that.
        l.firstTile = layout._tileCount;
        layout._tileCount += l.columns * l.rows;
        layout._levels.push_back(l);
        if (l.columns == 1 && l.rows == 1) {
            break;
        }
        // Must round exactly as Halve does, because Build cuts Halve's pixels with this geometry.
        // Rounding up also keeps a side from reaching zero: 5, 3, 2, 1.
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    return layout;
}

bool TilePyramid::IsFormatName(std::string_view tag) {
    const std::string_view name = kFormatName;
    if (tag == name) {
        return true;
    }
    // "<prefix>-tile-pyramid" with a non-empty prefix of letters, digits and '-'.
    if (tag.size() <= name.size() + 1 || !tag.ends_with(name) || tag[tag.size() - name.size() - 1] != '-') {
        return false;
    }
    // Cuts off the name and its joining '-': "a-tile-pyramid" leaves "a". Upper-case letters are
    // refused, while further '-' characters inside the prefix are accepted.
    const std::string_view prefix = tag.substr(0, tag.size() - name.size() - 1);
    return std::all_of(prefix.begin(), prefix.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool TilePyramidLayout::Contains(const TileKey& key) const {
    // The level is checked first because Level indexes its vector without a bounds check.
    if (key.level < 0 || key.level >= LevelCount()) {
        return false;
    }
    const PyramidLevel& l = Level(key.level);
    return key.column >= 0 && key.row >= 0 && key.column < l.columns && key.row < l.rows;
}

// The inverse of IndexOf. Levels start at rising indices, so the first one from the coarse end
// that starts at or before the index holds it. With levels starting at 0 and 4, index 3 falls in
// level 0, and two columns there give column 1, row 1. An index past the last tile gives a key
// that Contains refuses; a negative one gives the default key.
TileKey TilePyramidLayout::KeyOf(int index) const {
    for (int i = LevelCount() - 1; i >= 0; --i) {
        const PyramidLevel& l = Level(i);
        if (index >= l.firstTile) {
            int local = index - l.firstTile;
            return {i, local % l.columns, local / l.columns};
        }
    }
    return {};
}

// The key must be in the layout, as nothing is checked here. On a 1000x600 level with 512 pixel
// tiles, tile column 1, row 1 starts at (512, 512) and holds 488x88 pixels. Borders are not
// counted.
void TilePyramidLayout::Content(const TileKey& key, int& x, int& y, int& width, int& height) const {
    const PyramidLevel& l = Level(key.level);
    x = key.column * _tileSize;
    y = key.row * _tileSize;
    width = std::min(_tileSize, l.width - x);
    height = std::min(_tileSize, l.height - y);
}

// --- Building ------------------------------------------------------------------------------------------

void TilePyramidBuilder::Halve(int width, int height, const std::vector<std::uint8_t>& rgba, int& outWidth,
                               int& outHeight, std::vector<std::uint8_t>& out) {
    outWidth = (width + 1) / 2;
    outHeight = (height + 1) / 2;
    // Every output texel is written below, so a buffer left from an earlier level can be reused.
    // It must not be the input buffer, which is still being read.
    out.resize(static_cast<std::size_t>(outWidth) * outHeight * 4);
    for (int y = 0; y < outHeight; ++y) {
        // With an odd height the last output row has only one source row, which is then used
        // twice: for height 5, output row 2 reads row 4 both times. Columns work the same way.
        int y0 = y * 2, y1 = std::min(y0 + 1, height - 1);
        for (int x = 0; x < outWidth; ++x) {
            int x0 = x * 2, x1 = std::min(x0 + 1, width - 1);
            const std::uint8_t* p[4] = {
                &rgba[(static_cast<std::size_t>(y0) * width + x0) * 4],
                &rgba[(static_cast<std::size_t>(y0) * width + x1) * 4],
                &rgba[(static_cast<std::size_t>(y1) * width + x0) * 4],
                &rgba[(static_cast<std::size_t>(y1) * width + x1) * 4],
            };
            // Colour weighted by alpha, so transparent texels (whatever colour they hold) do not darken
            // the edges of what is drawn.
            unsigned a = 0, r = 0, g = 0, b = 0;
            for (const std::uint8_t* q : p) {
                a += q[3];
                r += q[0] * q[3];
                g += q[1] * q[3];
                b += q[2] * q[3];
            }
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * outWidth + x) * 4];
            // Four fully transparent texels have no weight to divide by, so the result is
            // transparent black.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Adding half the divisor rounds to nearest. One opaque texel with red 255 beside
            // three transparent ones gives a = 255 and r = 65025, so red stays 255 while alpha
            // becomes (255 + 2) / 4 = 64.
            o[0] = static_cast<std::uint8_t>((r + a / 2) / a);
            o[1] = static_cast<std::uint8_t>((g + a / 2) / a);
            o[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            o[3] = static_cast<std::uint8_t>((a + 2) / 4);
        }
    }
}

// The level size and pixels must be those of the key's level in this layout, since the source
// offsets are computed from them.
TileImage TilePyramidBuilder::Cut(const TilePyramidLayout& layout, const TileKey& key, int levelWidth,
                                  int levelHeight, const std::vector<std::uint8_t>& levelPixels) {
    int x = 0, y = 0, w = 0, h = 0;
    layout.Content(key, x, y, w, h);
    constexpr int b = TilePyramidLayout::kBorder;
    TileImage tile;
    tile.width = w + 2 * b;
    tile.height = h + 2 * b;
    tile.rgba.resize(static_cast<std::size_t>(tile.width) * tile.height * 4);
    for (int ty = 0; ty < tile.height; ++ty) {
        // Starts one border above the content. Inside the picture this reaches the neighbouring
        // tile's pixels; at the picture's edge the clamp repeats the last row instead.
        int sy = std::clamp(y - b + ty, 0, levelHeight - 1);
        const std::uint8_t* row = &levelPixels[static_cast<std::size_t>(sy) * levelWidth * 4];
        std::uint8_t* dst = &tile.rgba[static_cast<std::size_t>(ty) * tile.width * 4];
        for (int tx = 0; tx < tile.width; ++tx) {
            // For a tile whose content starts at x = 512 and is 488 wide in a 1000 pixel level,
            // the source columns run from 511 to 1000, and the clamp turns 1000 into 999.
            int sx = std::clamp(x - b + tx, 0, levelWidth - 1);
            std::copy_n(row + static_cast<std::size_t>(sx) * 4, 4, dst + static_cast<std::size_t>(tx) * 4);
        }
    }
    return tile;
}

namespace {

// Line art is grey and often opaque: a tile is stored with the fewest channels that keep every pixel
// (grey, grey + alpha, RGB or RGBA), which makes the files several times smaller. Readers ask for four
// channels, so the decoded pixels are the same either way.
int PackTile(const TileImage& t, std::vector<std::uint8_t>& out) {
    const std::size_t pixels = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
    bool grey = true, opaque = true;
    // Both flags only ever turn false, so the scan can stop once a coloured and a non-opaque pixel
    // have been met.
    for (std::size_t i = 0; i < pixels && (grey || opaque); ++i) {
        const std::uint8_t* p = &t.rgba[i * 4];
        grey = grey && p[0] == p[1] && p[1] == p[2];
        opaque = opaque && p[3] == 255;
    }
    // The count is also the component count stbi_write_png expects: 1 grey, 2 grey and alpha, 3
    // RGB, 4 RGBA.
    const int channels = grey ? (opaque ? 1 : 2) : (opaque ? 3 : 4);
    out.resize(pixels * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &t.rgba[i * 4];
        std::uint8_t* q = &out[i * static_cast<std::size_t>(channels)];
        switch (channels) {
            case 1:
                q[0] = p[0];
                break;
            case 2:
                q[0] = p[0];
                q[1] = p[3];
                break;
            case 3:
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                break;
            default:
                std::copy(p, p + 4, q);
                break;
        }
    }
    return channels;
}

}  // namespace

// Open takes the sizes from the top-level fields and derives the levels again with Make; of the
// level list it compares only the length.
std::string TilePyramidBuilder::ManifestText(const TilePyramidLayout& layout) {
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < layout.LevelCount(); ++i) {
        const PyramidLevel& l = layout.Level(i);
        levels.push_back(
            {{"width", l.width}, {"height", l.height}, {"columns", l.columns}, {"rows", l.rows}});
    }
    // The "tiles" pattern has to agree with TilePath and WriteTilePath, which build the names in
    // code and do not read it.
    nlohmann::json j = {{"format", TilePyramid::kFormatName},
                        {"version", TilePyramid::kFormatVersion},
                        {"width", layout.Width()},
                        {"height", layout.Height()},
                        {"tileSize", layout.TileSize()},
                        {"border", TilePyramidLayout::kBorder},
                        {"tiles", "{level}/{column}_{row}.png"},
                        {"levels", levels}};
    return j.dump(2) + "\n";
}

// The order matters: level folders first, since the PNG writer does not create them, then the
// tiles, and the manifest last. A run that fails on a tile returns before writing a manifest.
bool TilePyramidBuilder::WriteFolder(const std::filesystem::path& folder, int width, int height,
                                     const std::vector<std::uint8_t>& rgba, int tileSize, int threads,
                                     std::string& error) {
    auto layout = TilePyramidLayout::Make(width, height, tileSize, error);
    if (!layout) {
        return false;
    }
    std::error_code ec;
    for (int l = 0; l < layout->LevelCount(); ++l) {
        std::filesystem::create_directories(folder / std::to_string(l), ec);
        if (ec) {
            error = Format("cannot create '{0}': {1}", (folder / std::to_string(l)).string(), ec.message());
            return false;
        }
    }
    // Tiles are cut on this thread and encoded (the slow part) on a few others.
    std::mutex mutex;
    // The mutex guards the queue, `done` and `firstError`. One condition variable serves both
    // directions: encoders wait on it for jobs and the cutting thread waits on it for room.
    std::vector<std::pair<TileKey, TileImage>> queue;
    std::atomic<bool> failed{false};
    std::string firstError;
    bool done = false;
    std::condition_variable ready;
    auto encode = [&] {
        for (;;) {
            std::pair<TileKey, TileImage> job;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return done || !queue.empty(); });
                // The wait ends with an empty queue only once `done` is set, so an encoder leaves
                // after the remaining jobs are taken, not as soon as cutting stops.
                if (queue.empty()) {
                    return;
                }
                // Taking the newest job is cheap for a vector, and the order does not matter
                // because each tile goes to its own file.
                job = std::move(queue.back());
                queue.pop_back();
            }
            // A slot is free now. All waiters are woken because encoders and the cutting thread
            // share the condition variable, and waking just one could pick an encoder with nothing
            // to do.
            ready.notify_all();
            auto path = FolderTileSource::TilePath(folder, job.first);
            const TileImage& t = job.second;
            std::vector<std::uint8_t> packed;
            int channels = PackTile(t, packed);
            if (stbi_write_png(path.string().c_str(), t.width, t.height, channels, packed.data(),
                               t.width * channels) == 0) {
                std::lock_guard lock(mutex);
                // Only the first failure finds the flag unset, so its message is kept. The other
                // tiles are still encoded.
                if (!failed.exchange(true)) {
                    firstError = Format("cannot write '{0}'", path.string());
                }
            }
        }
    };
    // At least one encoder is needed: with zero the queue limit would also be zero and the cutting
    // thread would wait forever.
    threads = std::clamp(threads, 1, 64);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(encode);
    }
    std::string buildError;
    // Calls the lambda on this thread for each tile, so a full queue pauses the cutting. With 4
    // threads at most 8 tiles wait in the queue.
    bool built = Build(
        width, height, rgba, tileSize,
        [&](const TileKey& key, TileImage tile) {
            std::unique_lock lock(mutex);
            // Bounded queue: the cut tiles waiting for an encoder must not pile up a copy of the picture.
            ready.wait(lock, [&] { return queue.size() < static_cast<std::size_t>(threads) * 2; });
            queue.emplace_back(key, std::move(tile));
            lock.unlock();
            ready.notify_all();
        },
        buildError);
    {
        // Set under the mutex so that an encoder cannot test the condition, miss the change and
        // then sleep through the notification below.
        std::lock_guard lock(mutex);
        done = true;
    }
    ready.notify_all();
    // The encoders use this function's locals by reference, so they must end before it returns.
    // Joining also makes `failed` and `firstError` final before they are read.
    for (auto& w : workers) {
        w.join();
    }
    if (!built) {
        error = buildError;
        return false;
    }
    if (failed) {
        error = firstError;
        return false;
    }
    std::ofstream manifest(folder / TilePyramid::kManifestName, std::ios::binary | std::ios::trunc);
    manifest << ManifestText(*layout);
    // Flushing pushes buffered text out, so a write error, such as a full disk, is seen here and
    // not lost in the destructor.
    if (!manifest.flush()) {
        error = Format("cannot write '{0}'", (folder / TilePyramid::kManifestName).string());
        return false;
    }
    return true;
}

// --- Sources -------------------------------------------------------------------------------------------

namespace {
// Compares with the stored size, borders included: content of 488x88 must arrive as 490x90. The
// key must already be known to be in the layout.
bool CheckSize(const TilePyramidLayout& layout, const TileKey& key, int width, int height,
               std::string& error) {
    int x = 0, y = 0, w = 0, h = 0;
    layout.Content(key, x, y, w, h);
    if (width != w + 2 * TilePyramidLayout::kBorder || height != h + 2 * TilePyramidLayout::kBorder) {
        error = Format("tile {0}/{1}_{2} is {3}x{4}, expected {5}x{6}", key.level, key.column, key.row, width,
                       height, w + 2 * TilePyramidLayout::kBorder, h + 2 * TilePyramidLayout::kBorder);
        return false;
    }
    return true;
}
}  // namespace

// Until SetLayout has been called every key is refused. The tile is copied out, so the source can
// serve it again.
bool MemoryTileSource::Load(const TileKey& key, TileImage& out, std::string& error) const {
    if (!_layout || !_layout->Contains(key)) {
        error = Format("no tile {0}/{1}_{2}", key.level, key.column, key.row);
        return false;
    }
    out = _tiles[static_cast<std::size_t>(_layout->IndexOf(key))];
    return true;
}

std::filesystem::path FolderTileSource::TilePath(const std::filesystem::path& folder, const TileKey& key) {
    return folder / std::to_string(key.level) /
           (std::to_string(key.column) + "_" + std::to_string(key.row) + ".png");
}

bool ITileSource::Read(const TileKey&, std::vector<std::uint8_t>& bytes, std::string&) const {
    bytes.clear();
    return true;
}

// Ignores the bytes and goes back to Load. A source whose Load is built on Decode, as
// FolderTileSource's is, must therefore override Decode, or the two would call each other without
// end.
bool ITileSource::Decode(const TileKey& key, std::vector<std::uint8_t>&, TileImage& out,
                         std::string& error) const {
    return Load(key, out, error);
}

bool FolderTileSource::Load(const TileKey& key, TileImage& out, std::string& error) const {
    std::vector<std::uint8_t> bytes;
    return Read(key, bytes, error) && Decode(key, bytes, out, error);
}

namespace {
// TilePath's text into `out`, built in place: the decoding threads' reads make no path objects.
void WriteTilePath(const std::filesystem::path& folder, const TileKey& key, std::string& out) {
    // Room for any int, the longest being 11 characters with its sign, so to_chars cannot run out
    // of space. It adds no terminator; the returned end pointer gives the length.
    char digits[16];
    auto append = [&](int v) { out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr); };
    // Assigning keeps the string's capacity, so a reused string seldom allocates. The result has
    // to name the same file as TilePath.
    out.assign(folder.native());
    if (!out.empty() && out.back() != '/') {
        out += '/';
    }
    append(key.level);
    out += '/';
    append(key.column);
    out += '_';
    append(key.row);
    out += ".png";
}
}  // namespace

bool FolderTileSource::Read(const TileKey& key, std::vector<std::uint8_t>& bytes, std::string& error) const {
    bytes.clear();
    if (!_layout.Contains(key)) {
        error = Format("no tile {0}/{1}_{2}", key.level, key.column, key.row);
        return false;
    }
    thread_local std::string path;  // each decoding thread's, reused tile after tile
    WriteTilePath(_folder, key, path);
    if (!ReadWholeFile(path.c_str(), bytes, error)) {
        return false;
    }
    // stb_image takes the length as an int, so a larger buffer could not be passed on.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = Format("'{0}' is empty or too large", path);
        bytes.clear();
        return false;
    }
    return true;
}

bool FolderTileSource::Decode(const TileKey& key, std::vector<std::uint8_t>& bytes, TileImage& out,
                              std::string& error) const {
    // Checked again because Decode can be called apart from Read, and CheckSize looks up the key's
    // level unchecked.
    if (!_layout.Contains(key)) {
        error = Format("no tile {0}/{1}_{2}", key.level, key.column, key.row);
        return false;
    }
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = Format("'{0}' is empty or too large", TilePath(_folder, key).string());
        return false;
    }
    int w = 0, h = 0, n = 0;
    // The size is checked before decoding: a damaged or foreign file must not make us decode a huge image.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n) != 0 &&
        !CheckSize(_layout, key, w, h, error)) {
        return false;
    }
    // Asking for four channels expands grey and RGB tiles back to RGBA; `n` receives the file's
    // own channel count and is not used.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (px == nullptr) {
        error = Format("cannot decode '{0}': {1}", TilePath(_folder, key).string(), stbi_failure_reason());
        return false;
    }
    // The earlier check is skipped when the header cannot be parsed, so the decoded size is
    // checked too. `out` is not touched until it passes.
    if (!CheckSize(_layout, key, w, h, error)) {
        stbi_image_free(px);
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

// --- Opening -------------------------------------------------------------------------------------------

std::shared_ptr<TilePyramid> TilePyramid::Open(const std::filesystem::path& folder) {
    auto manifestPath = folder / kManifestName;
    std::ifstream in(manifestPath, std::ios::binary);
    if (!in) {
        Log::Error(Format("TilePyramid: cannot open '{0}'", manifestPath.string()));
        return nullptr;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    auto fail = [&](const std::string& why) {
        Log::Error(Format("TilePyramid: '{0}' {1}", manifestPath.string(), why));
        return nullptr;
    };
    if (j.is_discarded() || !j.is_object()) {
        return fail("is not JSON");
    }
    // Accepts only JSON integers, so 512.0 and "512" are refused. The value is read as 64 bits
    // first, so 5000000000 fails the range test instead of being cut down to some other int.
    auto intField = [&](const char* name, int& out) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number_integer()) {
            return false;
        }
        auto v = it->get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    };
    if (auto f = j.find("format"); f == j.end() || !f->is_string() || !IsFormatName(f->get<std::string>())) {
        return fail(Format("is not a {0}", kFormatName));
    }
    int version = 0, width = 0, height = 0, tileSize = 0, border = 0;
    if (!intField("version", version) || version != kFormatVersion) {
        return fail(Format("has a version other than {0}", kFormatVersion));
    }
    if (!intField("width", width) || !intField("height", height) || !intField("tileSize", tileSize) ||
        !intField("border", border)) {
        return fail("lacks width, height, tileSize or border");
    }
    // The border is part of each stored tile's size, so tiles made with another border would all
    // fail CheckSize.
    if (border != TilePyramidLayout::kBorder) {
        return fail(Format("has a border of {0}, not {1}", border, TilePyramidLayout::kBorder));
    }
    std::string error;
    auto layout = TilePyramidLayout::Make(width, height, tileSize, error);
    if (!layout) {
        return fail(error);
    }
    // The list is optional, and its entries are not compared with the computed levels.
    auto levels = j.find("levels");
    if (levels != j.end()) {
        if (!levels->is_array() || static_cast<int>(levels->size()) != layout->LevelCount()) {
            return fail(Format("lists levels that do not match {0} levels", layout->LevelCount()));
        }
    }
    // The source gets its own copy of the layout before the original is moved into the pyramid. No
    // tile file is opened here, so a missing tile shows up only when it is read.
    auto source = std::make_unique<FolderTileSource>(folder, *layout);
    return std::make_shared<TilePyramid>(std::move(*layout), std::move(source));
}

std::shared_ptr<TilePyramid> TilePyramid::FromImage(int width, int height,
                                                    const std::vector<std::uint8_t>& rgba, int tileSize) {
    std::string error;
    auto layout = TilePyramidLayout::Make(width, height, tileSize, error);
    std::vector<TileImage> tiles;
    // If Make fails, Build is skipped and Make's message is the one logged. Build can still fail
    // by itself when the pixel buffer has the wrong size.
    bool ok = layout && TilePyramidBuilder::Build(
                            width, height, rgba, tileSize,
                            [&](const TileKey& key, TileImage tile) {
                                auto i = static_cast<std::size_t>(layout->IndexOf(key));
                                // Build emits tiles in flat index order, so the vector grows by
                                // one each time and ends up in the order MemoryTileSource indexes
                                // it.
                                if (tiles.size() <= i) {
                                    tiles.resize(i + 1);
                                }
                                tiles[i] = std::move(tile);
                            },
                            error);
    if (!ok) {
        Log::Error(Format("TilePyramid: {0}", error));
        return nullptr;
    }
    auto source = std::make_unique<MemoryTileSource>(std::move(tiles));
    // Must come before the layout is moved on the next line; without it the source would refuse
    // every tile.
    source->SetLayout(*layout);
    return std::make_shared<TilePyramid>(std::move(*layout), std::move(source));
}

}  // namespace engine
