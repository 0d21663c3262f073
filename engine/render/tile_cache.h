#pragma once
// The runtime's tiles of big pictures on the GPU, within a memory budget. Pictures ask for the tiles they
// want to draw; a worker thread decodes them (or, with no worker, the main thread within a small budget
// per frame, as a browser build must), and a few decoded tiles a frame become textures, so a frame never
// waits for a tile and never uploads more than it can afford. A texture gives up its CPU pixels once on
// the GPU. Over the budget, the tiles least recently drawn go first; each picture's coarsest tile is
// loaded when the picture is added and kept, so there is always something to stand in.
// Everything here runs on the main thread except the decoding.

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

namespace engine {

class Runtime;

struct TileStreamingSettings {
    std::size_t budgetBytes = std::size_t{96} << 20;  // bytes of tile textures
    // Decoded tiles turned into textures (and so uploaded) per frame; a 514 px tile takes about 0.3 ms to
    // upload on this machine's software GL (bench/render_bench.cpp), so four stay well inside 2 ms.
    int uploadsPerFrame = 4;
    // Decoding threads; 0 decodes on the main thread, at most `mainThreadSeconds` of it a frame (at least
    // one tile a frame while any is wanted).
    int workerThreads = 1;
    double mainThreadSeconds = 0.002;  // seconds
};

struct TileCacheStats {
    std::size_t residentBytes = 0;
    int residentTiles = 0;
    int pendingTiles = 0;       // asked for, not yet a texture
    int uploadsLastFrame = 0;   // tiles that became textures in the last frame
    std::uint64_t decoded = 0;  // tiles decoded so far
    std::uint64_t evicted = 0;  // tiles dropped to stay within the budget
    std::uint64_t failed = 0;   // tiles that could not be read
};

class TileCache {
  public:
    // One picture's tiles. Held by the picture; the cache forgets it when the picture lets it go.
    class Picture {
      public:
        const TilePyramid& Pyramid() const { return *_pyramid; }
        const std::string& Name() const { return _name; }
        // The tile's texture when it is on hand (marking it used this frame), else null.
        const Texture* Use(int tileIndex);
        // Asks for a tile that is not on hand; repeated asks in a frame cost nothing.
        void Request(int tileIndex);
        bool Failed(int tileIndex) const {
            return _slots[static_cast<std::size_t>(tileIndex)].state == kFailed;
        }

      private:
        friend class TileCache;
        enum State : std::uint8_t { kEmpty, kPending, kResident, kFailed };
        struct Slot {
            std::shared_ptr<Texture> texture;
            std::uint64_t lastUsed = 0;   // frame
            std::uint64_t requested = 0;  // frame of the latest ask
            State state = kEmpty;
            bool queued = false;  // in the request list, not yet taken by a decoder
            bool pinned = false;
        };
        Picture(TileCache& cache, std::shared_ptr<TilePyramid> pyramid, std::string name);
        TileCache* _cache;
        std::shared_ptr<TilePyramid> _pyramid;
        std::string _name;
        std::vector<Slot> _slots;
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
    };
    struct Done {
        std::shared_ptr<Picture> picture;
        int tile = 0;
        bool ok = false;
        TileImage image;
        std::string error;
    };

    void Enqueue(Picture& picture, int tile);
    void StartWorkers();
    void StopWorkers();
    void WorkerLoop();
    static void Decode(Done& done);
    void Accept(Done& done);
    void EvictOver(std::size_t budget);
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
    bool _stopping = false;
    std::vector<std::thread> _workers;

    // Main thread only, reused every frame.
    std::vector<Done> _arrived;
    std::vector<Done> _ready;  // decoded, waiting for their upload slot
    Done _local;               // the main-thread decoder's scratch
};

}  // namespace engine
