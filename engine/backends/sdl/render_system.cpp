#include "engine/backends/sdl/render_system.h"

#include "engine/backends/sdl/soft_blit.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <chrono>
#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/loop/main_loop.h"
#include "engine/render/camera.h"
#include "engine/render/camera_matrix.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_pyramid.h"
#include "engine/render/upload_cost.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
constexpr float kAxisEpsilon = 1e-3f;  // pixels
constexpr std::size_t kRateSampleBytes = 64 * 1024;

// The few GL names the BGRA texture storage needs (desktop GL 1.2), without the GL headers.
using GlTexImage2D = void (*)(unsigned target, int level, int internalFormat, int width, int height,
                              int border, unsigned format, unsigned type, const void* pixels);
using GlGetError = unsigned (*)();
constexpr unsigned kGlTexture2D = 0x0DE1;
constexpr int kGlRgba = 0x1908;
constexpr unsigned kGlBgra = 0x80E1;
constexpr unsigned kGlUnsignedByte = 0x1401;
}  // namespace

void RenderSystem::RequestGlContextAttributes() {
#ifndef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
}

void RenderSystem::SetUpGlTextures() {
#ifndef __EMSCRIPTEN__
    // SDL's desktop GL renderer asks for GL_RGBA8 storage, which Mesa keeps as RGBA. Mesa's software GL
    // has a fast path for screen-aligned textured rectangles (nearest or bilinear, blended or not) that
    // takes only BGRA textures drawn into a BGRA target without a depth buffer; on it the game's frame
    // costs about half the time on two cores. So each texture's storage is made again as unsized RGBA
    // read from BGRA, which the driver keeps as BGRA; the RGBA pixels uploaded later are swizzled by the
    // driver on the way (0.08 ms more for a 514 px tile).
    if (_software || RendererName() != "opengl") {
        return;
    }
    _glTexImage2D = SDL_GL_GetProcAddress("glTexImage2D");
    _glGetError = SDL_GL_GetProcAddress("glGetError");
    if (_glTexImage2D == nullptr || _glGetError == nullptr) {
        _glTexImage2D = nullptr;
    }
#endif
}

void RenderSystem::SetBgraTextures(bool on) {
    _glTexImage2D = nullptr;
    if (on) {
        SetUpGlTextures();
    }
}

SDL_Texture* RenderSystem::CreateRgbaTexture(int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, TextureAccess(), width, height);
    if (t == nullptr || _glTexImage2D == nullptr) {
        return t;
    }
    auto texImage = reinterpret_cast<GlTexImage2D>(_glTexImage2D);
    auto getError = reinterpret_cast<GlGetError>(_glGetError);
    float tw = 0, th = 0;
    if (SDL_GL_BindTexture(t, &tw, &th) != 0) {
        return t;
    }
    for (int i = 0; i < 8 && getError() != 0; ++i) {
        // errors left by earlier calls, so that the one below is the new storage's own
    }
    // Only plain 2D textures of their own size (texture coordinates 0..1) are made again.
    if (tw == 1.0f && th == 1.0f) {
        texImage(kGlTexture2D, 0, kGlRgba, width, height, 0, kGlBgra, kGlUnsignedByte, nullptr);
        if (getError() != 0) {
            Log::Warning("RenderSystem: cannot keep textures as BGRA; they stay RGBA");
            _glTexImage2D = nullptr;
        }
    }
    SDL_GL_UnbindTexture(t);
    return t;
}

RenderSystem::RenderSystem(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
    : _renderer(renderer), _surface(surface), _software(software) {
    _white = Texture::Solid(1, 1, Color::White());
    Texture::AddObserver(this);
    // Records for textures made in play (the tile cache's pages) come from kept entries: no allocation.
    _textures.reserve(kSpareEntries * 8);
    _spareEntries.reserve(kSpareEntries);
    for (std::uint64_t k = 0; k < kSpareEntries; ++k) {
        _spareEntries.push_back(_textures.extract(_textures.try_emplace(~k).first));
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0) {
        _maxTextureSide = std::min({_maxTextureSide, info.max_texture_width, info.max_texture_height});
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    UpdateTargetSize();
    SetUpGlTextures();
    if (_software && SDL_GetRendererInfo(_renderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0) {
        _scaledCopies.reserve(kScaledCopySlots);
        _targetFormat = static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGBA32);
        SDL_Window* window = SDL_RenderGetWindow(_renderer);
        SDL_Surface* target =
            _surface != nullptr ? _surface : (window != nullptr ? SDL_GetWindowSurface(window) : nullptr);
        if (target != nullptr && target->format->BytesPerPixel == 4) {
            _targetFormat = target->format->format;
        }
    }
}

std::unique_ptr<RenderSystem> RenderSystem::ForWindow(SDL_Window* window, RendererKind kind) {
    if (window == nullptr) {
        Log::Error("RenderSystem: no window");
        return nullptr;
    }
    SDL_Renderer* r = nullptr;
    bool software = kind == RendererKind::Software;
    if (!software) {
        RequestGlContextAttributes();  // in case the GL library is not loaded yet
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (r == nullptr) {
            Log::Warning(Format("RenderSystem: no accelerated renderer ({0}); using the software one",
                                SDL_GetError()));
            software = true;
        }
    }
    if (r == nullptr) {
        // The software renderer draws into the window's surface; without this SDL may present that
        // surface through a GL texture of its own, a full-screen upload and draw every frame for nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (r == nullptr) {
        Log::Error(Format("RenderSystem: cannot create a renderer: {0}", SDL_GetError()));
        return nullptr;
    }
    return std::unique_ptr<RenderSystem>(new RenderSystem(r, nullptr, software));
}

// The surface is created first because the software renderer draws straight into its memory. Until
// the RenderSystem exists nothing owns the two, so a failure of the second step has to free the
// first by hand.
std::unique_ptr<RenderSystem> RenderSystem::ForSurface(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error(Format("RenderSystem: invalid surface size {0}x{1}", width, height));
        return nullptr;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on any CPU. ReadFrame and PixelAt depend
    // on it, as they take the bytes as they are.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        Log::Error(Format("RenderSystem: cannot create a surface: {0}", SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (r == nullptr) {
        Log::Error(Format("RenderSystem: cannot create a software renderer: {0}", SDL_GetError()));
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<RenderSystem>(new RenderSystem(r, s, true));
}

RenderSystem::~RenderSystem() {
    Uninstall();
    Texture::RemoveObserver(this);
    for (ScaledCopyEntry& e : _scaledCopies) {
        if (e.copy != nullptr) {
            SDL_DestroyTexture(e.copy);
        }
    }
    for (auto& [id, gpu] : _textures) {
        if (!gpu.inAtlas) {
            SDL_DestroyTexture(gpu.texture);
        }
    }
    if (_atlas.texture != nullptr) {
        SDL_DestroyTexture(_atlas.texture);
    }
    _textures.clear();
    for (std::size_t k = 0; k < kTextureKinds; ++k) {
        TextureBudget::Shared().Remove(static_cast<TextureKind>(k), _bookedBytes[k]);
    }
    SDL_DestroyRenderer(_renderer);
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
    }
}

void RenderSystem::Book(TextureKind kind, std::size_t bytes, bool add) {
    auto& booked = _bookedBytes[static_cast<std::size_t>(kind)];
    if (add) {
        _textureBytes += bytes;
        booked += bytes;
        TextureBudget::Shared().Add(kind, bytes);
    } else {
        _textureBytes -= bytes;
        booked -= bytes;
        TextureBudget::Shared().Remove(kind, bytes);
    }
}

// Holds one loop at a time: a second Install first leaves the earlier loop, so a frame is not
// drawn twice. Only a plain pointer to the loop is kept, so the loop must still exist when
// Uninstall or the destructor runs.
void RenderSystem::Install(MainLoop& loop) {
    Uninstall();
    _loop = &loop;
    // Kept as a member because Uninstall has to hand the same delegate back to unsubscribe it.
    _hook = Delegate<void()>::Bind<&RenderSystem::OnRenderStage>(this);
    loop.Stage(FrameStage::Render).Subscribe(_hook);
}

void RenderSystem::Uninstall() {
    if (_loop != nullptr) {
        _loop->Stage(FrameStage::Render).Unsubscribe(_hook);
        _loop = nullptr;
    }
}

void RenderSystem::OnRenderStage() {
    if (Runtime::HasCurrent()) {
        RenderFrame(Runtime::Current());
    }
}

// Runs at the start of each frame, so a resized window is picked up without handling a resize
// event. If SDL gives no usable size the surface's own is used, and the result is at least 1x1 so
// later divisions and buffers stay valid.
void RenderSystem::UpdateTargetSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (_surface != nullptr) {
            w = _surface->w;
            h = _surface->h;
        }
    }
    _width = std::max(1, w);
    _height = std::max(1, h);
}

std::string RenderSystem::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr) {
        return info.name;
    }
    return "unknown";
}

void RenderSystem::OnTextureDestroyed(std::uint64_t id) {
    DropScaledCopies(id);
    auto it = _textures.find(id);
    if (it != _textures.end()) {
        if (it->second.inAtlas) {
            KeepEntry(it);  // its slot stays used; the atlas lives on
            return;
        }
        if (&it->second == _batchGpu) {
            Flush();
        }
        Book(it->second.kind, static_cast<std::size_t>(it->second.width) * it->second.height * 4, false);
        SDL_DestroyTexture(it->second.texture);
        KeepEntry(it);
    }
}

RenderSystem::GpuTexture& RenderSystem::Entry(std::uint64_t id) {
    auto it = _textures.find(id);
    if (it != _textures.end()) {
        return it->second;
    }
    if (_spareEntries.empty()) {
        return _textures[id];
    }
    auto node = std::move(_spareEntries.back());
    _spareEntries.pop_back();
    node.key() = id;
    node.mapped() = GpuTexture{};
    return _textures.insert(std::move(node)).position->second;
}

void RenderSystem::KeepEntry(std::unordered_map<std::uint64_t, GpuTexture>::iterator it) {
    if (_spareEntries.size() < kSpareEntries) {
        _spareEntries.push_back(_textures.extract(it));
    } else {
        _textures.erase(it);
    }
}

SDL_Texture* RenderSystem::Upload(const Texture* texture) {
    if (texture == nullptr) {
        texture = _white.get();
    }
    GpuTexture& gpu = Entry(texture->Id());
    if (gpu.texture != nullptr && gpu.version == texture->Version()) {
        return gpu.texture;
    }
    if (_batchGpu != nullptr && (gpu.owner == _batchGpu || &gpu == _batchGpu)) {
        Flush();  // what is batched was meant to be drawn with the texture as it was
    }
    if (texture->IsGpuOnly()) {
        return UploadWrites(*texture, gpu);
    }
    if (!texture->HasPixels()) {
        // Its pixels went to another renderer's copy and were let go: nothing to upload from.
        if (gpu.texture == nullptr) {
            Log::Error(Format("RenderSystem: a {0}x{1} texture has no pixels left to upload",
                              texture->Width(), texture->Height()));
            _textures.erase(texture->Id());
            return nullptr;
        }
        return gpu.texture;
    }
    if (UploadToAtlas(*texture, gpu)) {
        return gpu.texture;
    }
    // Past the limit many phone GPUs refuse the texture outright: draw from a halved copy instead.
    int shift = 0;
    while ((texture->Width() >> shift) > _maxTextureSide || (texture->Height() >> shift) > _maxTextureSide) {
        ++shift;
    }
    int w = std::max(1, (texture->Width() + (1 << shift) - 1) >> shift);
    int h = std::max(1, (texture->Height() + (1 << shift) - 1) >> shift);
    bool fresh = gpu.texture == nullptr || gpu.width != w || gpu.height != h;
    if (fresh) {
        if (gpu.texture != nullptr) {
            Book(gpu.kind, static_cast<std::size_t>(gpu.width) * gpu.height * 4, false);
            SDL_DestroyTexture(gpu.texture);
        }
        gpu.texture = CreateRgbaTexture(w, h);
        if (gpu.texture == nullptr) {
            Log::Error(Format("RenderSystem: cannot create a {0}x{1} texture: {2}", w, h, SDL_GetError()));
            _textures.erase(texture->Id());
            return nullptr;
        }
        if (shift > 0) {
            Log::Warning(
                Format("RenderSystem: a {0}x{1} texture is over the {2} px limit; drawn from a {3}x{4} copy",
                       texture->Width(), texture->Height(), _maxTextureSide, w, h));
        }
        gpu.width = w;
        gpu.height = h;
        gpu.atlasWidth = w;
        gpu.atlasHeight = h;
        gpu.shift = shift;
        gpu.owner = &gpu;
        gpu.kind = texture->Kind();
        Book(gpu.kind, static_cast<std::size_t>(w) * h * 4, true);
        SDL_SetTextureBlendMode(gpu.texture, SDL_BLENDMODE_BLEND);
        gpu.blending = true;
    }
    const Texture::Region& dirty = texture->DirtyRect();
    bool partial = !fresh && shift == 0 && gpu.version + 1 >= texture->DirtyFrom() && dirty.width > 0 &&
                   dirty.height > 0 && dirty.width * dirty.height < w * h;
    const auto& px = texture->Pixels();
    auto uploadStart = std::chrono::steady_clock::now();
    if (partial) {
        // Only what changed since our copy: a new glyph is a few hundred bytes, not the whole atlas.
        SDL_Rect r{dirty.x, dirty.y, dirty.width, dirty.height};
        const std::uint8_t* first =
            px.data() + (static_cast<std::size_t>(dirty.y) * texture->Width() + dirty.x) * 4;
        SDL_UpdateTexture(gpu.texture, &r, first, texture->Width() * 4);
        ++_partialUploads;
    } else if (shift == 0) {
        SDL_UpdateTexture(gpu.texture, nullptr, px.data(), texture->Width() * 4);
        ++_fullUploads;
    } else {
        std::vector<std::uint8_t> a(px), b;
        int cw = texture->Width(), ch = texture->Height();
        for (int i = 0; i < shift; ++i) {
            int nw = 0, nh = 0;
            TilePyramidBuilder::Halve(cw, ch, a, nw, nh, b);
            a.swap(b);
            cw = nw;
            ch = nh;
        }
        SDL_UpdateTexture(gpu.texture, nullptr, a.data(), cw * 4);
        ++_fullUploads;
    }
    if (!partial && shift == 0) {
        // The copy into the driver is most of an upload's cost; streaming budgets by it.
        UploadCost::Record(
            px.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - uploadStart).count());
    }
    SDL_SetTextureScaleMode(gpu.texture, texture->Filter() == TextureFilter::Nearest ? SDL_ScaleModeNearest
                                                                                     : SDL_ScaleModeLinear);
    // A changed part can only keep an opaque texture opaque; a texture with clear texels stays blended
    // until it is uploaded whole (blending is always right, only slower).
    gpu.opaque = partial ? gpu.opaque && texture->IsOpaque(dirty) : texture->IsOpaque();
    gpu.version = texture->Version();
    texture->SettleChanges();
    if (!texture->KeepsPixels()) {
        texture->ReleasePixels();
    }
    return gpu.texture;
}

SDL_Texture* RenderSystem::UploadWrites(const Texture& texture, GpuTexture& gpu) {
    if (gpu.texture == nullptr) {
        if (texture.Width() > _maxTextureSide || texture.Height() > _maxTextureSide) {
            Log::Error(Format("RenderSystem: a {0}x{1} GPU texture is over the {2} px limit", texture.Width(),
                              texture.Height(), _maxTextureSide));
            _textures.erase(texture.Id());
            return nullptr;
        }
        gpu.texture = CreateRgbaTexture(texture.Width(), texture.Height());
        if (gpu.texture == nullptr) {
            Log::Error(Format("RenderSystem: cannot create a {0}x{1} texture: {2}", texture.Width(),
                              texture.Height(), SDL_GetError()));
            _textures.erase(texture.Id());
            return nullptr;
        }
        gpu.width = gpu.atlasWidth = texture.Width();
        gpu.height = gpu.atlasHeight = texture.Height();
        gpu.owner = &gpu;
        gpu.kind = texture.Kind();
        Book(gpu.kind, static_cast<std::size_t>(gpu.width) * gpu.height * 4, true);
        SDL_SetTextureBlendMode(gpu.texture, SDL_BLENDMODE_BLEND);
        gpu.blending = true;
        SDL_SetTextureScaleMode(gpu.texture, texture.Filter() == TextureFilter::Nearest
                                                 ? SDL_ScaleModeNearest
                                                 : SDL_ScaleModeLinear);
    }
    for (const Texture::Write& w : texture.PendingWrites()) {
        SDL_Rect r{w.region.x, w.region.y, w.region.width, w.region.height};
        auto start = std::chrono::steady_clock::now();
        SDL_UpdateTexture(gpu.texture, &r, w.rgba.data(), w.region.width * 4);
        // Only writes of a tile's size say what a tile costs: a glyph's few kilobytes cost mostly the
        // call, and counted per byte they made a tile look a hundred times dearer than it is.
        if (w.rgba.size() >= kRateSampleBytes) {
            UploadCost::Record(
                w.rgba.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        ++_partialUploads;
    }
    texture.TakeWrites();
    gpu.opaque = texture.IsOpaque();
    gpu.version = texture.Version();
    return gpu.texture;
}

bool RenderSystem::UploadToAtlas(const Texture& texture, GpuTexture& gpu) {
    const int w = texture.Width(), h = texture.Height();
    if (gpu.owner == nullptr) {
        // Small linear-filtered images share one texture, so a HUD of buttons and icons batches into few
        // draws. Slots are not reused: once the atlas is full, textures get their own.
        if (w > kAtlasEntryMax || h > kAtlasEntryMax || texture.Filter() != TextureFilter::Linear) {
            return false;
        }
        if (_atlas.texture == nullptr) {
            if (_atlasFull) {
                return false;
            }
            _atlas.texture = CreateRgbaTexture(kAtlasSize, kAtlasSize);
            if (_atlas.texture == nullptr) {
                _atlasFull = true;
                return false;
            }
            SDL_SetTextureBlendMode(_atlas.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(_atlas.texture, SDL_ScaleModeLinear);
            _atlas.width = _atlas.height = _atlas.atlasWidth = _atlas.atlasHeight = kAtlasSize;
            _atlas.owner = &_atlas;
            Book(TextureKind::Image, static_cast<std::size_t>(kAtlasSize) * kAtlasSize * 4, true);
        }
        // Shelf packing with a one-pixel gutter around each image.
        int pw = w + 2, ph = h + 2;
        if (_shelfX + pw > kAtlasSize) {
            _shelfX = 0;
            _shelfY += _shelfHeight;
            _shelfHeight = 0;
        }
        if (_shelfY + ph > kAtlasSize) {
            return false;
        }
        gpu.x = _shelfX + 1;
        gpu.y = _shelfY + 1;
        _shelfX += pw;
        _shelfHeight = std::max(_shelfHeight, ph);
        gpu.owner = &_atlas;
        gpu.texture = _atlas.texture;
        gpu.width = w;
        gpu.height = h;
        gpu.atlasWidth = gpu.atlasHeight = kAtlasSize;
        gpu.inAtlas = true;
    } else if (!gpu.inAtlas) {
        return false;
    } else if (gpu.width != w || gpu.height != h || texture.Filter() != TextureFilter::Linear) {
        // Resized (its slot no longer fits) or no longer filtered like the atlas: a texture of its own.
        gpu = GpuTexture{};
        return false;
    }
    // The gutter repeats the edge texels, so filtering at the image's edge never reads a neighbour.
    const auto& px = texture.Pixels();
    int pw = w + 2, ph = h + 2;
    _atlasScratch.resize(static_cast<std::size_t>(pw) * ph * 4);
    for (int y = 0; y < ph; ++y) {
        int sy = std::clamp(y - 1, 0, h - 1);
        for (int x = 0; x < pw; ++x) {
            int sx = std::clamp(x - 1, 0, w - 1);
            std::copy_n(&px[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                        &_atlasScratch[(static_cast<std::size_t>(y) * pw + x) * 4]);
        }
    }
    SDL_Rect r{gpu.x - 1, gpu.y - 1, pw, ph};
    SDL_UpdateTexture(_atlas.texture, &r, _atlasScratch.data(), pw * 4);
    ++_fullUploads;
    gpu.version = texture.Version();
    // An opaque image is copied like any other (its gutter repeats its own opaque edge): flat fills, which
    // draw the one white texel, are the commonest.
    gpu.opaque = texture.IsOpaque();
    texture.SettleChanges();
    if (!texture.KeepsPixels()) {
        texture.ReleasePixels();
    }
    return true;
}

RenderSystem::GpuTexture* RenderSystem::Prepare(const Texture* texture) {
    if (Upload(texture) == nullptr) {
        return nullptr;
    }
    auto it = _textures.find((texture ? texture : _white.get())->Id());
    return it == _textures.end() ? nullptr : &it->second;
}

void RenderSystem::SetBlend(GpuTexture& gpu, bool blend) {
    if (gpu.blending != blend) {
        SDL_SetTextureBlendMode(gpu.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        gpu.blending = blend;
    }
}

void RenderSystem::Flush() {
    if (_batchIndices.empty()) {
        return;
    }
    SetBlend(*_batchGpu, _batchBlend);  // _batchGpu is the owner of the SDL texture
    SDL_RenderGeometryRaw(_renderer, _batchGpu->texture, _xy.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(_colors.data()), 4, _uv.data(),
                          sizeof(float) * 2, static_cast<int>(_xy.size() / 2), _batchIndices.data(),
                          static_cast<int>(_batchIndices.size()), sizeof(int));
    ++_drawCalls;
    _xy.clear();
    _uv.clear();
    _colors.clear();
    _batchIndices.clear();
    _batchGpu = nullptr;
}

void RenderSystem::BeginBatch(GpuTexture& gpu, bool blend) {
    GpuTexture* owner = gpu.owner != nullptr ? gpu.owner : &gpu;
    if (_batchGpu != owner || _batchBlend != blend) {
        Flush();
        _batchGpu = owner;
        _batchBlend = blend;
    }
}

bool RenderSystem::OffScreen(const Vector2* points, int count) const {
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    return x1 <= 0 || y1 <= 0 || x0 >= static_cast<float>(_width) || y0 >= static_cast<float>(_height);
}

void RenderSystem::DrawQuad(const Texture* texture, Rect src, const Vector2 c[4], Color color,
                            QuadFlip flip) {
    if (color.a <= 0 || OffScreen(c, 4)) {
        ++_culled;
        return;
    }
    GpuTexture* gpu = Prepare(texture);
    if (gpu == nullptr) {
        return;
    }
    if (texture == nullptr) {
        src = {0, 0, 1, 1};
    } else if (gpu->shift > 0) {
        float f = 1.0f / static_cast<float>(1 << gpu->shift);
        src = {src.x * f, src.y * f, src.width * f, src.height * f};
    }
    src.x += static_cast<float>(gpu->x);
    src.y += static_cast<float>(gpu->y);
    // Opaque texels under an opaque colour replace what is below: no blending, which is far cheaper.
    bool blend = !(gpu->opaque && color.a >= 1);
    int f = static_cast<int>(flip);
    if (_software) {
        // corners: bottom-left, top-left, top-right, bottom-right. Any rectangle (rotated or mirrored, but
        // not sheared) becomes one rotated copy, the cheapest call of the software renderer.
        Vector2 ex = c[3] - c[0];
        Vector2 ey = c[1] - c[0];
        float w = ex.Length(), h = ey.Length();
        float cross = ex.x * ey.y - ex.y * ey.x;
        if (w > 0 && h > 0 && std::fabs(Vector2::Dot(ex, ey)) < kAxisEpsilon * std::max(w, h)) {
            if (cross < 0) {
                f ^= 2;  // mirrored placement (a negative scale)
            }
            float angle = std::atan2(ex.y, ex.x) * kRad2Deg;
            Vector2 centre = (c[0] + c[2]) * 0.5f;
            SDL_FRect dst{centre.x - w / 2, (_height - centre.y) - h / 2, w, h};
            SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                       static_cast<int>(src.height)};
            SetBlend(gpu->owner != nullptr ? *gpu->owner : *gpu, blend);
            SDL_SetTextureColorMod(gpu->texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
            SDL_SetTextureAlphaMod(gpu->texture, ToByte(color.a));
            int sdlFlip = ((f & 1) ? SDL_FLIP_HORIZONTAL : 0) | ((f & 2) ? SDL_FLIP_VERTICAL : 0);
            // Screen y is up here and down in SDL, and SDL turns clockwise: a counter-clockwise turn is
            // negated.
            double sdlAngle = std::fabs(angle) < 1e-4f ? 0.0 : -angle;
            // An unturned, unmirrored copy is placed at whole pixels, truncated as SDL does.
            const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
            const int ix = static_cast<int>(dst.x), iy = static_cast<int>(dst.y);
            const std::uint8_t mod[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
            // SDL blends a tinted quad with its slowest loop; an untinted one with a fast one of its own.
            const bool tinted = (mod[0] & mod[1] & mod[2] & mod[3]) != 255;
            const bool plain = sdlAngle == 0.0 && sdlFlip == 0;
            if (plain && !blend) {
                NoteOpaque(ix, iy, dw, dh);  // each way below writes every pixel of it
            }
            if (plain && blend && tinted && dw == s.w && dh == s.h &&
                BlendModulatedDirect(gpu->texture, s.x, s.y, dw, dh, ix, iy, mod)) {
                ++_drawCalls;
                return;
            }
            if (plain && texture != nullptr && texture->Filter() == TextureFilter::Linear &&
                (dw != s.w || dh != s.h)) {
                if (SDL_Texture* copy =
                        ScaledCopy(*texture, *gpu, s.x, s.y, s.w, s.h, dw, dh, !blend, ix, iy)) {
                    if (blend && tinted && BlendModulatedDirect(copy, 0, 0, dw, dh, ix, iy, mod)) {
                        ++_scaledCopyDraws;
                        ++_drawCalls;
                        return;
                    }
                    SDL_SetTextureBlendMode(copy, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    SDL_SetTextureColorMod(copy, ToByte(color.r), ToByte(color.g), ToByte(color.b));
                    SDL_SetTextureAlphaMod(copy, ToByte(color.a));
                    SDL_FRect at{dst.x, dst.y, static_cast<float>(dw), static_cast<float>(dh)};
                    SDL_RenderCopyF(_renderer, copy, nullptr, &at);
                    ++_scaledCopyDraws;
                    ++_drawCalls;
                    return;
                }
            }
            // Opaque and untinted, not from a copy (a zoom brings a new size every frame, a pan new tiles):
            // stretched by our own loop, SDL's pixels exactly, but only the part on screen (SDL stretches a
            // tile reaching past the screen's edge whole) and straight into the target's format.
            if (plain && !blend && !tinted && texture != nullptr &&
                texture->Filter() == TextureFilter::Linear && (dw != s.w || dh != s.h) &&
                StretchLinearDirect(gpu->texture, s.x, s.y, s.w, s.h, ix, iy, dw, dh)) {
                ++_drawCalls;
                return;
            }
            SDL_RenderCopyExF(_renderer, gpu->texture, &s, &dst, sdlAngle, nullptr,
                              static_cast<SDL_RendererFlip>(sdlFlip));
            ++_drawCalls;
            return;
        }
    }
    // A GPU renderer draws runs of quads of one texture as one batch of triangles.
    float tw = static_cast<float>(gpu->atlasWidth), th = static_cast<float>(gpu->atlasHeight);
    float u0 = src.x / tw, u1 = src.XMax() / tw, v0 = src.y / th, v1 = src.YMax() / th;
    if (f & 1) {
        std::swap(u0, u1);
    }
    if (f & 2) {
        std::swap(v0, v1);
    }
    BeginBatch(*gpu, blend);
    int base = static_cast<int>(_xy.size() / 2);
    const float uv[8] = {u0, v1, u0, v0, u1, v0, u1, v1};
    std::uint8_t rgba[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (int i = 0; i < 4; ++i) {
        _xy.push_back(c[i].x);
        _xy.push_back(static_cast<float>(_height) - c[i].y);
        _uv.push_back(uv[i * 2]);
        _uv.push_back(uv[i * 2 + 1]);
        _colors.insert(_colors.end(), rgba, rgba + 4);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) {
        _batchIndices.push_back(base + i);
    }
    if (_software) {
        Flush();
    }
}

SDL_Texture* RenderSystem::ScaledCopy(const Texture& texture, GpuTexture& gpu, int x, int y, int w, int h,
                                      int dw, int dh, bool opaque, int px, int py) {
    if (_scaledCopies.capacity() == 0 || dw <= 0 || dh <= 0 || w <= 0 || h <= 0) {
        return nullptr;
    }
    ScaledCopyEntry* entry = nullptr;
    ScaledCopyEntry* free = nullptr;
    ScaledCopyEntry* stale = nullptr;  // a sighting with no copy, from before this frame
    for (ScaledCopyEntry& e : _scaledCopies) {
        const bool region =
            e.textureId == texture.Id() && e.x == x && e.y == y && e.w == w && e.h == h && e.opaque == opaque;
        if (region && e.dw == dw && e.dh == dh) {
            entry = &e;
            continue;
        }
        if (free == nullptr && e.textureId == 0) {
            free = &e;
        }
        if (e.textureId != 0 && e.copy == nullptr && e.lastFrame < _frame &&
            (stale == nullptr || e.lastFrame < stale->lastFrame)) {
            stale = &e;
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4;
    // The part of the copy the target shows now.
    const CopyRect visible{std::max(0, -px), std::max(0, -py), std::min(dw, _width - px),
                           std::min(dh, _height - py)};
    if (entry == nullptr) {
        // First sight: drawn the usual way; a copy is made only if it comes again before it is swept
        // out (a pan at one zoom brings a tile back at one of two whole-pixel sizes, frame after frame).
        // With every slot taken (a zoom sights a new size of each tile every frame), the oldest sighting
        // that never came again gives its slot up.
        if (free == nullptr && _scaledCopies.size() < _scaledCopies.capacity()) {
            free = &_scaledCopies.emplace_back();
        }
        if (free == nullptr) {
            free = stale;
        }
        if (free != nullptr) {
            *free =
                ScaledCopyEntry{texture.Id(), gpu.version, x, y, w, h, dw, dh, opaque, _frame, nullptr, {}};
        }
        return nullptr;
    }
    if (entry->version != gpu.version) {
        // Its texels changed: start over as if first seen.
        if (entry->copy != nullptr) {
            SDL_DestroyTexture(entry->copy);
            _scaledCopyBytes -= bytes;
            entry->copy = nullptr;
        }
        entry->version = gpu.version;
        entry->lastFrame = _frame;
        return nullptr;
    }
    const bool held = entry->lastFrame + 1 >= _frame;
    entry->lastFrame = _frame;
    if (entry->copy == nullptr && !held) {
        // Seen at this size a while ago, not in the last frame: a zoom passing through it again. A copy
        // made now would most likely never be drawn again.
        return nullptr;
    }
    if (entry->copy == nullptr) {
        const std::size_t limit =
            static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4 * kScaledCopyScreens;
        while (_scaledCopyBytes + bytes > limit) {
            // Over the budget: the copy drawn longest ago goes, never one drawn in this frame.
            ScaledCopyEntry* oldest = nullptr;
            for (ScaledCopyEntry& e : _scaledCopies) {
                if (e.copy != nullptr && e.lastFrame < _frame &&
                    (oldest == nullptr || e.lastFrame < oldest->lastFrame)) {
                    oldest = &e;
                }
            }
            if (oldest == nullptr) {
                return nullptr;
            }
            DropScaledCopy(*oldest);
        }
        entry->valid = visible;
        SDL_Texture* copy = MakeScaledCopy(gpu.texture, x, y, w, h, dw, dh, opaque, entry->valid);
        if (copy == nullptr) {
            return nullptr;
        }
        entry->copy = copy;
        _scaledCopyBytes += bytes;
        ++_scaledCopiesMade;
    } else if (!ExtendScaledCopy(*entry, gpu.texture, visible)) {
        DropScaledCopy(*entry);
        return nullptr;
    }
    return entry->copy;
}

void RenderSystem::DropScaledCopy(ScaledCopyEntry& e) {
    if (e.copy != nullptr) {
        SDL_DestroyTexture(e.copy);
        _scaledCopyBytes -= static_cast<std::size_t>(e.dw) * static_cast<std::size_t>(e.dh) * 4;
    }
    e = ScaledCopyEntry{};
}

void RenderSystem::DropScaledCopies(std::uint64_t textureId) {
    for (ScaledCopyEntry& e : _scaledCopies) {
        if (e.textureId == textureId) {
            DropScaledCopy(e);
        }
    }
}

void RenderSystem::DrawTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount,
                                 const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) {
        return;
    }
    GpuTexture* gpu = Prepare(texture);
    if (gpu == nullptr) {
        return;
    }
    BeginBatch(*gpu, true);
    // Texture coordinates of an image in the atlas are moved into its slot.
    const float aw = static_cast<float>(gpu->atlasWidth), ah = static_cast<float>(gpu->atlasHeight);
    const float ku = static_cast<float>(gpu->width) / aw, kv = static_cast<float>(gpu->height) / ah;
    const float ou = static_cast<float>(gpu->x) / aw, ov = static_cast<float>(gpu->y) / ah;
    auto n = static_cast<std::size_t>(vertexCount);
    int base = static_cast<int>(_xy.size() / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const DrawVertex& v = vertices[i];
        _xy.push_back(v.position.x);
        _xy.push_back(static_cast<float>(_height) - v.position.y);
        _uv.push_back(v.uv.x * ku + ou);
        _uv.push_back(v.uv.y * kv + ov);
        std::uint8_t rgba[4] = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
        _colors.insert(_colors.end(), rgba, rgba + 4);
    }
    for (int i = 0; i < indexCount; ++i) {
        int k = indices[i];
        _batchIndices.push_back(k >= 0 && k < vertexCount ? base + k : base);
    }
    if (_software) {
        Flush();  // the software renderer gains nothing from batching and keeps its draw order simple
    }
}

namespace {

// A frame's picture as a number: what the draws would draw (textures by identity and content version,
// source rectangles, corners, colours, vertices), so that two frames with the same number look the same.
class FrameFingerprint final : public IDrawContext {
  public:
    explicit FrameFingerprint(Vector2 size) : _size(size) { Mix(&size, sizeof size); }
    void DrawQuad(const Texture* texture, Rect source, const Vector2 corners[4], Color color,
                  QuadFlip flip) override {
        MixTexture(texture);
        Mix(&source, sizeof source);
        Mix(corners, sizeof(Vector2) * 4);
        Mix(&color, sizeof color);
        Mix(&flip, sizeof flip);
    }
    void DrawTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override {
        MixTexture(texture);
        if (vertexCount > 0 && indexCount > 0) {
            Mix(vertices, sizeof(DrawVertex) * static_cast<std::size_t>(vertexCount));
            Mix(indices, sizeof(int) * static_cast<std::size_t>(indexCount));
        }
    }
    Vector2 TargetSize() const override { return _size; }
    void Mix(const void* data, std::size_t size) {
        // FNV-1a over the bytes: a few thousand quads a frame cost microseconds.
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            _hash = (_hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    std::uint64_t Value() const { return _hash; }

  private:
    void MixTexture(const Texture* texture) {
        std::uint64_t key[2] = {texture != nullptr ? texture->Id() : 0,
                                texture != nullptr ? texture->Version() : 0};
        Mix(key, sizeof key);
    }
    Vector2 _size;
    std::uint64_t _hash = 14695981039346656037ull;
};

}  // namespace

void RenderSystem::RenderFrame(Runtime& runtime) {
    UpdateTargetSize();
    Screen::SetSize(_width, _height);
    ++_frame;
    for (ScaledCopyEntry& e : _scaledCopies) {
        // Copies not drawn for a while go; so do all of them when the target changes size.
        if (e.textureId != 0 && (e.lastFrame + kScaledCopyKeepFrames < _frame || _width != _scaledCopyWidth ||
                                 _height != _scaledCopyHeight)) {
            DropScaledCopy(e);
        }
    }
    _scaledCopyWidth = _width;
    _scaledCopyHeight = _height;
    UpdateSoftTarget();
    _drawCalls = 0;
    _culled = 0;
    // Glyph atlases judge idleness by frames drawn; idle ones go before this frame's uploads.
    Font::NextFrame();
    runtime.ForEachComponent<Camera>([this](Camera& cam) { cam.SetPixelSize(_width, _height); });
    // Tile writes go up in the frame they are made, drawn or not: the tile cache's upload limit then
    // holds every frame, and a page off screen holds no queued pixels.
    const auto& writers = Texture::WithPendingWrites();
    for (std::size_t i = writers.size(); i-- > 0;) {
        if (i < writers.size()) {
            Upload(writers[i]);
        }
    }
    Camera* camera = Camera::Main();
    Color bg = camera ? camera->BackgroundColor() : Color::Black();
    _drawList.Build(runtime, camera);
    const Affine2D view = camera != nullptr ? WorldToScreenMatrix(*camera) : Affine2D{};
    auto drawInto = [&](IDrawContext& context) {
        if (camera != nullptr) {
            for (SpriteRenderer* s : _drawList.Sprites()) {
                s->Draw(context, view);
            }
        }
        for (std::size_t i = 0; i < _drawList.CanvasCount(); ++i) {
            const UICanvasBatch& batch = _drawList.Canvas(i);
            for (const UIDrawItem& item : batch.items) {
                item.graphic->Draw(context, item.localToScreen, item.rect, item.group.opacity);
            }
        }
    };
    // Nothing changed on screen since the last frame: leave the last picture up and draw nothing.
    if (_skipUnchanged && !_software && _surface == nullptr && !_captureRequested && !_waitForFrames) {
        FrameFingerprint fingerprint(TargetSize());
        fingerprint.Mix(&bg, sizeof bg);
        drawInto(fingerprint);
        const bool same = _haveFingerprint && fingerprint.Value() == _lastFingerprint;
        _lastFingerprint = fingerprint.Value();
        _haveFingerprint = true;
        if (same) {
            ++_skippedFrames;
            return;
        }
    } else {
        _haveFingerprint = false;
    }
    // Software renderer: when opaque quads covered the whole target in the last frame, they most likely do
    // again (a picture filling the screen), and the clear would be drawn over: it is left out. If they turn
    // out not to cover it, the frame is drawn again over a clear.
    const bool skipClear = _software && _skipClearWhenCovered && _lastFrameCovered;
    _opaqueRects.clear();
    _opaqueOverflow = false;
    SDL_SetRenderDrawColor(_renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), ToByte(bg.a));
    if (!skipClear) {
        SDL_RenderClear(_renderer);
    }
    drawInto(*this);
    Flush();
    if (_software) {
        const bool covered = OpaqueRectsCoverTarget();
        if (skipClear && !covered) {
            ++_clearRedraws;
            _drawCalls = 0;
            _culled = 0;
            _opaqueRects.clear();
            _opaqueOverflow = false;
            SDL_RenderClear(_renderer);
            drawInto(*this);
            Flush();
        } else if (skipClear) {
            ++_clearsSkipped;
        }
        _lastFrameCovered = covered;
    }
    if (_captureRequested && _surface == nullptr) {
        _captureRequested = false;
        _captured.resize(static_cast<std::size_t>(_width) * _height * 4);
        if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _captured.data(), _width * 4) ==
            0) {
            _capturedWidth = _width;
            _capturedHeight = _height;
        } else {
            Log::Error(Format("RenderSystem: cannot read the frame back: {0}", SDL_GetError()));
            _captured.clear();
            _capturedWidth = _capturedHeight = 0;
        }
    }
    SDL_RenderPresent(_renderer);
    if (_waitForFrames && _surface == nullptr) {
        // Reading a pixel back waits until the GPU has finished the frame. Offscreen, nothing else paces
        // the loop: frames would be queued faster than the software GL draws them, and memory would grow
        // with every frame of a long run.
        std::uint32_t pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
}

bool RenderSystem::ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (_surface != nullptr) {
        width = _surface->w;
        height = _surface->h;
        rgba.resize(static_cast<std::size_t>(width) * height * 4);
        SDL_LockSurface(_surface);
        for (int y = 0; y < height; ++y) {
            // Copied row by row because a surface's pitch may exceed width * 4, while the output
            // is tightly packed.
            const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) +
                              static_cast<std::size_t>(y) * _surface->pitch;
            std::copy(row, row + static_cast<std::size_t>(width) * 4,
                      rgba.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
        }
        SDL_UnlockSurface(_surface);
        return true;
    }
    if (_captured.empty()) {
        return false;
    }
    rgba = _captured;
    width = _capturedWidth;
    height = _capturedHeight;
    return true;
}

// Both sources store the top row first, so y is flipped: in a frame 10 high, y 0 reads row 9.
// Points outside the frame, or no frame at all, give the clear colour.
Color RenderSystem::PixelAt(int x, int y) {
    int w = 0, h = 0;
    const std::uint8_t* px = nullptr;
    if (_surface != nullptr) {
        w = _surface->w;
        h = _surface->h;
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return Color::Clear();
        }
        const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) +
                          static_cast<std::size_t>(h - 1 - y) * _surface->pitch;
        px = row + static_cast<std::size_t>(x) * 4;
        return Color::FromBytes(px[0], px[1], px[2], px[3]);
    }
    if (_captured.empty() || x < 0 || y < 0 || x >= _capturedWidth || y >= _capturedHeight) {
        return Color::Clear();
    }
    px = &_captured[(static_cast<std::size_t>(_capturedHeight - 1 - y) * _capturedWidth + x) * 4];
    return Color::FromBytes(px[0], px[1], px[2], px[3]);
}

// Works from ReadFrame's own copy, so forcing the alpha below does not touch the surface or the
// captured frame.
bool RenderSystem::SaveScreenshot(const std::string& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadFrame(rgba, w, h) || w <= 0 || h <= 0) {
        Log::Error(Format("Screenshot: no frame to write to '{0}'", path));
        return false;
    }
    // The window's alpha channel carries nothing useful; write the frame opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    if (stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) == 0) {
        Log::Error(Format("Screenshot: cannot write '{0}'", path));
        return false;
    }
    return true;
}

}  // namespace engine
