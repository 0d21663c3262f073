/*
 * Keeps RGBA images on the CPU together with what a renderer needs to know to upload them. An
 * ordinary texture is edited in its pixel vector, and a version number with a dirty rectangle
 * tells how much of a GPU copy is stale; its pixels may be released and are remade on a later read
 * if there is a function for it. A GPU-only texture has no pixels: WriteRegion queues blocks and
 * enters the texture in a process-wide list, and TakeWrites empties the queue once they are
 * uploaded. Large buffers from taken writes pass through a mutex-guarded pool to TakeSpareBuffer.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

namespace {
// Atomic, so textures made on different threads still get distinct ids.
std::atomic<std::uint64_t> g_nextTextureId{1};

// Never destroyed: textures held by process-wide caches die after ordinary statics.
std::vector<ITextureObserver*>& Observers() {
    static auto* observers = new std::vector<ITextureObserver*>();
    return *observers;
}

// GPU-only textures with writes not yet handed to a renderer (main thread only).
std::vector<const Texture*>& Writers() {
    static auto* writers = [] {
        auto* w = new std::vector<const Texture*>();
        w->reserve(64);
        return w;
    }();
    return *writers;
}

// Buffers of uploaded writes, kept for the next decode of a tile (any thread).
constexpr std::size_t kSpareBuffers = 4;
constexpr std::size_t kSpareMinBytes = 256 * 1024;  // smaller ones (glyphs) are not worth keeping
std::mutex& SpareMutex() {
    static auto* m = new std::mutex();
    return *m;
}
// Touch only with SpareMutex held. The reserve matches kSpareBuffers, so adding a spare does not
// allocate under the lock.
std::vector<std::vector<std::uint8_t>>& Spares() {
    static auto* spares = [] {
        auto* v = new std::vector<std::vector<std::uint8_t>>();
        v->reserve(kSpareBuffers);
        return v;
    }();
    return *spares;
}

// Fills the gap with the last entry, so the order of the list is not kept. Does nothing for a
// texture that is not listed.
void ForgetWriter(const Texture* t) {
    auto& w = Writers();
    auto it = std::find(w.begin(), w.end(), t);
    if (it != w.end()) {
        *it = w.back();
        w.pop_back();
    }
}

// Rounds to nearest: 0.5 gives 127.5 and so 128. Values outside 0..1 are clamped first, so the
// cast cannot wrap.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
}  // namespace

// Does not check the size of `rgba`; FromPixels does that for outside data. The dirty region
// starts as the whole image, in step with _version and _dirtyFrom both starting at 1.
Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : _width(width),
      _height(height),
      _pixels(std::move(rgba)),
      _dirty{0, 0, width, height},
      _id(g_nextTextureId.fetch_add(1)) {}

// The rectangle is clipped to the texture, and one that ends up empty leaves the version alone, so
// it causes no upload.
void Texture::MarkChanged(int x, int y, int width, int height) {
    int x0 = std::clamp(x, 0, _width), y0 = std::clamp(y, 0, _height);
    int x1 = std::clamp(x + width, 0, _width), y1 = std::clamp(y + height, 0, _height);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    ++_version;
    // An empty region means SettleChanges ran since the last change, so a new region begins at
    // this version.
    if (_dirty.width <= 0 || _dirty.height <= 0) {
        _dirty = {x0, y0, x1 - x0, y1 - y0};
        _dirtyFrom = _version;
        return;
    }
    // Grows the changed region since _dirtyFrom: a copy made before the first of these changes still
    // needs everything in it.
    int dx0 = std::min(_dirty.x, x0), dy0 = std::min(_dirty.y, y0);
    // The result is the bounding box: 10x10 at (0, 0) joined with 10x10 at (20, 5) gives 30x15 at
    // (0, 0), including texels that did not change. _dirtyFrom stays at the first change.
    int dx1 = std::max(_dirty.x + _dirty.width, x1), dy1 = std::max(_dirty.y + _dirty.height, y1);
    _dirty = {dx0, dy0, dx1 - dx0, dy1 - dy0};
}

// Passing an empty function turns remaking off and makes the texture keep its pixels again.
void Texture::SetRemake(Remake remake) {
    _remake = std::move(remake);
    _keepPixels = !_remake;
}

// Needs a non-empty _remake, which callers check. The version stays as it is, because the remade
// pixels stand for the same image and a GPU copy remains valid.
void Texture::RemakePixels() const {
    std::vector<std::uint8_t> px = _remake();
    if (px.size() != static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4) {
        Log::Error(Format("Texture: remaking a {0}x{1} texture gave {2} bytes; its pixels stay lost", _width,
                          _height, px.size()));
        // Dropping the function keeps later reads from retrying and logging the same error again.
        _remake = nullptr;
        return;
    }
    _pixels = std::move(px);
}

std::shared_ptr<Texture> Texture::GpuOnly(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error(Format("Texture: invalid size {0}x{1}", width, height));
        return nullptr;
    }
    auto t = std::make_shared<Texture>(width, height, std::vector<std::uint8_t>());
    t->_gpuOnly = true;
    t->_keepPixels = false;
    t->_opaque = true;      // until a write says otherwise
    t->_writes.reserve(4);  // a few cells a frame, taken each frame: no growth in play
    return t;
}

// A write that does not fit is refused whole, not clipped, since its bytes are laid out for
// exactly this width and height.
void Texture::WriteRegion(int x, int y, int width, int height, std::vector<std::uint8_t> rgba, bool opaque) {
    if (!_gpuOnly || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _width ||
        y + height > _height ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error(Format("Texture: a {0}x{1} write at ({2}, {3}) does not fit a {4}x{5} GPU texture", width,
                          height, x, y, _width, _height));
        return;
    }
    // Listed only when the queue goes from empty to filled, so a texture appears once in
    // Writers(). TakeWrites and the destructor rely on this when they remove a single entry.
    if (_writes.empty()) {
        Writers().push_back(this);
    }
    // A write over the very region of one still queued replaces it: a cell goes up once.
    auto same = std::find_if(_writes.begin(), _writes.end(), [&](const Write& w) {
        return w.region.x == x && w.region.y == y && w.region.width == width && w.region.height == height;
    });
    // Only an identical rectangle is replaced; one that merely overlaps is queued as a write of
    // its own.
    if (same != _writes.end()) {
        same->rgba = std::move(rgba);
    } else {
        _writes.push_back({{x, y, width, height}, std::move(rgba)});
    }
    // One write with transparency makes the whole texture count as not opaque, and later opaque
    // writes do not undo that; only DeclareOpaque(true) does.
    _opaque = _opaque && opaque;
    _opaqueVersion = ++_version;
}

// Ignored for ordinary textures, whose opacity is scanned. A changed answer counts as a new
// version; repeating the same one does not.
void Texture::DeclareOpaque(bool opaque) {
    if (_gpuOnly && _opaque != opaque) {
        _opaque = opaque;
        _opaqueVersion = ++_version;
    }
}

// Call after the pending writes have been uploaded, as their contents are dropped here. It can be
// const because the queue is mutable.
void Texture::TakeWrites() const {
    if (!_writes.empty()) {
        {
            std::lock_guard lock(SpareMutex());
            auto& spares = Spares();
            for (Write& w : _writes) {
                // Judged by capacity, since that is what a later decode reuses. A 256x256 RGBA
                // tile has 262144 bytes and just qualifies.
                if (spares.size() < kSpareBuffers && w.rgba.capacity() >= kSpareMinBytes) {
                    w.rgba.clear();
                    spares.push_back(std::move(w.rgba));
                }
            }
        }
        // Frees whatever the pool did not take, after the lock is released, and keeps the queue's
        // own reserved room.
        _writes.clear();
        ForgetWriter(this);
    }
}

// The result always has size 0; only its capacity differs, so callers must size it before writing
// by index.
std::vector<std::uint8_t> Texture::TakeSpareBuffer() {
    std::lock_guard lock(SpareMutex());
    auto& spares = Spares();
    if (spares.empty()) {
        return {};
    }
    std::vector<std::uint8_t> b = std::move(spares.back());
    spares.pop_back();
    return b;
}

const std::vector<const Texture*>& Texture::WithPendingWrites() {
    return Writers();
}

std::size_t Texture::PendingWriteBytes() const {
    std::size_t n = 0;
    for (const auto& w : _writes) {
        n += w.rgba.size();
    }
    return n;
}

// _opaqueVersion starts at 0 and _version at 1, so the first call on an ordinary texture scans.
// After that the answer holds until the version moves, which means edits must be followed by
// MarkChanged to be seen here.
bool Texture::IsOpaque() const {
    if (_opaqueVersion == _version || _gpuOnly) {
        return _opaque;
    }
    if (_pixels.empty()) {
        return _opaque;  // released: what it was when the GPU got it
    }
    bool opaque = true;
    // Byte 3 is the first texel's alpha, and each texel takes 4 bytes.
    for (std::size_t i = 3; i < _pixels.size(); i += 4) {
        if (_pixels[i] != 255) {
            opaque = false;
            break;
        }
    }
    _opaque = opaque;
    _opaqueVersion = _version;
    return opaque;
}

Texture::~Texture() {
    // Without this, Writers() would keep a pointer to a destroyed texture.
    if (!_writes.empty()) {
        ForgetWriter(this);
    }
    // Observers get only the id, as the object is already going away. They must not add or remove
    // observers from the callback, since that would change the vector being walked.
    for (auto* o : Observers()) {
        o->OnTextureDestroyed(_id);
    }
}

// The pointer is not owned, so an observer must be removed before it dies. Adding one twice means
// two calls per texture; RemoveObserver drops both.
void Texture::AddObserver(ITextureObserver* observer) {
    Observers().push_back(observer);
}

void Texture::RemoveObserver(ITextureObserver* observer) {
    auto& v = Observers();
    v.erase(std::remove(v.begin(), v.end(), observer), v.end());
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // The product is taken in size_t because four bytes per texel can pass the range of int: 40000
    // x 40000 x 4 is 6.4 billion.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error(Format("Texture: {0} bytes do not make a {1}x{2} RGBA image", rgba.size(), width, height));
        return nullptr;
    }
    return std::make_shared<Texture>(width, height, std::move(rgba));
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color) {
    if (width <= 0 || height <= 0) {
        Log::Error(Format("Texture: invalid size {0}x{1}", width, height));
        return nullptr;
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t c[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c[0];
        px[i + 1] = c[1];
        px[i + 2] = c[2];
        px[i + 3] = c[3];
    }
    return std::make_shared<Texture>(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::DecodePng(const std::uint8_t* data, std::size_t size,
                                            const std::string& name) {
    // The decoder takes its length as an int, hence the upper limit.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error(Format("Texture: '{0}' is empty or too large", name));
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; `n` receives the file's own channel count
    // and is not used.
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (px == nullptr) {
        Log::Error(Format("Texture: cannot decode '{0}': {1}", name, stbi_failure_reason()));
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return std::make_shared<Texture>(w, h, std::move(rgba));
}

namespace {
// The file's pixels as RGBA into `rgba`; false with an error line when it cannot be read.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    int n = 0;
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (px == nullptr) {
        Log::Error(Format("Texture: cannot load '{0}': {1}", path, stbi_failure_reason()));
        return false;
    }
    rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}
}  // namespace

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!ReadPng(path, w, h, rgba)) {
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h, std::move(rgba));
    // Read again from the file when needed: pictures are the biggest textures a program draws.
    t->SetRemake([path] {
        int rw = 0, rh = 0;
        std::vector<std::uint8_t> px;
        ReadPng(path, rw, rh, px);
        return px;
    });
    return t;
}

// The region is clipped to the texture, and one with nothing left inside counts as opaque. With no
// pixels to look at the answer is false, so a caller falls back to blending.
bool Texture::IsOpaque(const Region& r) const {
    EnsurePixels();
    if (_pixels.empty()) {
        return false;
    }
    int x0 = std::clamp(r.x, 0, _width), x1 = std::clamp(r.x + r.width, 0, _width);
    int y0 = std::clamp(r.y, 0, _height), y1 = std::clamp(r.y + r.height, 0, _height);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = &_pixels[static_cast<std::size_t>(y) * _width * 4];
        for (int x = x0; x < x1; ++x) {
            if (row[static_cast<std::size_t>(x) * 4 + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

Color Texture::GetPixel(int x, int y) const {
    if (_pixels.empty() && _remake) {
        RemakePixels();
        _keepPixels = true;  // read here: kept from now on
    }
    // Tested after the remake, so a clear colour means outside the image or no pixels to be had.
    if (x < 0 || y < 0 || x >= _width || y >= _height || _pixels.empty()) {
        return Color::Clear();
    }
    const std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Leaves the version and the dirty region alone, so that many edits can share one MarkChanged
// call.
void Texture::SetPixel(int x, int y, Color c) {
    if (_pixels.empty() && _remake) {
        RemakePixels();
    }
    _keepPixels = _keepPixels || _remake;  // an edit would be lost with a remade copy
    if (x < 0 || y < 0 || x >= _width || y >= _height || _pixels.empty()) {
        return;
    }
    std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::Sample(Vector2 uv) const {
    // Texel centres lie at half positions, hence the 0.5. With width 4 and u = 0.5, fx is 1.5,
    // which blends columns 1 and 2 equally.
    float fx = Clamp01(uv.x) * _width - 0.5f;
    // Rows run from the top while v runs from the bottom, so v is flipped.
    float fy = (1 - Clamp01(uv.y)) * _height - 0.5f;
    // floor and not a bare cast: at u = 0, fx is -0.5 and must give column -1 with tx = 0.5. Both
    // columns then clamp to 0, which yields the edge colour.
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [this](int x, int y) {
        return GetPixel(std::clamp(x, 0, _width - 1), std::clamp(y, 0, _height - 1));
    };
    Color top = Color::Lerp(at(x0, y0), at(x0 + 1, y0), tx);
    Color bottom = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::Lerp(top, bottom, ty);
}

}  // namespace engine
