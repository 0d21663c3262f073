#include "engine/render/tile_cache.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/decode_buffers.h"
#include "engine/render/upload_cost.h"
#include "engine/scene/runtime.h"

namespace engine {

int TileStreamingSettings::DefaultWorkerThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;  // a page without shared memory has no threads
#elif defined(__EMSCRIPTEN__)
    // The page's worker pool is small and shared with the browser's own work: one or two decoders.
    return std::thread::hardware_concurrency() >= 4 ? 2 : 1;
#else
    return 1;
#endif
}

// Where this is true, the main thread reads the bytes and the decoders receive them ready;
// otherwise whoever decodes also reads.
bool TileStreamingSettings::DefaultReadOnMainThread() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

TileCache::Picture::Picture(TileCache& cache, std::shared_ptr<TilePyramid> pyramid, std::string name)
    : _cache(&cache),
      _pyramid(std::move(pyramid)),
      _name(std::move(name)),
      _slots(static_cast<std::size_t>(_pyramid->Layout().TileCount())) {
    _cellSide = _pyramid->Layout().TileSize() + 2 * TilePyramidLayout::kBorder;
    // Never a page over the 4096 px texture limit.
    _pageCells = std::clamp(cache.Settings().pageCells, 1, std::max(1, 4096 / _cellSide));
    // The pages the budget allows are made now, empty: a page the view needs in play then allocates
    // nothing. An unwritten page texture has no pixels and no GPU copy, so they cost a few bytes each.
    const int side = _pageCells * _cellSide;
    const std::size_t pages =
        std::min<std::size_t>(kMostPagesMadeAhead, cache.Budget() / cache.PageBytes(*this) + 1);
    _pages.resize(pages);
    _spareTextures.reserve(pages);
    for (Page& p : _pages) {
        p.tiles.reserve(static_cast<std::size_t>(_pageCells * _pageCells));
        if (auto texture = Texture::GpuOnly(side, side)) {
            texture->SetKind(TextureKind::TilePage);
            _spareTextures.push_back(std::move(texture));
        }
    }
}

// Besides finding the tile, this stamps it as drawn in the current frame, which shields it from
// eviction. On null, x and y are left untouched. The returned pointer is borrowed and lasts only
// as long as its page.
const Texture* TileCache::Picture::Use(int tileIndex, int& x, int& y) {
    Slot& s = _slots[static_cast<std::size_t>(tileIndex)];
    if (s.state != kResident) {
        return nullptr;
    }
    s.lastUsed = _cache->Frame();
    // Cells are numbered row by row: with 4 a side, cell 6 is column 2, row 1.
    x = (s.cell % _pageCells) * _cellSide;
    y = (s.cell / _pageCells) * _cellSide;
    return _pages[static_cast<std::size_t>(s.page)].texture.get();
}

// Charges the full square however few cells are filled: a 1032 px page costs 4,260,096 bytes. The
// same figure is added when a page is made and subtracted when it is freed, which keeps
// residentBytes balanced.
std::size_t TileCache::PageBytes(const Picture& picture) const {
    auto side = static_cast<std::size_t>(picture._pageCells * picture._cellSide);
    return side * side * 4;
}

// Needs a resident tile, since its page and cell index the arrays. Only the cell is given up; the
// texture stays. The slot returns to empty, so a later Request can queue it again, and callers
// count the eviction themselves.
void TileCache::Evict(Picture& picture, int tile) {
    Picture::Slot& s = picture._slots[static_cast<std::size_t>(tile)];
    Picture::Page& page = picture._pages[static_cast<std::size_t>(s.page)];
    page.tiles[static_cast<std::size_t>(s.cell)] = -1;
    --page.used;
    s.page = s.cell = -1;
    s.state = Picture::kEmpty;
    --_stats.residentTiles;
}

// Keeps the page entry so that page numbers held by other slots stay valid. Its tiles must have
// been cleared from their slots first. A page already freed is skipped, so its bytes are not
// subtracted twice.
void TileCache::FreePage(Picture& picture, int page) {
    Picture::Page& p = picture._pages[static_cast<std::size_t>(page)];
    if (p.texture) {
        p.texture.reset();
        _stats.residentBytes -= PageBytes(picture);
    }
}

bool TileCache::FindCell(Picture& picture, int& page, int& cell, bool overBudget) {
    for (std::size_t i = 0; i < picture._pages.size(); ++i) {
        Picture::Page& p = picture._pages[i];
        if (p.texture && p.used < static_cast<int>(p.tiles.size())) {
            auto free = std::find(p.tiles.begin(), p.tiles.end(), -1);
            page = static_cast<int>(i);
            cell = static_cast<int>(free - p.tiles.begin());
            return true;
        }
    }
    const std::size_t bytes = PageBytes(picture);
    if (_stats.residentBytes + bytes > Budget()) {
        // Reuse the cell of the tile drawn longest ago: never one on screen in the last frame, and for a
        // guess never one asked for (in view or ahead), or guesses would evict each other every frame.
        // A tile in view may take the cell of one fetched ahead before the cache grows over its budget.
        const std::uint64_t frame = Frame();
        int oldest = -1;
        for (int pass = 0; pass < (overBudget ? 2 : 1) && oldest < 0; ++pass) {
            for (std::size_t t = 0; t < picture._slots.size(); ++t) {
                const Picture::Slot& s = picture._slots[t];
                if (Evictable(s, frame, pass == 1) &&
                    (oldest < 0 || s.lastUsed < picture._slots[static_cast<std::size_t>(oldest)].lastUsed)) {
                    oldest = static_cast<int>(t);
                }
            }
        }
        if (oldest >= 0) {
            page = picture._slots[static_cast<std::size_t>(oldest)].page;
            cell = picture._slots[static_cast<std::size_t>(oldest)].cell;
            Evict(picture, oldest);
            ++_stats.evicted;
            return true;
        }
    }
    // A new page (over the budget only when every tile is on screen, and never for a guess).
    if (!overBudget && _stats.residentBytes + bytes > Budget()) {
        return false;
    }
    const int side = picture._pageCells * picture._cellSide;
    std::shared_ptr<Texture> texture;
    if (!picture._spareTextures.empty()) {
        texture = std::move(picture._spareTextures.back());
        picture._spareTextures.pop_back();
    } else {
        texture = Texture::GpuOnly(side, side);
        if (!texture) {
            return false;
        }
        texture->SetKind(TextureKind::TilePage);
    }
    std::size_t slot = picture._pages.size();
    for (std::size_t i = 0; i < picture._pages.size(); ++i) {
        if (!picture._pages[i].texture) {
            slot = i;
            break;
        }
    }
    if (slot == picture._pages.size()) {
        picture._pages.emplace_back();
    }
    Picture::Page& p = picture._pages[slot];
    p.texture = std::move(texture);
    p.tiles.assign(static_cast<std::size_t>(picture._pageCells * picture._pageCells), -1);
    p.used = 0;
    _stats.residentBytes += bytes;
    page = static_cast<int>(slot);
    cell = 0;
    return true;
}

bool TileCache::Evictable(const Picture::Slot& s, std::uint64_t frame, bool wantedToo) const {
    return s.state == Picture::kResident && !s.pinned && !s.refreshing && s.lastUsed + 1 < frame &&
           (wantedToo || s.requested + 1 < frame);
}

bool TileCache::TakeAheadRoom(Picture& picture) {
    const std::uint64_t frame = Frame();
    if (picture._aheadRoomFrame != frame) {
        // Free cells, the cells of pages the budget still allows, and the cells of tiles nobody wants,
        // less what the tiles already asked for will take.
        picture._aheadRoomFrame = frame;
        const int cells = picture._pageCells * picture._pageCells;
        int room = 0;
        for (const Picture::Page& p : picture._pages) {
            if (p.texture) {
                room += cells - p.used;
            }
        }
        const std::size_t bytes = PageBytes(picture);
        if (_stats.residentBytes < Budget()) {
            room += static_cast<int>((Budget() - _stats.residentBytes) / bytes) * cells;
        }
        for (const Picture::Slot& s : picture._slots) {
            room += Evictable(s, frame, false) ? 1 : 0;
        }
        picture._aheadRoom = room - picture._pending;
    }
    if (picture._aheadRoom <= 0) {
        return false;
    }
    --picture._aheadRoom;
    return true;
}

void TileCache::Picture::Request(int tileIndex, bool ahead) {
    Slot& s = _slots[static_cast<std::size_t>(tileIndex)];
    std::uint64_t frame = _cache->Frame();
    // A tile asked for in view this frame is not a guess, whatever else asks for it.
    s.ahead = ahead && (s.requested != frame || s.ahead);
    s.requested = frame;
    if (_removed) {
        return;
    }
    if (s.state == kEmpty) {
        // A guess that would find no cell is not decoded at all: decoded and thrown away, it would be
        // asked for (and decoded) again every frame.
        if (ahead && !_cache->TakeAheadRoom(*this)) {
            return;
        }
        s.state = kPending;
        _cache->Enqueue(*this, tileIndex);
    } else if (s.state == kResident && s.generation != _generation && !s.refreshing) {
        s.refreshing = true;
        _cache->Enqueue(*this, tileIndex);
    }
}

void TileCache::Picture::SetUnderlay(std::shared_ptr<const TileUnderlay> underlay) {
    _cache->SetUnderlay(*this, std::move(underlay));
}

void TileCache::SetUnderlay(Picture& picture, std::shared_ptr<const TileUnderlay> underlay) {
    if (picture._removed) {
        return;
    }
    picture._underlay = std::move(underlay);
    ++picture._generation;
    // Tiles off screen are simply let go; those on screen keep standing in until redone.
    const std::uint64_t frame = Frame();
    for (std::size_t t = 0; t < picture._slots.size(); ++t) {
        Picture::Slot& s = picture._slots[t];
        if (s.state == Picture::kResident && !s.pinned && !s.refreshing && s.lastUsed + 1 < frame) {
            Evict(picture, static_cast<int>(t));
            ++_stats.evicted;
        }
    }
    // Asks not yet taken by a decoder get the new underlay; those in flight come back stale and are
    // asked for again.
    auto restamp = [&](Job& j) {
        if (j.picture.get() == &picture) {
            j.underlay = picture._underlay;
            j.generation = picture._generation;
        }
    };
    {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _jobHead; i < _jobs.size(); ++i) {
            restamp(_jobs[i]);
        }
    }
    for (Job& j : _unread) {
        restamp(j);
    }
    for (std::size_t t = 0; t < picture._slots.size(); ++t) {
        if (picture._slots[t].pinned) {
            picture.Request(static_cast<int>(t));
        }
    }
}

void TileCache::UpdatePageOpacity(Picture& picture, int page) {
    Picture::Page& p = picture._pages[static_cast<std::size_t>(page)];
    bool opaque = true;
    for (int t : p.tiles) {
        opaque = opaque && (t < 0 || picture._slots[static_cast<std::size_t>(t)].opaque);
    }
    p.texture->DeclareOpaque(opaque);
}

TileCache::TileCache(Runtime& runtime) : _runtime(runtime) {
    // Kept as a member so that the destructor can unsubscribe the same delegate.
    _hook = Delegate<void()>::Bind<&TileCache::Update>(this);
    _runtime.Loop().Stage(FrameStage::LateTick).Subscribe(_hook);
    _jobs.reserve(256);
    _done.reserve(64);
    _arrived.reserve(64);
    _ready.reserve(64);
}

TileCache::~TileCache() {
    // Joined first, since the workers use the job lists and the mutex of this object.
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
    s.pageCells = std::clamp(s.pageCells, 1, 8);  // pictures added from now on
    s.uploadSeconds = std::max(0.0, s.uploadSeconds);
    s.workerThreads = std::clamp(s.workerThreads, 0, 8);
    s.mainThreadSeconds = std::max(0.0, s.mainThreadSeconds);
    bool restart = s.workerThreads != _settings.workerThreads;
    _settings = s;
    if (restart) {
        StopWorkers();
        // Jobs left in the list are taken by the new workers or the main thread.
    }
    if (!MainThreadReads() && !_unread.empty()) {
        // Whoever decodes now reads too.
        std::lock_guard lock(_mutex);
        for (Job& job : _unread) {
            PushJob(std::move(job));
        }
        _unread.clear();
    }
    EvictOver(Budget());
}

// Reads and decodes the coarsest tile on the calling thread, so the call blocks for that long, and
// registers the picture only if this works. On null nothing has been added to the cache.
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
    // Keeps the tile out of both eviction searches, in FindCell and in EvictOver.
    slot.pinned = true;
    // Accept takes only pending tiles and lowers the pending count, so the slot and the count are
    // prepared as if the tile had been queued.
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
            --_stats.residentTiles;
            _stats.pendingTiles -= s.refreshing ? 1 : 0;
        } else if (s.state == Picture::kPending) {
            --_stats.pendingTiles;
        }
        s.page = s.cell = -1;
        s.state = Picture::kEmpty;
        s.refreshing = false;
    }
    picture->_pending = 0;
    for (std::size_t i = 0; i < picture->_pages.size(); ++i) {
        FreePage(*picture, static_cast<int>(i));
    }
    {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _jobHead; i < _jobs.size(); ++i) {
            if (_jobs[i].picture == picture) {
                _jobs[i].picture.reset();  // skipped by whoever takes it
            }
        }
    }
    std::erase_if(_unread, [&](const Job& j) { return j.picture == picture; });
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
    Picture::Slot& s = picture._slots[static_cast<std::size_t>(tile)];
    if (!owner) {
        if (s.state == Picture::kPending) {
            s.state = Picture::kEmpty;
        }
        s.refreshing = false;
        return;
    }
    ++_stats.pendingTiles;
    picture._pending += s.state == Picture::kPending ? 1 : 0;
    s.queued = true;
    Job job{std::move(owner), tile, false, {}, picture._underlay, picture._generation};
    if (MainThreadReads()) {
        _unread.push_back(std::move(job));  // read at the next Update
        return;
    }
    {
        std::lock_guard lock(_mutex);
        PushJob(std::move(job));
    }
    if (_settings.workerThreads > 0) {
        StartWorkers();
        _wake.notify_one();
    }
}

// The caller holds the mutex. Jobs are consumed by advancing _jobHead, and the list is cleared
// only once all are taken: with 5 entries and the head at 5, it starts again from 0.
void TileCache::PushJob(Job&& job) {
    if (_jobHead > 0 && _jobHead == _jobs.size()) {
        _jobs.clear();
        _jobHead = 0;
    }
    _jobs.push_back(std::move(job));
}

void TileCache::ReadForWorkers(double seconds) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::size_t taken = 0;
    int handed = 0;
    while (taken < _unread.size()) {
        Job& job = _unread[taken++];
        if (!job.picture) {
            continue;  // dropped
        }
        const TilePyramid& pyramid = job.picture->Pyramid();
        std::string error;
        if (pyramid.Source().Read(pyramid.Layout().KeyOf(job.tile), job.bytes, error)) {
            job.read = true;
            std::lock_guard lock(_mutex);
            PushJob(std::move(job));
            ++handed;
        } else {
            // Fails the way a failed decode does, without a worker's help.
            Done failed;
            failed.picture = std::move(job.picture);
            failed.tile = job.tile;
            failed.generation = job.generation;
            failed.error = std::move(error);
            _arrived.push_back(std::move(failed));
        }
        if (std::chrono::duration<double>(clock::now() - start).count() >= seconds) {
            break;
        }
    }
    _unread.erase(_unread.begin(), _unread.begin() + static_cast<std::ptrdiff_t>(taken));
    if (handed > 0) {
        StartWorkers();
        if (handed > 1) {
            _wake.notify_all();
        } else {
            _wake.notify_one();
        }
    }
}

void TileCache::StartWorkers() {
    if (!_workers.empty()) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // Cleared before the first thread starts; left true by an earlier stop, it would make new
        // workers return at once.
        _stopping = false;
    }
    try {
        for (int i = 0; i < _settings.workerThreads; ++i) {
            _workers.emplace_back([this] { WorkerLoop(); });
        }
    } catch (const std::system_error& e) {
        // No threads here (a browser build without them): decode on the main thread within its budget.
        Log::Warning(
            Format("TileCache: cannot start a decoding thread ({0}); tiles are decoded between frames "
                   "on the main thread",
                   e.what()));
        _settings.workerThreads = 0;
        // Some threads may have started before the failure. They are joined, and with the count at
        // zero Update decodes from then on.
        StopWorkers();
    }
}

// Waits for workers to finish the tile in hand and leaves queued jobs in place. It must not be
// called with the mutex held or from a worker, since it would wait for itself.
void TileCache::StopWorkers() {
    {
        std::lock_guard lock(_mutex);
        // Changed under the lock so that a worker between testing the condition and going to sleep
        // cannot miss it.
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& w : _workers) {
        w.join();
    }
    _workers.clear();
}

void TileCache::WorkerLoop() {
    ReuseDecodeBuffersOnThisThread();  // the decoder's buffers, tile after tile
    std::vector<std::uint8_t> bytes;   // this thread's file buffer, reused
    for (;;) {
        Done work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] {
                return _stopping || (_jobHead < _jobs.size() && _done.size() + _held < MaxHeldDecoded());
            });
            if (_stopping) {
                return;
            }
            Job& job = _jobs[_jobHead++];
            work.picture = std::move(job.picture);
            work.tile = job.tile;
            work.read = job.read;
            work.bytes = job.read ? std::move(job.bytes) : std::move(bytes);
            work.underlay = std::move(job.underlay);
            work.generation = job.generation;
        }
        if (!work.picture) {
            bytes = std::move(work.bytes);
            continue;  // cancelled
        }
        Decode(work);
        bytes = std::move(work.bytes);
        std::lock_guard lock(_mutex);
        _done.push_back(std::move(work));
    }
}

std::size_t TileCache::MaxHeldDecoded() const {
    // Enough for every worker to finish its tile while two frames' uploads wait.
    return static_cast<std::size_t>(std::max(4, 2 * _settings.uploadsPerFrame + _settings.workerThreads));
}

void TileCache::Decode(Done& done) {
    const TilePyramid& p = done.picture->Pyramid();
    const TileKey key = p.Layout().KeyOf(done.tile);
    const ITileSource& source = p.Source();
    if (done.image.rgba.capacity() == 0) {
        done.image.rgba = Texture::TakeSpareBuffer();
    }
    done.ok = (done.read || source.Read(key, done.bytes, done.error)) &&
              source.Decode(key, done.bytes, done.image, done.error);
    done.bytes.clear();  // kept with its room by whoever decodes next
    if (done.ok && done.underlay) {
        done.underlay->ComposeUnder(p.Layout(), key, done.image);
    }
    done.underlay.reset();
    done.opaque = done.ok;
    for (std::size_t i = 3; done.opaque && i < done.image.rgba.size(); i += 4) {
        done.opaque = done.image.rgba[i] == 255;
    }
}

void TileCache::Accept(Done& done) {
    Picture& picture = *done.picture;
    Picture::Slot& slot = picture._slots[static_cast<std::size_t>(done.tile)];
    const bool refresh = slot.state == Picture::kResident && slot.refreshing;
    if (picture._removed || (slot.state != Picture::kPending && !refresh)) {
        return;
    }
    --_stats.pendingTiles;
    if (!refresh) {
        --picture._pending;
    }
    if (done.generation != picture._generation) {
        // Composed over an underlay that has changed since: asked for again when drawn.
        if (refresh) {
            slot.refreshing = false;
        } else {
            slot.state = Picture::kEmpty;
        }
        return;
    }
    if (!done.ok && refresh) {
        // The tile read before and not now: it stays as it is rather than being asked for every frame.
        slot.refreshing = false;
        slot.generation = picture._generation;
        TileKey k = picture.Pyramid().Layout().KeyOf(done.tile);
        Log::Error(Format("TileCache: tile {0}/{1}_{2} of '{3}': {4}; it keeps its old backdrop", k.level,
                          k.column, k.row, picture._name, done.error));
        return;
    }
    if (!done.ok) {
        slot.state = Picture::kFailed;
        ++_stats.failed;
        TileKey k = picture.Pyramid().Layout().KeyOf(done.tile);
        Log::Error(Format("TileCache: tile {0}/{1}_{2} of '{3}': {4}; a coarser level stands in", k.level,
                          k.column, k.row, picture._name, done.error));
        return;
    }
    int page = slot.page, cell = slot.cell;
    if (refresh) {
        slot.refreshing = false;  // redone in its own cell
    } else {
        if (!FindCell(picture, page, cell, !slot.ahead)) {
            slot.state = Picture::kEmpty;  // no room for a tile asked for ahead: asked again when in view
            return;
        }
        Picture::Page& p = picture._pages[static_cast<std::size_t>(page)];
        p.tiles[static_cast<std::size_t>(cell)] = done.tile;
        ++p.used;
        ++_stats.residentTiles;
        slot.page = page;
        slot.cell = cell;
        slot.state = Picture::kResident;
        // A tile fetched ahead counts as drawn long ago until it is drawn: the first to give its cell up.
        slot.lastUsed = slot.ahead ? 0 : Frame();
    }
    Picture::Page& p = picture._pages[static_cast<std::size_t>(page)];
    int x = (cell % picture._pageCells) * picture._cellSide,
        y = (cell / picture._pageCells) * picture._cellSide;
    p.texture->WriteRegion(x, y, done.image.width, done.image.height, std::move(done.image.rgba),
                           done.opaque);
    slot.generation = done.generation;
    slot.opaque = done.opaque;
    UpdatePageOpacity(picture, page);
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
    auto dropIfStale = [this, frame](Job& j) {
        if (!j.picture) {
            return;
        }
        Picture::Slot& s = j.picture->_slots[static_cast<std::size_t>(j.tile)];
        if (s.requested + 1 < frame && !s.pinned) {
            if (s.refreshing) {
                s.refreshing = false;  // stays resident, stale: asked again when drawn
            } else {
                s.state = Picture::kEmpty;
                --j.picture->_pending;
            }
            s.queued = false;
            --_stats.pendingTiles;
            j.picture.reset();
        }
    };
    {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _jobHead; i < _jobs.size(); ++i) {
            dropIfStale(_jobs[i]);
        }
        _arrived.swap(_done);
    }
    for (Job& j : _unread) {
        dropIfStale(j);
    }
    if (MainThreadReads()) {
        ReadForWorkers(_settings.mainThreadSeconds);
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
            _local.read = job.read;
            if (job.read) {
                _local.bytes = std::move(job.bytes);
            }
            _local.underlay = std::move(job.underlay);
            _local.generation = job.generation;
            Decode(_local);
            std::vector<std::uint8_t> bytes = std::move(_local.bytes);
            _arrived.push_back(std::move(_local));
            _local = Done{};
            _local.bytes = std::move(bytes);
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

    // Tiles in view go up before guesses, each in the order it arrived; failures cost no upload.
    int uploads = 0;
    double uploadTime = 0;
    bool full = false;
    for (int pass = 0; pass < 2 && !full; ++pass) {
        for (Done& d : _ready) {
            if (!d.picture) {
                continue;
            }
            const Picture::Slot& s = d.picture->_slots[static_cast<std::size_t>(d.tile)];
            if ((pass == 0) == (s.ahead && s.state == Picture::kPending)) {
                continue;
            }
            if (uploads >= _settings.uploadsPerFrame) {
                full = true;
                break;
            }
            if (d.ok) {
                double cost = UploadCost::SecondsFor(d.image.rgba.size());
                if (uploads > 0 && uploadTime + cost > _settings.uploadSeconds) {
                    full = true;
                    break;
                }
                uploadTime += cost;
                ++uploads;
            }
            Accept(d);
            d.picture.reset();
        }
    }
    std::erase_if(_ready, [](const Done& d) { return !d.picture; });
    if (_settings.workerThreads > 0) {
        bool room = false;
        {
            std::lock_guard lock(_mutex);
            _held = _ready.size();
            room = _jobHead < _jobs.size() && _done.size() + _held < MaxHeldDecoded();
        }
        if (room) {
            _wake.notify_all();  // a worker may have waited for the uploads to catch up
        }
    }
    _stats.uploadsLastFrame = uploads;
    _stats.heldDecoded = static_cast<int>(_ready.size());
    _stats.mostHeldDecoded = std::max(_stats.mostHeldDecoded, _stats.heldDecoded);
    EvictOver(Budget());
}

std::size_t TileCache::Budget() const {
    return std::min(_settings.budgetBytes, TextureBudget::Shared().RoomFor(TextureKind::TilePage));
}

void TileCache::EvictOver(std::size_t budget) {
    const std::uint64_t frame = Frame();
    // Whole pages go, the one whose newest tile was drawn longest ago first; a page holding a tile drawn
    // in the last frame (on screen) or a picture's coarsest tile stays even over the budget.
    while (_stats.residentBytes > budget) {
        Picture* best = nullptr;
        int bestPage = -1;
        std::uint64_t bestAge = 0;
        for (auto& pic : _pictures) {
            for (std::size_t i = 0; i < pic->_pages.size(); ++i) {
                const Picture::Page& p = pic->_pages[i];
                if (!p.texture) {
                    continue;
                }
                // A page is as recent as its newest tile: one with tiles drawn at frames 40 and 90
                // counts as 90 and outlasts a page whose newest is 60.
                std::uint64_t newest = 0;
                bool keep = false;
                for (int t : p.tiles) {
                    if (t < 0) {
                        continue;
                    }
                    const Picture::Slot& s = pic->_slots[static_cast<std::size_t>(t)];
                    keep = keep || s.pinned || s.lastUsed + 1 >= frame;
                    newest = std::max(newest, s.lastUsed);
                }
                if (!keep && (best == nullptr || newest < bestAge)) {
                    best = pic.get();
                    bestPage = static_cast<int>(i);
                    bestAge = newest;
                }
            }
        }
        if (best == nullptr) {
            return;
        }
        // The slots are emptied before the page is freed; otherwise Use would find a resident tile
        // with no texture. Evict only overwrites entries of this list, so walking it meanwhile is
        // fine.
        for (int t : best->_pages[static_cast<std::size_t>(bestPage)].tiles) {
            if (t >= 0) {
                Evict(*best, t);
                ++_stats.evicted;
            }
        }
        FreePage(*best, bestPage);
    }
}

}  // namespace engine
