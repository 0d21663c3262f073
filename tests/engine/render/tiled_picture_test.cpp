#include "engine/render/tiled_picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/render/decode_buffers.h"
#include "engine/render/render_test_support.h"
#include "engine/render/texture_budget.h"
#include "engine/render/tile_cache.h"
#include "engine/render/tile_underlay.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::TileCache;
using engine::TiledPicture;
using engine::TileImage;
using engine::TileKey;
using engine::TilePyramid;
using engine::TileStreamingSettings;
using testsupport::ColorNear;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Soft colour waves with thin dark lines across them: smooth areas show blending errors, lines show
// misplaced texels.
Image LineArt(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            bool line = (x % 61) < 2 || (y % 47) < 2 || std::abs((x + 2 * y) % 173) < 2;
            float r = 150 + 90 * std::sin(x * 0.031f) * std::cos(y * 0.023f);
            p[0] = line ? 20 : static_cast<std::uint8_t>(r);
            p[1] = line ? 20 : static_cast<std::uint8_t>(40 + 200 * x / w);
            p[2] = line ? 30 : static_cast<std::uint8_t>(40 + 200 * y / h);
            p[3] = 255;
        }
    }
    return img;
}

// Wraps a source: tiles listed in `refused` fail, as a damaged file would.
class RefusingSource final : public engine::ITileSource {
  public:
    RefusingSource(const TilePyramid& inner, std::set<int> refused)
        : _inner(inner), _refused(std::move(refused)) {}
    bool Load(const TileKey& key, TileImage& out, std::string& error) const override {
        if (_refused.count(_inner.Layout().IndexOf(key)) != 0) {
            error = "refused by the test";
            return false;
        }
        return _inner.Source().Load(key, out, error);
    }

  private:
    const TilePyramid& _inner;
    std::set<int> _refused;
};

// Wraps a source and notes on which thread each step ran, and whether every decode got the bytes read for
// it. Read fails for tiles listed in `unreadable`.
class RecordingSource final : public engine::ITileSource {
  public:
    RecordingSource(const TilePyramid& inner, std::set<int> unreadable = {})
        : _inner(inner), _unreadable(std::move(unreadable)) {}
    bool Load(const TileKey& key, TileImage& out, std::string& error) const override {
        Note(_loads);
        return _inner.Source().Load(key, out, error);
    }
    bool Read(const TileKey& key, std::vector<std::uint8_t>& bytes, std::string& error) const override {
        Note(_reads);
        if (_unreadable.count(_inner.Layout().IndexOf(key)) != 0) {
            error = "unreadable in the test";
            return false;
        }
        return _inner.Source().Read(key, bytes, error);
    }
    bool Decode(const TileKey& key, std::vector<std::uint8_t>& bytes, TileImage& out,
                std::string& error) const override {
        Note(_decodes);
        if (bytes.empty()) {
            ++_decodesWithoutBytes;
        }
        return _inner.Source().Decode(key, bytes, out, error);
    }
    struct Calls {
        int onMain = 0;
        int elsewhere = 0;
    };
    Calls Reads() const { return Get(_reads); }
    Calls Decodes() const { return Get(_decodes); }
    Calls Loads() const { return Get(_loads); }
    int DecodesWithoutBytes() const { return _decodesWithoutBytes; }

  private:
    void Note(Calls& calls) const {
        std::lock_guard lock(_mutex);
        (std::this_thread::get_id() == _main ? calls.onMain : calls.elsewhere)++;
    }
    Calls Get(const Calls& calls) const {
        std::lock_guard lock(_mutex);
        return calls;
    }
    const TilePyramid& _inner;
    std::set<int> _unreadable;
    std::thread::id _main = std::this_thread::get_id();
    mutable std::mutex _mutex;
    mutable Calls _reads, _decodes, _loads;
    mutable std::atomic<int> _decodesWithoutBytes{0};
};

class TiledPictureTest : public testsupport::RenderTest {
  protected:
    // Deterministic streaming: decoding on the main thread with no time limit.
    void SetUp() override {
        TileStreamingSettings s;
        s.workerThreads = 0;
        s.mainThreadSeconds = 10;
        s.uploadsPerFrame = 1000;
        s.uploadSeconds = 10;
        TileCache::Of(Rt()).Configure(s);
    }
    TiledPicture& MakePicture(std::shared_ptr<TilePyramid> pyramid, float ppu = 1) {
        auto& o = SceneObject::Create("Picture");
        auto& p = o.AddComponent<TiledPicture>();
        p.SetPixelsPerUnit(ppu);
        EXPECT_TRUE(p.SetPyramid(std::move(pyramid)));
        return p;
    }
    // The screen pixel's colour expected from the source: the box average of the `f` x `f` source pixels
    // under it (f = source pixels per screen pixel).
    static Color Expected(const Image& img, float px, float py, int f) {
        int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
        float sum[3] = {0, 0, 0};
        for (int y = y0; y < y0 + f; ++y) {
            for (int x = x0; x < x0 + f; ++x) {
                const std::uint8_t* p =
                    img.At(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
                for (int c = 0; c < 3; ++c) {
                    sum[c] += p[c];
                }
            }
        }
        float n = static_cast<float>(f * f) * 255.0f;
        return {sum[0] / n, sum[1] / n, sum[2] / n, 1};
    }
};

TEST_F(TiledPictureTest, ThreeZoomsMatchTheSourceDownscaledWithNoSeams) {
    Image img = LineArt(1000, 900);
    auto pyramid = TilePyramid::FromImage(img.width, img.height, img.rgba, 128);
    ASSERT_TRUE(pyramid);
    ASSERT_EQ(pyramid->Layout().LevelCount(), 4);
    auto& picture = MakePicture(pyramid);
    // Screen pixels per world unit (= per source pixel) 1, 1/2, 1/4; the camera sits on whole pixels so
    // screen pixels fall on whole source blocks.
    struct Zoom {
        float halfHeight;
        engine::Vector2 centre;
        int factor;
        int level;
    };
    const Zoom zooms[] = {{200, {-37, 51}, 1, 0}, {400, {-100, 60}, 2, 1}, {800, {0, 2}, 4, 2}};
    auto& cam = MakeCamera(200, {1, 0, 1, 1});
    for (const Zoom& z : zooms) {
        cam.SetOrthographicSize(z.halfHeight);
        cam.GetTransform().SetPosition({z.centre.x, z.centre.y, -10});
        StepFrames(3);  // the first frame stands in, the next ones have every tile
        EXPECT_EQ(picture.LastLevel(), z.level);
        EXPECT_EQ(picture.LastStandIns(), 0);
        int total = 0, off = 0, seamOff = 0;
        double sumError = 0;
        for (int sy = 0; sy < kHeight; ++sy) {
            for (int sx = 0; sx < kWidth; ++sx) {
                // Source pixel under the screen pixel's lower-left... corner, y down from the top.
                float wx = (sx - kWidth / 2.0f) * z.factor + z.centre.x;
                float wy = (sy + 1 - kHeight / 2.0f) * z.factor + z.centre.y;
                float px = wx + img.width / 2.0f, py = img.height / 2.0f - wy;
                Color got = Pixel(sx, sy);
                if (px < 0 || py < 0 || px + z.factor > img.width || py + z.factor > img.height) {
                    if (px + z.factor <= 0 || py + z.factor <= 0 || px >= img.width || py >= img.height) {
                        EXPECT_TRUE(ColorNear(got, {1, 0, 1, 1})) << sx << "," << sy;  // outside: background
                    }
                    continue;
                }
                Color want = Expected(img, px, py, z.factor);
                float e = std::max(
                    {std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.b - want.b)});
                ++total;
                sumError += e;
                bool bad = e > 6.0f / 255;
                off += bad ? 1 : 0;
                // Columns and rows next to a tile edge of the drawn level.
                int tileSpan = 128 * z.factor;
                int ix = static_cast<int>(px), iy = static_cast<int>(py);
                if (bad && (ix % tileSpan < z.factor || ix % tileSpan >= tileSpan - z.factor ||
                            iy % tileSpan < z.factor || iy % tileSpan >= tileSpan - z.factor)) {
                    ++seamOff;
                }
            }
        }
        ASSERT_GT(total, 0);
        EXPECT_LT(sumError / total, 1.5 / 255) << "zoom 1/" << z.factor;
        EXPECT_LT(off, total / 200) << "zoom 1/" << z.factor << ": " << off << " of " << total
                                    << " pixels off";
        EXPECT_EQ(seamOff, 0) << "zoom 1/" << z.factor;
    }
}

TEST_F(TiledPictureTest, InBetweenZoomsAndPansLeaveNoGapBetweenTiles) {
    Image img = LineArt(700, 700);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 64), 10);
    auto& cam = MakeCamera(10, {1, 0, 1, 1});  // magenta shows through any gap
    for (float zoom : {1.0f, 0.83f, 0.61f, 0.37f, 1.37f}) {
        for (float shift : {0.0f, 0.137f, 0.5f, 0.731f}) {
            cam.SetOrthographicSize(20 * zoom);
            cam.GetTransform().SetPosition({shift * 3, -shift * 2, -10});
            StepFrames(2);
            EXPECT_EQ(picture.LastStandIns(), 0);
            int gaps = 0;
            for (int sy = 0; sy < kHeight; ++sy) {
                for (int sx = 0; sx < kWidth; ++sx) {
                    Color c = Pixel(sx, sy);
                    gaps += (c.r > 0.95f && c.g < 0.05f && c.b > 0.95f) ? 1 : 0;
                }
            }
            EXPECT_EQ(gaps, 0) << "zoom " << zoom << " shift " << shift;
        }
    }
}

TEST_F(TiledPictureTest, ATileNotYetLoadedShowsItsCoarserLevel) {
    // Left half a one-pixel checkerboard (grey once halved), right half plain white.
    Image img{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            std::uint8_t v = x >= 256 || (x + y) % 2 == 0 ? 255 : 0;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * 512 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    auto inner = TilePyramid::FromImage(512, 512, img.rgba, 128);
    // Tile (0, 1) of level 0 (x 0..127, y 128..255 from the top) never loads.
    int refused = inner->Layout().IndexOf({0, 0, 1});
    auto pyramid = std::make_shared<TilePyramid>(
        inner->Layout(), std::make_unique<RefusingSource>(*inner, std::set<int>{refused}));
    auto& picture = MakePicture(pyramid);
    MakeCamera(200);  // 1:1, picture x -256..256 on screen x -156..356
    auto checkerAt = [&](int sx, int sy) {
        // Neighbouring pixels differ on the checkerboard and agree where a coarser level stands in.
        return std::fabs(Pixel(sx, sy).r - Pixel(sx + 1, sy).r) > 0.9f;
    };
    // Screen x 0..99 shows picture x 156..255; screen y 200 is picture y 256.
    StepFrame();
    EXPECT_GT(picture.LastStandIns(), 0);
    EXPECT_FALSE(checkerAt(50, 300));  // every tile stands in at first: grey
    EXPECT_TRUE(ColorNear(Pixel(50, 300), {0.5f, 0.5f, 0.5f, 1}, 3));
    StepFrame();
    EXPECT_TRUE(checkerAt(50, 300));  // arrived
    EXPECT_EQ(picture.LastStandIns(), 0);

    // Pan to the refused tile: it keeps its stand-in, with one error line (made when it was first asked
    // for, ahead of the view), and its neighbours are sharp.
    auto& cam = *engine::Camera::Main();
    cam.GetTransform().SetPosition({-160, 0, -10});  // screen x 100 = picture x 96
    StepFrames(4);
    EXPECT_EQ(picture.LastStandIns(), 1);
    // Picture (64, 200) is in the refused tile: screen (68, 256); picture (64, 300) below it: (68, 156).
    EXPECT_FALSE(checkerAt(68, 256));
    EXPECT_TRUE(ColorNear(Pixel(68, 256), {0.5f, 0.5f, 0.5f, 1}, 3));
    EXPECT_TRUE(checkerAt(68, 156));
    EXPECT_EQ(Logs().Lines(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Logs().Contains(
        "TileCache: tile 0/0_1 of 'picture': refused by the test; a coarser level stands in"));
}

// Wraps a source: the levels of tiles in `onTheirWay` are not handed over yet (a browser still fetching
// them); every load is counted.
class ArrivingSource final : public engine::ITileSource {
  public:
    explicit ArrivingSource(const TilePyramid& inner) : _inner(inner) {}
    bool Load(const TileKey& key, TileImage& out, std::string& error) const override {
        ++loads[key.level];
        return _inner.Source().Load(key, out, error);
    }
    bool Available(const TileKey& key) const override { return onTheirWay.count(key.level) == 0; }
    std::set<int> onTheirWay;
    mutable std::map<int, int> loads;

  private:
    const TilePyramid& _inner;
};

TEST_F(TiledPictureTest, ALevelOfTilesOnItsWayIsNotAskedForAndShowsOnceItArrives) {
    // A one-pixel checkerboard: grey at every coarser level, so the full level shows only when drawn.
    Image img{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * 512 + x) * 4];
            p[0] = p[1] = p[2] = (x + y) % 2 == 0 ? 255 : 0;
            p[3] = 255;
        }
    }
    auto inner = TilePyramid::FromImage(512, 512, img.rgba, 128);
    auto source = std::make_unique<ArrivingSource>(*inner);
    ArrivingSource& arriving = *source;
    arriving.onTheirWay = {0};
    auto& picture = MakePicture(std::make_shared<TilePyramid>(inner->Layout(), std::move(source)));
    MakeCamera(200);  // 1:1: level 0 is the one to draw
    auto checkerAt = [&](int sx, int sy) { return std::fabs(Pixel(sx, sy).r - Pixel(sx + 1, sy).r) > 0.9f; };
    StepFrames(6);
    // The coarser level stands in, nothing of level 0 was asked for, and nothing counts as failed.
    EXPECT_EQ(picture.LastLevel(), 0);
    EXPECT_EQ(arriving.loads[0], 0);
    EXPECT_GT(arriving.loads[1], 0);
    EXPECT_GT(picture.LastStandIns(), 0);
    EXPECT_FALSE(checkerAt(50, 200));
    EXPECT_TRUE(ColorNear(Pixel(50, 200), {0.5f, 0.5f, 0.5f, 1}, 3));
    EXPECT_EQ(TileCache::Of(Rt()).Stats().failed, 0u);
    EXPECT_TRUE(Logs().Lines(engine::LogLevel::Error).empty());

    // It arrives: the next frames ask for its tiles and draw them sharp.
    arriving.onTheirWay.clear();
    StepFrames(3);
    EXPECT_GT(arriving.loads[0], 0);
    EXPECT_EQ(picture.LastStandIns(), 0);
    EXPECT_TRUE(checkerAt(50, 200));
}

// The program's texture budget is shared: the cache takes only what the other textures leave of it, however
// much its own settings allow, and gives pages up when the other textures grow.
TEST_F(TiledPictureTest, TheCacheSizesItselfWithinWhatTheProgramsOtherTexturesLeave) {
    Image img = LineArt(1024, 1024);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 64));
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s = cache.Settings();
    const std::size_t cellBytes = 66 * 66 * 4;
    s.budgetBytes = cellBytes * 160;
    s.uploadsPerFrame = 5;
    cache.Configure(s);
    auto& cam = MakeCamera(200);
    auto& budget = engine::TextureBudget::Shared();
    const std::size_t oldBudget = budget.BudgetBytes();
    StepFrame();
    const std::size_t others = budget.TotalBytes() - budget.Bytes(engine::TextureKind::TilePage);
    struct Case {
        const char* what;
        std::size_t program;  // the whole program's budget
        std::size_t images;   // booked by other textures besides what is drawn
        std::size_t expected;
    };
    for (const Case& c : {
             Case{"96 cells left", others + cellBytes * 96, 0, cellBytes * 96},
             Case{"the settings' 160 cells are less than what is left", others + cellBytes * 400, 0,
                  cellBytes * 160},
             Case{"other textures take 64 of 160 cells", others + cellBytes * 160, cellBytes * 64,
                  cellBytes * 96},
         }) {
        SCOPED_TRACE(c.what);
        budget.SetBudgetBytes(c.program);
        budget.Add(engine::TextureKind::Image, c.images);
        const int overruns = budget.Overruns();
        StepFrames(2);  // the cache gives up what it holds over its share
        std::size_t peak = 0;
        for (int i = 0; i <= 60; ++i) {
            cam.GetTransform().SetPosition({-400.0f + i * 13, 300.0f - i * 10, -10});
            StepFrame();
            peak = std::max(peak, cache.Stats().residentBytes);
        }
        EXPECT_LE(peak, c.expected);
        EXPECT_GT(peak, c.expected - cellBytes * 8) << "it uses what it may";
        EXPECT_EQ(budget.Bytes(engine::TextureKind::TilePage), cache.Stats().residentBytes);
        EXPECT_EQ(budget.Overruns(), overruns) << "the program stayed within its budget";
        budget.Remove(engine::TextureKind::Image, c.images);
    }
    budget.SetBudgetBytes(oldBudget);
    EXPECT_EQ(picture.LastStandIns(), 0);
}

TEST_F(TiledPictureTest, TheCacheStaysWithinItsBudgetAndDropsCpuCopies) {
    Image img = LineArt(1024, 1024);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 64));
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s = cache.Settings();
    // Tiles of 64 px are stored in cells of 66 px.
    const std::size_t cellBytes = 66 * 66 * 4;
    s.budgetBytes = cellBytes * 64;  // 64 cells; a 200x400 screen at 1:1 shows up to 5 x 8 tiles
    s.uploadsPerFrame = 5;
    cache.Configure(s);
    auto& cam = MakeCamera(200);
    std::size_t peak = 0;
    for (int i = 0; i <= 60; ++i) {  // a pan across the picture at 1:1
        cam.GetTransform().SetPosition({-400.0f + i * 13, 300.0f - i * 10, -10});
        StepFrame();
        EXPECT_LE(cache.Stats().uploadsLastFrame, 5);
        peak = std::max(peak, cache.Stats().residentBytes);
    }
    EXPECT_LE(peak, s.budgetBytes);
    EXPECT_GT(cache.Stats().evicted, 0u);
    StepFrames(10);
    EXPECT_EQ(picture.LastStandIns(), 0);
    // Tiles on the GPU keep no pixels in memory: their pages hold none and every write went up.
    int checked = 0;
    for (int t = 0; t < picture.Pyramid()->Layout().TileCount(); ++t) {
        int x = 0, y = 0;
        if (const engine::Texture* tex = picture.Tiles()->Use(t, x, y)) {
            EXPECT_FALSE(tex->HasPixels());
            EXPECT_EQ(tex->PendingWriteBytes(), 0u);
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
    // Destroying the picture frees its tiles.
    SceneObject::Destroy(&picture.Object());
    StepFrame();
    EXPECT_EQ(cache.Stats().residentBytes, 0u);
    EXPECT_EQ(cache.Stats().residentTiles, 0);
}

TEST_F(TiledPictureTest, AWorkerThreadStreamsTilesWithoutTheFrameWaiting) {
    Image img = LineArt(1024, 1024);
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s;
    s.workerThreads = 2;
    cache.Configure(s);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 128));
    MakeCamera(200);
    StepFrame();
    EXPECT_GT(picture.LastStandIns(), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((picture.LastStandIns() > 0 || cache.Stats().pendingTiles > 0) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // between frames, never in one
        StepFrame();
    }
    EXPECT_EQ(picture.LastStandIns(), 0);
    EXPECT_EQ(picture.LastLevel(), 0);
    EXPECT_EQ(cache.Stats().pendingTiles, 0);
}

// Decoders faster than the uploads a frame allows stop once a few decoded tiles wait: each holds a tile's
// pixels, and a decoder running ahead once held 26 MB of them. The picture still streams in full.
TEST_F(TiledPictureTest, DecodersWaitForTheUploadsToCatchUp) {
    Image img = LineArt(1024, 1024);
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s;
    s.workerThreads = 2;
    s.uploadsPerFrame = 1;
    cache.Configure(s);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 128));
    MakeCamera(200);
    StepFrame();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((picture.LastStandIns() > 0 || cache.Stats().pendingTiles > 0) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // time for the decoders to run ahead
        StepFrame();
        ASSERT_LE(static_cast<std::size_t>(cache.Stats().heldDecoded), cache.MaxHeldDecoded());
    }
    EXPECT_EQ(picture.LastStandIns(), 0);
    EXPECT_EQ(cache.Stats().pendingTiles, 0);
    EXPECT_GT(cache.Stats().mostHeldDecoded, 0);
}

// A browser's workers must never touch a file (their file access waits for the main thread): the main thread
// reads, the workers only decode, and the picture still streams in full.
TEST_F(TiledPictureTest, WorkersGivenTheBytesReadOnTheMainThreadOnlyDecode) {
    Image img = LineArt(1024, 1024);
    testsupport::TempDir dir("peekaboo-tiles");
    std::string error;
    ASSERT_TRUE(engine::TilePyramidBuilder::WriteFolder(dir.Path() / "pyramid", img.width, img.height,
                                                        img.rgba, 128, 2, error))
        << error;
    auto inner = TilePyramid::Open(dir.Path() / "pyramid");
    ASSERT_TRUE(inner);
    // One level-0 tile in view (the screen shows columns 3-4, rows 2-5 at 1:1) cannot be read.
    int unreadable = inner->Layout().IndexOf({0, 3, 4});
    auto recording = std::make_unique<RecordingSource>(*inner, std::set<int>{unreadable});
    const RecordingSource& source = *recording;
    auto pyramid = std::make_shared<TilePyramid>(inner->Layout(), std::move(recording));

    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s;
    s.workerThreads = 2;
    s.readOnMainThread = true;
    s.mainThreadSeconds = 0.0;  // one read a frame: the budget still lets every tile through
    cache.Configure(s);
    auto& picture = MakePicture(pyramid);
    MakeCamera(200);
    StepFrame();
    EXPECT_GT(picture.LastStandIns(), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cache.Stats().pendingTiles > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StepFrame();
    }
    StepFrames(3);
    EXPECT_EQ(cache.Stats().pendingTiles, 0);
    EXPECT_EQ(picture.LastLevel(), 0);
    EXPECT_EQ(picture.LastStandIns(), 1);  // the unreadable tile, its coarser level in its place
    EXPECT_EQ(cache.Stats().failed, 1u);
    EXPECT_TRUE(Logs().Contains(
        "TileCache: tile 0/3_4 of 'picture': unreadable in the test; a coarser level stands in"));

    EXPECT_EQ(source.Reads().elsewhere, 0);
    EXPECT_GT(source.Reads().onMain, 8);
    // The coarsest tile is decoded on the main thread when the picture is added; every other on a worker.
    EXPECT_EQ(source.Decodes().onMain, 1);
    // Every tile read was decoded once, but for the coarsest and the unreadable one.
    EXPECT_EQ(source.Decodes().elsewhere + 2, source.Reads().onMain);
    EXPECT_EQ(source.Loads().onMain + source.Loads().elsewhere, 0);
    EXPECT_EQ(source.DecodesWithoutBytes(), 0);
}

// A decoding thread decodes tile after tile into the buffers of the tiles before: once they have grown to
// a tile's sizes, decoding allocates nothing more.
TEST_F(TiledPictureTest, ADecodingThreadReusesTheDecodersBuffersTileAfterTile) {
    Image img = LineArt(1024, 1024);
    testsupport::TempDir dir("peekaboo-tiles");
    std::string error;
    ASSERT_TRUE(engine::TilePyramidBuilder::WriteFolder(dir.Path() / "pyramid", img.width, img.height,
                                                        img.rgba, 128, 2, error))
        << error;
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s = cache.Settings();
    s.workerThreads = 1;
    s.budgetBytes =
        std::size_t{130 * 130 * 4} * 24;  // a screen of tiles and a little: the pan keeps decoding
    s.uploadsPerFrame = 4;
    cache.Configure(s);
    auto& picture = MakePicture(TilePyramid::Open(dir.Path() / "pyramid"));
    auto& cam = MakeCamera(200);
    auto pan = [&] {
        for (int i = 0; i <= 40; ++i) {
            cam.GetTransform().SetPosition(
                {-350.0f + static_cast<float>(i) * 17.5f, 250.0f - i * 12.5f, -10});
            for (int f = 0; f < 3; ++f) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                StepFrame();
            }
        }
    };
    pan();  // the buffers grow to the tiles' sizes
    const engine::DecodeBufferStats before = engine::DecodeBuffers();
    const std::uint64_t decodedBefore = cache.Stats().decoded;
    pan();
    pan();
    const engine::DecodeBufferStats after = engine::DecodeBuffers();
    const std::uint64_t decoded = cache.Stats().decoded - decodedBefore;
    EXPECT_GT(decoded, 20u) << "the pans brought tiles";
    EXPECT_GT(after.reused - before.reused, decoded * 3) << "each decode served from kept buffers";
    EXPECT_EQ(after.allocations, before.allocations) << "decoding " << decoded << " tiles allocated";
    EXPECT_EQ(cache.Stats().failed, 0u);
    EXPECT_GT(picture.Pyramid()->Layout().TileCount(), 0);
}

// Tiles waiting for the main thread to read them for the workers are not lost when the cache drops its
// workers (as a browser build without threads runs): the main thread then reads and decodes them itself.
TEST_F(TiledPictureTest, SwitchingFromWorkersThatGetBytesToTheMainThreadLosesNoTile) {
    Image img = LineArt(1024, 1024);
    auto inner = TilePyramid::FromImage(img.width, img.height, img.rgba, 128);
    auto recording = std::make_unique<RecordingSource>(*inner);
    const RecordingSource& source = *recording;
    auto pyramid = std::make_shared<TilePyramid>(inner->Layout(), std::move(recording));
    auto& cache = TileCache::Of(Rt());
    TileStreamingSettings s;
    s.workerThreads = 1;
    s.readOnMainThread = true;
    cache.Configure(s);
    auto& picture = MakePicture(pyramid);
    MakeCamera(200);
    StepFrame();  // the tiles in view are asked for while drawing; they wait to be read at the next update
    EXPECT_GT(cache.Stats().pendingTiles, 0);
    s.workerThreads = 0;
    s.mainThreadSeconds = 10;
    s.uploadsPerFrame = 1000;
    s.uploadSeconds = 10;
    cache.Configure(s);
    StepFrames(3);
    EXPECT_EQ(cache.Stats().pendingTiles, 0);
    EXPECT_EQ(picture.LastStandIns(), 0);
    EXPECT_EQ(picture.LastLevel(), 0);
    EXPECT_EQ(source.Reads().elsewhere, 0);
}

}  // namespace

namespace {
// Left half clear, right half opaque grey with dark lines.
Image HalfClear(int w, int h) {
    Image img = LineArt(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            img.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 0;
        }
    }
    return img;
}
}  // namespace

TEST_F(TiledPictureTest, AnUnderlayShowsThroughTheClearPartsAndIsRedoneWhenItChanges) {
    Image img = HalfClear(512, 512);
    auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 128));
    MakeCamera(200);  // 1:1: picture x -256..256 on screen x -156..356, y 200 the picture's middle row
    // Top half red, bottom half blue (two texels: pure colours a quarter in from each edge).
    auto twoColours = [](Color top, Color bottom) {
        return engine::TileUnderlay::Make(1, 2, [=](engine::Vector2 n) { return n.y > 0.5f ? top : bottom; });
    };
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    picture.SetUnderlay(twoColours(red, blue));
    StepFrames(3);
    EXPECT_EQ(picture.LastStandIns(), 0);
    // Picture y 64 (screen 392) and y 448 (screen 8), in the clear half: the underlay's colours.
    EXPECT_TRUE(ColorNear(Pixel(20, 392), red, 2));
    EXPECT_TRUE(ColorNear(Pixel(20, 8), blue, 2));
    // The opaque half is the picture's own: screen (160, 300) is picture (316, 156).
    EXPECT_TRUE(ColorNear(Pixel(160, 300), Expected(img, 316, 156, 1), 3));
    // Composed over an opaque underlay every tile is opaque, so its pages draw without blending.
    int x = 0, y = 0;
    const auto& layout = picture.Pyramid()->Layout();
    const engine::Texture* page = picture.Tiles()->Use(layout.IndexOf({0, 0, 0}), x, y);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsOpaque());

    // A new underlay (a completed level's gradient): the tiles on screen are redone within a few frames.
    const std::uint64_t before = TileCache::Of(Rt()).Stats().decoded;
    picture.SetUnderlay(twoColours(green, green));
    StepFrames(4);
    EXPECT_TRUE(ColorNear(Pixel(20, 392), green, 2));
    EXPECT_TRUE(ColorNear(Pixel(20, 8), green, 2));
    EXPECT_TRUE(ColorNear(Pixel(160, 300), Expected(img, 316, 156, 1), 3));
    EXPECT_GT(TileCache::Of(Rt()).Stats().decoded, before);
    EXPECT_EQ(picture.LastStandIns(), 0);

    // Without an underlay the clear half shows the camera's background again.
    picture.SetUnderlay(nullptr);
    StepFrames(4);
    EXPECT_TRUE(ColorNear(Pixel(20, 392), Color::Black(), 2));
}

TEST_F(TiledPictureTest, PanningToAndFroDecodesEachTileOnceAndUploadsWithinTheLimitEveryFrame) {
    // A loose budget and a tight one: a guess ahead of the view never takes the cell of a tile on screen or
    // wanted, a cell is written once per residency, and no write waits for its page to be drawn.
    struct Case {
        const char* name;
        int budgetCells;
        bool wholePictureFits;
    };
    for (const Case& c : {Case{"everything fits", 128, true}, Case{"a screen and its ring fit", 48, false}}) {
        SCOPED_TRACE(c.name);
        Image img = LineArt(1024, 512);
        auto& picture = MakePicture(TilePyramid::FromImage(img.width, img.height, img.rgba, 64));
        auto& cache = TileCache::Of(Rt());
        TileStreamingSettings s = cache.Settings();
        const std::size_t cellBytes = 66 * 66 * 4;  // a 64 px tile with its border
        s.budgetBytes = cellBytes * static_cast<std::size_t>(c.budgetCells);
        s.uploadsPerFrame = 2;
        s.uploadSeconds = 10;
        cache.Configure(s);
        auto& cam = MakeCamera(100);  // 2:1: level 0 (16 x 8 tiles); a screen shows about 3 x 4
        const std::uint64_t start = cache.Stats().decoded;
        std::uint64_t firstCycle = 0;
        for (int cycle = 0; cycle < 3; ++cycle) {
            for (int i = 0; i <= 80; ++i) {  // across and back
                const float x = -300.0f + 600.0f * static_cast<float>(i <= 40 ? i : 80 - i) / 40.0f;
                cam.GetTransform().SetPosition({x, 0, -10});
                StepFrame();
                EXPECT_LE(cache.Stats().uploadsLastFrame, 2);
                EXPECT_TRUE(engine::Texture::WithPendingWrites().empty());
            }
            if (cycle == 0) {
                firstCycle = cache.Stats().decoded - start;
            }
        }
        const std::uint64_t later = cache.Stats().decoded - start - firstCycle;
        const int tiles = picture.Pyramid()->Layout().TileCount();
        EXPECT_LE(firstCycle, static_cast<std::uint64_t>(tiles));
        if (c.wholePictureFits) {
            EXPECT_EQ(later, 0u) << "tiles decoded again though everything fits";
        } else {
            // The pan shows (or asks for ahead) about 13 x 6 tiles of level 0, more than the 48 cells: a
            // cycle may decode each of them again once, no more (thrashing decoded dozens a frame).
            EXPECT_LE(later, static_cast<std::uint64_t>(2 * 13 * 6)) << "decoded in later cycles";
        }
        SceneObject::Destroy(&picture.Object());
        SceneObject::Destroy(&cam.Object());
        StepFrame();
    }
}
