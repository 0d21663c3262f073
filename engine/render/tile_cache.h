#pragma once
// The runtime's tiles of big pictures on the GPU, within a memory budget. Pictures ask for the tiles they
// want to draw; a worker thread decodes them (or, with no worker, the main thread within a small budget
// per frame, as a browser build without threads must; a browser's workers get the tiles' bytes read for
// them on the main thread), and a few decoded tiles a frame go up to the GPU, so a frame never
// waits for a tile and never uploads more than it can afford. A picture's tiles share a few GPU-only page
// textures of 4 x 4 cells (no CPU copy), so the tiles of a frame draw as one or two batches rather than
// one texture switch per tile. When the budget is reached, a new tile takes the cell of the tile drawn
// longest ago; each picture's coarsest tile is read when the picture is added and kept, so there is
// always something to stand in. Everything here runs on the main thread except the decoding.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/render/texture.h"
#include "engine/render/tile_pyramid.h"
#include "engine/render/tile_underlay.h"

namespace engine {

class Runtime;

struct TileStreamingSettings {
    // Bytes of page textures, at most: the cache takes less when the program's other textures leave less
    // of its texture budget (TextureBudget::RoomFor).
    std::size_t budgetBytes = std::size_t{64} << 20;
    // Cells a side of a page texture (never over 4096 px): pages of a few tiles keep the budget fine-
    // grained (a 4 x 4 page of 514 px tiles is 17 MB) at a batch per page drawn.
    int pageCells = 2;
    // Decoded tiles turned into textures (and so uploaded) per frame: as many as the measured copy cost
    // (UploadCost) fits in `uploadSeconds`, at least one, at most `uploadsPerFrame`. A driver may defer
    // part of the work to the first draw, which the copy time does not show: on this machine's software GL
    // a 514 px tile costs about 1 ms in all (bench/render_bench.cpp), so two fit in 2 ms.
    double uploadSeconds = 0.002;  // seconds
    int uploadsPerFrame = 2;
    // Decoding threads; 0 decodes on the main thread, at most `mainThreadSeconds` of it a frame (at least
    // one tile a frame while any is wanted). The default is the platform's (DefaultWorkerThreads).
    int workerThreads = DefaultWorkerThreads();
    double mainThreadSeconds = 0.002;  // seconds
    // With workers: the main thread reads each tile's bytes (within `mainThreadSeconds` a frame, at least
    // one tile) and the workers only decode them. A browser's workers reach files through the main thread,
    // so a worker reading one would wait for the main thread; this way a worker never needs the main
    // thread and joining one never deadlocks. On by default in a browser.
    bool readOnMainThread = DefaultReadOnMainThread();

    // One on a desktop; in a browser none in a build without threads, else one, or two with four cores.
    static int DefaultWorkerThreads();
    static bool DefaultReadOnMainThread();
};

struct TileCacheStats {
    std::size_t residentBytes = 0;  // of page textures
    int residentTiles = 0;
    int pendingTiles = 0;       // asked for, not yet a texture
    int uploadsLastFrame = 0;   // tiles that became textures in the last frame
    std::uint64_t decoded = 0;  // tiles decoded so far
    std::uint64_t evicted = 0;  // tiles that gave their cell up to stay within the budget
    std::uint64_t failed = 0;   // tiles that could not be read
    int heldDecoded = 0;        // decoded tiles waiting for their upload slot after the last frame
    int mostHeldDecoded = 0;    // the most of them after any frame so far
};

class TileCache {
  public:
    // One picture's tiles. Held by the picture; the cache forgets it when the picture lets it go.
    class Picture {
      public:
        const TilePyramid& Pyramid() const { return *_pyramid; }
        const std::string& Name() const { return _name; }
        // The page texture holding the tile when it is on hand (marking it used this frame), else null;
        // `x`, `y` receive the tile's place in the page (its stored top-left, border included).
        const Texture* Use(int tileIndex, int& x, int& y);
        // Asks for a tile that is not on hand; repeated asks in a frame cost nothing. A tile asked for
        // `ahead` (not in view yet) never makes the cache grow over its budget and is the first to go.
        void Request(int tileIndex, bool ahead = false);
        bool Resident(int tileIndex) const {
            return _slots[static_cast<std::size_t>(tileIndex)].state == kResident;
        }
        bool Failed(int tileIndex) const {
            return _slots[static_cast<std::size_t>(tileIndex)].state == kFailed;
        }
        // On hand but composed over an underlay that has since changed: still drawn, and Request asks
        // for it again.
        bool Stale(int tileIndex) const {
            const Slot& s = _slots[static_cast<std::size_t>(tileIndex)];
            return s.state == kResident && s.generation != _generation;
        }
        // What the tiles are composed over (null: nothing, they keep their clear texels). A change
        // lets the tiles off screen go and redoes the ones on screen as they are drawn, the old ones
        // standing in meanwhile; the coarsest tile is redone at once.
        void SetUnderlay(std::shared_ptr<const TileUnderlay> underlay);
        const std::shared_ptr<const TileUnderlay>& Underlay() const { return _underlay; }

      private:
        friend class TileCache;
        enum State : std::uint8_t { kEmpty, kPending, kResident, kFailed };
        struct Slot {
            int page = -1;  // where the tile is, when resident
            int cell = -1;
            std::uint64_t lastUsed = 0;    // frame
            std::uint64_t requested = 0;   // frame of the latest ask
            std::uint32_t generation = 0;  // of the underlay it was composed over
            State state = kEmpty;
            bool queued = false;      // in the request list, not yet taken by a decoder
            bool refreshing = false;  // resident and stale, being decoded again
            bool opaque = false;      // every texel of it, as written to its cell
            bool pinned = false;
            bool ahead = false;  // asked for only ahead of the view
        };
        Picture(TileCache& cache, std::shared_ptr<TilePyramid> pyramid, std::string name);
        struct Page {
            std::shared_ptr<Texture> texture;
            std::vector<int> tiles;  // tile index per cell, -1 when free
            int used = 0;
        };
        TileCache* _cache;
        std::shared_ptr<TilePyramid> _pyramid;
        std::string _name;
        std::vector<Slot> _slots;
        std::vector<Page> _pages;  // a freed page leaves a null texture, reused by the next
        // Page textures made with the picture and never written yet, taken by new pages first.
        std::vector<std::shared_ptr<Texture>> _spareTextures;
        static constexpr std::size_t kMostPagesMadeAhead = 64;
        std::shared_ptr<const TileUnderlay> _underlay;
        std::uint32_t _generation = 0;
        int _pending = 0;  // tiles asked for and not yet in a cell (or thrown away)
        // Cells an ask ahead of the view may still take this frame without evicting what is on screen
        // or wanted (worked out at the first such ask of a frame).
        int _aheadRoom = 0;
        std::uint64_t _aheadRoomFrame = ~std::uint64_t{0};
        int _cellSide = 0;   // pixels: a stored tile, border included
        int _pageCells = 0;  // cells per page side
        bool _removed = false;
    };

    explicit TileCache(Runtime& runtime);
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;
    static TileCache& Of(Runtime& runtime);

    void Configure(const TileStreamingSettings& settings);
    const TileStreamingSettings& Settings() const { return _settings; }
    const TileCacheStats& Stats() const { return _stats; }
    // Decoded tiles waiting for an upload (a tile's pixels each) before the workers stop decoding: a
    // decoder outruns the uploads a frame allows, and what it ran ahead was memory held for nothing.
    std::size_t MaxHeldDecoded() const;

    // Adds a picture; its coarsest tile is read now. Null with an error line when even that fails.
    std::shared_ptr<Picture> Add(std::shared_ptr<TilePyramid> pyramid, std::string name);
    // Frees a picture's textures; in-flight decodes of it are thrown away when they finish.
    void Remove(const std::shared_ptr<Picture>& picture);

    // Takes in decoded tiles, turns a few into textures, keeps within the budget. Runs each frame before
    // rendering (hooked into LateTick); tests may call it directly.
    void Update();

  private:
    struct Job {
        std::shared_ptr<Picture> picture;
        int tile = 0;
        bool read = false;  // `bytes` hold what the source's Read gave
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const TileUnderlay> underlay;  // as the picture had it when asked
        std::uint32_t generation = 0;
    };
    struct Done {
        std::shared_ptr<Picture> picture;
        int tile = 0;
        std::shared_ptr<const TileUnderlay> underlay;
        std::uint32_t generation = 0;
        bool ok = false;
        bool opaque = false;
        bool read = false;
        std::vector<std::uint8_t> bytes;
        TileImage image;
        std::string error;
    };

    void Enqueue(Picture& picture, int tile);
    void SetUnderlay(Picture& picture, std::shared_ptr<const TileUnderlay> underlay);
    // Whether a tile asked for ahead of the view can have a cell this frame without evicting one that
    // is on screen or asked for; counts the cell as taken when it can.
    bool TakeAheadRoom(Picture& picture);
    // A resident tile whose cell may be taken: not pinned, not drawn in the last frame, and (unless
    // `wantedToo`) not asked for in the last frame.
    bool Evictable(const Picture::Slot& s, std::uint64_t frame, bool wantedToo) const;
    // The page is drawn without blending when every tile in it is opaque.
    void UpdatePageOpacity(Picture& picture, int page);
    // Under _mutex.
    void PushJob(Job&& job);
    void StartWorkers();
    void StopWorkers();
    void WorkerLoop();
    // Reads the tiles waiting in `_unread` (main thread) and hands them to the workers.
    void ReadForWorkers(double seconds);
    bool MainThreadReads() const { return _settings.workerThreads > 0 && _settings.readOnMainThread; }
    // Reads (unless already read) and decodes.
    static void Decode(Done& done);
    void Accept(Done& done);
    void EvictOver(std::size_t budget);
    // The settings' budget, or less when the program's texture budget leaves less.
    std::size_t Budget() const;
    // A free cell of the picture's pages for a new tile: a free one, a new page within the budget, the
    // cell of its least recently drawn tile, or a page over the budget when every tile is on screen.
    bool FindCell(Picture& picture, int& page, int& cell, bool overBudget);
    void Evict(Picture& picture, int tile);
    void FreePage(Picture& picture, int page);
    std::size_t PageBytes(const Picture& picture) const;
    std::uint64_t Frame() const;

    Runtime& _runtime;
    TileStreamingSettings _settings;
    TileCacheStats _stats;
    Delegate<void()> _hook;
    std::vector<std::shared_ptr<Picture>> _pictures;

    // Shared with the workers, under _mutex.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<Job> _jobs;  // taken from _jobHead on
    std::size_t _jobHead = 0;
    std::vector<Done> _done;
    // Decoded tiles the main thread still holds for their upload slot; with `_done`, what the workers
    // wait on before decoding more (MaxHeldDecoded).
    std::size_t _held = 0;
    bool _stopping = false;
    std::vector<std::thread> _workers;

    // Main thread only, reused every frame.
    std::vector<Job> _unread;  // waiting for the main thread to read them for the workers
    std::vector<Done> _arrived;
    std::vector<Done> _ready;  // decoded, waiting for their upload slot
    Done _local;               // the main-thread decoder's scratch
};

}  // namespace engine
