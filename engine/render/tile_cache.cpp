#include "engine/render/tile_cache.h"

#include <algorithm>
#include <chrono>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {
std::size_t BytesOf(const Texture& t) {
    return static_cast<std::size_t>(t.Width()) * static_cast<std::size_t>(t.Height()) * 4;
}
}  // namespace

TileCache::Picture::Picture(TileCache& cache, std::shared_ptr<TilePyramid> pyramid, std::string name)
    : _cache(&cache),
      _pyramid(std::move(pyramid)),
      _name(std::move(name)),
      _slots(static_cast<std::size_t>(_pyramid->Layout().TileCount())) {}

const Texture* TileCache::Picture::Use(int tileIndex) {
    Slot& s = _slots[static_cast<std::size_t>(tileIndex)];
    if (s.state != kResident) {
        return nullptr;
    }
    s.lastUsed = _cache->Frame();
    return s.texture.get();
}

void TileCache::Picture::Request(int tileIndex) {
    Slot& s = _slots[static_cast<std::size_t>(tileIndex)];
    s.requested = _cache->Frame();
    if (s.state == kEmpty && !_removed) {
        s.state = kPending;
        _cache->Enqueue(*this, tileIndex);
    }
}

TileCache::TileCache(Runtime& runtime) : _runtime(runtime) {
    _hook = Delegate<void()>::Bind<&TileCache::Update>(this);
    _runtime.Loop().Stage(FrameStage::LateTick).Subscribe(_hook);
    _jobs.reserve(256);
    _done.reserve(64);
    _arrived.reserve(64);
    _ready.reserve(64);
}

TileCache::~TileCache() {
    StopWorkers();
    _runtime.Loop().Stage(FrameStage::LateTick).Unsubscribe(_hook);
}

TileCache& TileCache::Of(Runtime& runtime) {
    return runtime.Extension<TileCache>();
}

std::uint64_t TileCache::Frame() const {
    return _runtime.GetClock().FrameCount();
}

void TileCache::Configure(const TileStreamingSettings& settings) {
    TileStreamingSettings s = settings;
    s.uploadsPerFrame = std::max(1, s.uploadsPerFrame);
    s.workerThreads = std::clamp(s.workerThreads, 0, 8);
    s.mainThreadSeconds = std::max(0.0, s.mainThreadSeconds);
    bool restart = s.workerThreads != _settings.workerThreads;
    _settings = s;
    if (restart) {
        StopWorkers();
        // Jobs left in the list are taken by the new workers or the main thread.
    }
    EvictOver(_settings.budgetBytes);
}

std::shared_ptr<TileCache::Picture> TileCache::Add(std::shared_ptr<TilePyramid> pyramid, std::string name) {
    if (!pyramid) {
        Log::Error(Format("TileCache: no pyramid for '{0}'", name));
        return nullptr;
    }
    std::shared_ptr<Picture> picture(new Picture(*this, std::move(pyramid), std::move(name)));
    const TilePyramidLayout& layout = picture->_pyramid->Layout();
    int top = layout.TileCount() - 1;  // the coarsest level is one tile, numbered last
    Done first;
    first.picture = picture;
    first.tile = top;
    Decode(first);
    if (!first.ok) {
        Log::Error(
            Format("TileCache: cannot read the coarsest tile of '{0}': {1}", picture->_name, first.error));
        return nullptr;
    }
    ++_stats.decoded;
    Picture::Slot& slot = picture->_slots[static_cast<std::size_t>(top)];
    slot.pinned = true;
    slot.state = Picture::kPending;
    ++_stats.pendingTiles;
    Accept(first);
    _pictures.push_back(picture);
    return picture;
}

void TileCache::Remove(const std::shared_ptr<Picture>& picture) {
    if (!picture || picture->_removed) {
        return;
    }
    picture->_removed = true;
    for (auto& s : picture->_slots) {
        if (s.state == Picture::kResident) {
            _stats.residentBytes -= BytesOf(*s.texture);
            --_stats.residentTiles;
        } else if (s.state == Picture::kPending) {
            --_stats.pendingTiles;
        }
        s.texture.reset();
        s.state = Picture::kEmpty;
    }
    {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _jobHead; i < _jobs.size(); ++i) {
            if (_jobs[i].picture == picture) {
                _jobs[i].picture.reset();  // skipped by whoever takes it
            }
        }
    }
    std::erase_if(_ready, [&](const Done& d) { return d.picture == picture; });
    std::erase(_pictures, picture);
}

void TileCache::Enqueue(Picture& picture, int tile) {
    // Find the shared owner: pictures are few.
    std::shared_ptr<Picture> owner;
    for (const auto& p : _pictures) {
        if (p.get() == &picture) {
            owner = p;
            break;
        }
    }
    if (!owner) {
        picture._slots[static_cast<std::size_t>(tile)].state = Picture::kEmpty;
        return;
    }
    ++_stats.pendingTiles;
    picture._slots[static_cast<std::size_t>(tile)].queued = true;
    {
        std::lock_guard lock(_mutex);
        if (_jobHead > 0 && _jobHead == _jobs.size()) {
            _jobs.clear();
            _jobHead = 0;
        }
        _jobs.push_back({std::move(owner), tile});
    }
    if (_settings.workerThreads > 0) {
        StartWorkers();
        _wake.notify_one();
    }
}

void TileCache::StartWorkers() {
    if (!_workers.empty()) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _stopping = false;
    }
    for (int i = 0; i < _settings.workerThreads; ++i) {
        _workers.emplace_back([this] { WorkerLoop(); });
    }
}

void TileCache::StopWorkers() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& w : _workers) {
        w.join();
    }
    _workers.clear();
}

void TileCache::WorkerLoop() {
    for (;;) {
        Done work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || _jobHead < _jobs.size(); });
            if (_stopping) {
                return;
            }
            Job& job = _jobs[_jobHead++];
            work.picture = std::move(job.picture);
            work.tile = job.tile;
        }
        if (!work.picture) {
            continue;  // cancelled
        }
        Decode(work);
        std::lock_guard lock(_mutex);
        _done.push_back(std::move(work));
    }
}

void TileCache::Decode(Done& done) {
    const TilePyramid& p = done.picture->Pyramid();
    done.ok = p.Source().Load(p.Layout().KeyOf(done.tile), done.image, done.error);
}

void TileCache::Accept(Done& done) {
    Picture& picture = *done.picture;
    Picture::Slot& slot = picture._slots[static_cast<std::size_t>(done.tile)];
    if (picture._removed || slot.state != Picture::kPending) {
        return;
    }
    --_stats.pendingTiles;
    if (!done.ok) {
        slot.state = Picture::kFailed;
        ++_stats.failed;
        TileKey k = picture.Pyramid().Layout().KeyOf(done.tile);
        Log::Error(Format("TileCache: tile {0}/{1}_{2} of '{3}': {4}; a coarser level stands in", k.level,
                          k.column, k.row, picture._name, done.error));
        return;
    }
    auto texture = std::make_shared<Texture>(done.image.width, done.image.height, std::move(done.image.rgba));
    texture->SetKeepsPixels(false);
    _stats.residentBytes += BytesOf(*texture);
    ++_stats.residentTiles;
    slot.texture = std::move(texture);
    slot.state = Picture::kResident;
    slot.lastUsed = Frame();
    done.image = {};
}

void TileCache::Update() {
    using clock = std::chrono::steady_clock;
    const std::uint64_t frame = Frame();
    _stats.uploadsLastFrame = 0;
    if (_settings.workerThreads > 0 && _workers.empty() && _stats.pendingTiles > 0) {
        StartWorkers();
        _wake.notify_all();
    }

    // Asks not renewed in the last frame are dropped before a decoder spends time on them.
    {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _jobHead; i < _jobs.size(); ++i) {
            Job& j = _jobs[i];
            if (!j.picture) {
                continue;
            }
            Picture::Slot& s = j.picture->_slots[static_cast<std::size_t>(j.tile)];
            if (s.requested + 1 < frame) {
                s.state = Picture::kEmpty;
                s.queued = false;
                --_stats.pendingTiles;
                j.picture.reset();
            }
        }
        _arrived.swap(_done);
    }
    if (_settings.workerThreads == 0) {
        auto start = clock::now();
        for (;;) {
            Job job;
            {
                std::lock_guard lock(_mutex);
                while (_jobHead < _jobs.size() && !_jobs[_jobHead].picture) {
                    ++_jobHead;
                }
                if (_jobHead == _jobs.size()) {
                    break;
                }
                job = std::move(_jobs[_jobHead++]);
            }
            _local.picture = std::move(job.picture);
            _local.tile = job.tile;
            Decode(_local);
            _arrived.push_back(std::move(_local));
            _local = Done{};
            if (std::chrono::duration<double>(clock::now() - start).count() >= _settings.mainThreadSeconds) {
                break;
            }
        }
    }
    for (Done& d : _arrived) {
        ++_stats.decoded;
        if (d.picture && !d.picture->_removed) {
            d.picture->_slots[static_cast<std::size_t>(d.tile)].queued = false;
            _ready.push_back(std::move(d));
        }
    }
    _arrived.clear();

    // The newest arrivals are the likeliest to be in view; failures cost no upload.
    int uploads = 0;
    std::size_t taken = 0;
    for (; taken < _ready.size() && uploads < _settings.uploadsPerFrame; ++taken) {
        Done& d = _ready[taken];
        if (d.ok) {
            ++uploads;
        }
        Accept(d);
        d.picture.reset();
    }
    _ready.erase(_ready.begin(), _ready.begin() + static_cast<std::ptrdiff_t>(taken));
    _stats.uploadsLastFrame = uploads;
    EvictOver(_settings.budgetBytes);
}

void TileCache::EvictOver(std::size_t budget) {
    const std::uint64_t frame = Frame();
    while (_stats.residentBytes > budget) {
        Picture::Slot* oldest = nullptr;
        for (auto& p : _pictures) {
            for (auto& s : p->_slots) {
                // Tiles drawn in the last frame are on screen: keep them even over the budget.
                if (s.state == Picture::kResident && !s.pinned && s.lastUsed + 1 < frame &&
                    (oldest == nullptr || s.lastUsed < oldest->lastUsed)) {
                    oldest = &s;
                }
            }
        }
        if (oldest == nullptr) {
            return;
        }
        _stats.residentBytes -= BytesOf(*oldest->texture);
        --_stats.residentTiles;
        ++_stats.evicted;
        oldest->texture.reset();
        oldest->state = Picture::kEmpty;
    }
}

}  // namespace engine
