/*
 * Turns the current runtime's scene into pixels through SDL, either in a window or in a memory
 * surface. The loop's Render stage reaches RenderFrame, which sizes the target, clears it, builds
 * the draw list and lets sprites and UI graphics call back into DrawQuad and DrawTriangles. Both
 * of those get their SDL texture from Upload, which keeps one copy per texture id and compares
 * versions to decide what to send. Engine positions are y up and SDL's are y down, so the flip is
 * made here, at the last step. A window's pixels must be captured before presenting, while a
 * surface can be read directly at any later time.
 */
#include "engine/backends/sdl/render_system.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/loop/main_loop.h"
#include "engine/render/camera.h"
#include "engine/render/camera_matrix.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_pyramid.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
// Rounds to the nearest step instead of truncating: 0.5 gives 127.5 and so 128, and a channel of
// 1.7 is clamped and gives 255.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
// How far the shorter side of a quad may lean from a right angle before DrawQuad stops treating it
// as a rectangle.
constexpr float kAxisEpsilon = 1e-3f;  // pixels
}  // namespace

// Takes over both handles, which the destructor frees; `surface` is null for a window, and the
// other methods use that to tell the two targets apart. The object registers its own address as a
// texture observer.
RenderSystem::RenderSystem(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
    : _renderer(renderer), _surface(surface), _software(software) {
    // Stands in for a null texture, so an untextured quad is a tinted white pixel and follows the
    // same path as a textured one.
    _white = Texture::Solid(1, 1, Color::White());
    Texture::AddObserver(this);
    SDL_RendererInfo info;
    // Only positive limits count: a renderer may report 0 when it has no fixed maximum, and taking
    // that as the minimum would leave no usable size.
    if (SDL_GetRendererInfo(_renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0) {
        _maxTextureSide = std::min({_maxTextureSide, info.max_texture_width, info.max_texture_height});
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    UpdateTargetSize();
}

std::unique_ptr<RenderSystem> RenderSystem::ForWindow(SDL_Window* window, RendererKind kind) {
    if (window == nullptr) {
        Log::Error("RenderSystem: no window");
        return nullptr;
    }
    SDL_Renderer* r = nullptr;
    bool software = kind == RendererKind::Software;
    if (!software) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (r == nullptr) {
            Log::Warning(Format("RenderSystem: no accelerated renderer ({0}); using the software one",
                                SDL_GetError()));
            // Recorded so that IsSoftware reports the renderer that was really made, not the one
            // asked for.
            software = true;
        }
    }
    if (r == nullptr) {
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

// The order matters: the loop hook and the texture observer go first so neither can call into a
// half-destroyed object, then the textures, which belong to the renderer, then the renderer, and
// last the surface it draws into.
RenderSystem::~RenderSystem() {
    Uninstall();
    Texture::RemoveObserver(this);
    for (auto& [id, gpu] : _textures) {
        SDL_DestroyTexture(gpu.texture);
    }
    _textures.clear();
    SDL_DestroyRenderer(_renderer);
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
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

// Entries are keyed by id, so the texture object itself is not needed here. The byte count drops
// by the size of the copy, which for a halved texture is less than that of the original.
void RenderSystem::OnTextureDestroyed(std::uint64_t id) {
    auto it = _textures.find(id);
    if (it != _textures.end()) {
        _textureBytes -= static_cast<std::size_t>(it->second.width) * it->second.height * 4;
        SDL_DestroyTexture(it->second.texture);
        _textures.erase(it);
    }
}

// Returns the SDL copy of `texture`, bringing it up to date first, or null when none can be made.
// The cheap case is an unchanged version, which returns at once; otherwise the copy is created if
// its size differs, then filled in part, in whole or from a halved image.
SDL_Texture* RenderSystem::Upload(const Texture* texture) {
    if (texture == nullptr) {
        texture = _white.get();
    }
    // Creates an empty entry for a new id, so the failure paths below erase it again; otherwise a
    // dead entry with no texture would remain in the map.
    GpuTexture& gpu = _textures[texture->Id()];
    if (gpu.texture != nullptr && gpu.version == texture->Version()) {
        return gpu.texture;
    }
    if (!texture->HasPixels()) {
        // Its pixels went to another renderer's copy and were let go: nothing to upload from.
        if (gpu.texture == nullptr) {
            Log::Error(Format("RenderSystem: a {0}x{1} texture has no pixels left to upload",
                              texture->Width(), texture->Height()));
            _textures.erase(texture->Id());
            return nullptr;
        }
        // An outdated copy is still drawn when the new pixels are gone, since it is all that is
        // left.
        return gpu.texture;
    }
    // Past the limit many phone GPUs refuse the texture outright: draw from a halved copy instead.
    int shift = 0;
    // Both sides share one shift, which keeps the proportions: with a limit of 4096, 5000x3000
    // gives shift 1 and a 2500x1500 copy.
    while ((texture->Width() >> shift) > _maxTextureSide || (texture->Height() >> shift) > _maxTextureSide) {
        ++shift;
    }
    // Rounds up, so an odd side keeps its last column: 5001 with shift 1 gives 2501. A thin
    // texture never reaches 0.
    int w = std::max(1, (texture->Width() + (1 << shift) - 1) >> shift);
    int h = std::max(1, (texture->Height() + (1 << shift) - 1) >> shift);
    bool fresh = gpu.texture == nullptr || gpu.width != w || gpu.height != h;
    if (fresh) {
        if (gpu.texture != nullptr) {
            _textureBytes -= static_cast<std::size_t>(gpu.width) * gpu.height * 4;
            SDL_DestroyTexture(gpu.texture);
        }
        gpu.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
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
        gpu.shift = shift;
        _textureBytes += static_cast<std::size_t>(w) * h * 4;
        SDL_SetTextureBlendMode(gpu.texture, SDL_BLENDMODE_BLEND);
        gpu.blending = true;
    }
    const Texture::Region& dirty = texture->DirtyRect();
    // A partial upload is valid only if the copy misses nothing before the dirty area began. With
    // changes tracked from version 5, a copy at version 4 can take just the rectangle, but one at
    // version 3 also lacks change 4 and needs the full image. A new or halved copy, or a rectangle
    // as large as the texture, goes the full way too.
    bool partial = !fresh && shift == 0 && gpu.version + 1 >= texture->DirtyFrom() && dirty.width > 0 &&
                   dirty.height > 0 && dirty.width * dirty.height < w * h;
    const auto& px = texture->Pixels();
    if (partial) {
        // Only what changed since our copy: a new glyph is a few hundred bytes, not the whole atlas.
        SDL_Rect r{dirty.x, dirty.y, dirty.width, dirty.height};
        // Points at the rectangle's first texel inside the full image. The pitch passed below
        // stays that of the whole texture, so SDL steps over the texels outside the rectangle on
        // each row.
        const std::uint8_t* first =
            px.data() + (static_cast<std::size_t>(dirty.y) * texture->Width() + dirty.x) * 4;
        SDL_UpdateTexture(gpu.texture, &r, first, texture->Width() * 4);
        ++_partialUploads;
    } else if (shift == 0) {
        SDL_UpdateTexture(gpu.texture, nullptr, px.data(), texture->Width() * 4);
        ++_fullUploads;
    } else {
        // Works on a copy because the texture's own pixels must stay whole. Each pass halves `a`
        // into `b` and swaps them, so `a` holds the latest result when the loop ends.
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
    SDL_SetTextureScaleMode(gpu.texture, texture->Filter() == TextureFilter::Nearest ? SDL_ScaleModeNearest
                                                                                     : SDL_ScaleModeLinear);
    gpu.opaque = texture->IsOpaque();
    gpu.version = texture->Version();
    // Must come after the upload and after the version is stored, because the dirty rectangle read
    // above describes the changes being settled. The pixels are released last for the same reason:
    // the upload reads from them.
    texture->SettleChanges();
    if (!texture->KeepsPixels()) {
        texture->ReleasePixels();
    }
    return gpu.texture;
}

// Draws an image part onto four corners. A rectangle goes out as one rotated SDL copy; a sheared
// or flat quad is split into two triangles. Fully transparent quads stop before the upload and
// cost nothing.
void RenderSystem::DrawQuad(const Texture* texture, Rect src, const Vector2 c[4], Color color,
                            QuadFlip flip) {
    if (color.a <= 0) {
        return;
    }
    SDL_Texture* t = Upload(texture);
    if (t == nullptr) {
        return;
    }
    if (texture == nullptr) {
        src = {0, 0, 1, 1};
    } else if (int shift = _textures[texture->Id()].shift; shift > 0) {
        float f = 1.0f / static_cast<float>(1 << shift);
        src = {src.x * f, src.y * f, src.width * f, src.height * f};
    }
    // corners: bottom-left, top-left, top-right, bottom-right. Any rectangle (rotated or mirrored, but not
    // sheared) becomes one rotated copy, the cheapest call on every renderer.
    Vector2 ex = c[3] - c[0];
    Vector2 ey = c[1] - c[0];
    float w = ex.Length(), h = ey.Length();
    float cross = ex.x * ey.y - ex.y * ey.x;
    int f = static_cast<int>(flip);
    // The dot product divided by the longer side is the shorter side's lean in pixels, so the test
    // means the same for small and large quads. Zero-length sides are excluded because they have
    // no direction to take an angle from.
    if (w > 0 && h > 0 && std::fabs(Vector2::Dot(ex, ey)) < kAxisEpsilon * std::max(w, h)) {
        // A negative cross product means the corners run the other way round. Bottom-left (10,0),
        // bottom-right (0,0) and top-left (10,5) give -50 and an angle of 180 degrees; that half
        // turn plus a vertical flip is exactly a left-right mirror.
        if (cross < 0) {
            f ^= 2;  // mirrored placement (a negative scale)
        }
        float angle = std::atan2(ex.y, ex.x) * kRad2Deg;
        Vector2 centre = (c[0] + c[2]) * 0.5f;
        // SDL wants the unrotated box by its top-left corner and turns it about its centre. On a
        // target 100 high, a quad 20 high centred at y 30 starts at 100 - 30 - 10 = 60.
        SDL_FRect dst{centre.x - w / 2, (_height - centre.y) - h / 2, w, h};
        SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                   static_cast<int>(src.height)};
        SDL_SetTextureColorMod(t, ToByte(color.r), ToByte(color.g), ToByte(color.b));
        SDL_SetTextureAlphaMod(t, ToByte(color.a));
        int sdlFlip = ((f & 1) ? SDL_FLIP_HORIZONTAL : 0) | ((f & 2) ? SDL_FLIP_VERTICAL : 0);
        // Screen y is up here and down in SDL, and SDL turns clockwise: a counter-clockwise turn is negated.
        double sdlAngle = std::fabs(angle) < 1e-4f ? 0.0 : -angle;
        SDL_RenderCopyExF(_renderer, t, &s, &dst, sdlAngle, nullptr, static_cast<SDL_RendererFlip>(sdlFlip));
        ++_drawCalls;
        return;
    }
    float tw = texture ? static_cast<float>(texture->Width()) : 1.0f;
    float th = texture ? static_cast<float>(texture->Height()) : 1.0f;
    float u0 = src.x / tw, u1 = src.XMax() / tw, v0 = src.y / th, v1 = src.YMax() / th;
    if (f & 1) {
        std::swap(u0, u1);
    }
    if (f & 2) {
        std::swap(v0, v1);
    }
    // Texture rows count downwards, so the bottom corners take v1, the larger value, and the top
    // ones v0.
    DrawVertex v[4] = {
        {c[0], color, {u0, v1}}, {c[1], color, {u0, v0}}, {c[2], color, {u1, v0}}, {c[3], color, {u1, v1}}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, v, 4, kIndices, 6);
}

// Draws indexed triangles in one call. The UVs are fractions of the texture, so they need no
// change when the copy is a halved one.
void RenderSystem::DrawTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount,
                                 const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) {
        return;
    }
    SDL_Texture* t = Upload(texture);
    if (t == nullptr) {
        return;
    }
    auto n = static_cast<std::size_t>(vertexCount);
    // The arrays are members so their memory is reused from call to call; resizing keeps the
    // capacity.
    _xy.resize(n * 2);
    _uv.resize(n * 2);
    _colors.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const DrawVertex& v = vertices[i];
        _xy[i * 2] = v.position.x;
        _xy[i * 2 + 1] = static_cast<float>(_height) - v.position.y;
        _uv[i * 2] = v.uv.x;
        _uv[i * 2 + 1] = v.uv.y;
        _colors[i * 4] = ToByte(v.color.r);
        _colors[i * 4 + 1] = ToByte(v.color.g);
        _colors[i * 4 + 2] = ToByte(v.color.b);
        _colors[i * 4 + 3] = ToByte(v.color.a);
    }
    SDL_RenderGeometryRaw(_renderer, t, _xy.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(_colors.data()), 4, _uv.data(),
                          sizeof(float) * 2, vertexCount, indices, indexCount, sizeof(int));
    ++_drawCalls;
}

// Draws in back-to-front order: background, world sprites, then the canvases in the draw list's
// order. Without a main camera the background is black and the sprites are skipped, but the
// canvases are still drawn.
void RenderSystem::RenderFrame(Runtime& runtime) {
    UpdateTargetSize();
    // The size is passed on before the list is built and the view matrix is taken, so both work
    // with this frame's size, not the previous one's.
    Screen::SetSize(_width, _height);
    _drawCalls = 0;
    for (Camera* cam : runtime.FindAll<Camera>()) {
        cam->SetPixelSize(_width, _height);
    }
    Camera* camera = Camera::Main();
    Color bg = camera ? camera->BackgroundColor() : Color::Black();
    SDL_SetRenderDrawColor(_renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), ToByte(bg.a));
    SDL_RenderClear(_renderer);

    _drawList.Build(runtime, camera);
    if (camera != nullptr) {
        Affine2D view = WorldToScreenMatrix(*camera);
        for (SpriteRenderer* s : _drawList.Sprites()) {
            s->Draw(*this, view);
        }
    }
    for (std::size_t i = 0; i < _drawList.CanvasCount(); ++i) {
        const UICanvasBatch& batch = _drawList.Canvas(i);
        for (const UIDrawItem& item : batch.items) {
            item.graphic->Draw(*this, item.localToScreen, item.rect, item.group.opacity);
        }
    }

    // The read has to happen before the present below, which leaves a window's back buffer
    // undefined. A surface keeps its pixels and needs no capture.
    if (_captureRequested && _surface == nullptr) {
        _captureRequested = false;
        _captured.resize(static_cast<std::size_t>(_width) * _height * 4);
        if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _captured.data(), _width * 4) ==
            0) {
            _capturedWidth = _width;
            _capturedHeight = _height;
        } else {
            Log::Error(Format("RenderSystem: cannot read the frame back: {0}", SDL_GetError()));
            // An empty buffer is how ReadFrame and PixelAt know there is no frame, so a failed
            // read must not leave old or half-written pixels behind.
            _captured.clear();
            _capturedWidth = _capturedHeight = 0;
        }
    }
    SDL_RenderPresent(_renderer);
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
