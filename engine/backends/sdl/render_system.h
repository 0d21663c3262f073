#pragma once
// Draws the current runtime's frame with an SDL renderer, hooked into the loop's Render stage: clears to
// the main camera's background, then the world sprites, the world-space canvases and the overlay canvases
// (see DrawList). It owns the SDL renderer and a GPU copy of each texture it drew, refreshed only when the
// texture changes and freed when the texture goes away.
// Targets: a window (accelerated or software renderer) or a memory surface drawn by SDL's software
// renderer, whose output is the same on every run (pixel tests use it).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backends/sdl/soft_blit.h"
#include "engine/base/delegate.h"
#include "engine/render/draw_context.h"
#include "engine/render/texture.h"
#include "engine/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class MainLoop;
class Runtime;

enum class RendererKind { Accelerated, Software };

class RenderSystem final : public IDrawContext, public ITextureObserver {
  public:
    // Null (with an error line) when SDL cannot make the renderer. An accelerated request falls back to the
    // software renderer.
    static std::unique_ptr<RenderSystem> ForWindow(SDL_Window* window, RendererKind kind);
    // A memory surface of `width` x `height` pixels drawn by the software renderer; needs no video driver.
    static std::unique_ptr<RenderSystem> ForSurface(int width, int height);
    // Asks SDL for GL contexts without a depth buffer (none of our drawing uses one). Must come before
    // the GL library is loaded: offscreen, SDL picks the context's configuration then. Without a depth
    // buffer Mesa's software GL draws screen-aligned textured rectangles on its linear path.
    static void RequestGlContextAttributes();
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Draws every frame of `loop` in its Render stage, for the current runtime.
    void Install(MainLoop& loop);
    void Uninstall();
    // Draws the frame of `runtime` now (and presents it on a window).
    void RenderFrame(Runtime& runtime);

    // Frames whose picture would be the last one again (the same quads of the same texture contents at the
    // same size) are not drawn: the window keeps showing the last one and the GPU does nothing. On by
    // default in a browser, whose animation frames pace the loop; a desktop loop paced by presenting keeps
    // drawing every frame.
    void SetSkipUnchangedFrames(bool skip) { _skipUnchanged = skip; }
    // Frames left undrawn that way since the start.
    std::uint64_t SkippedFrames() const { return _skippedFrames; }

    // Each frame waits until the GPU has drawn it (a one-pixel read-back after presenting). Headless runs
    // need it: no display paces them, and queued frames pile up in memory.
    void SetWaitForFrames(bool wait) { _waitForFrames = wait; }
    bool WaitsForFrames() const { return _waitForFrames; }

    // The next frame is read back before it is presented (a window's pixels are gone after that).
    void RequestCapture() { _captureRequested = true; }
    // The last captured frame (window) or the surface's pixels now: RGBA, top row first. False when there
    // is no frame yet.
    bool ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // Colour of one pixel of the last frame, in screen pixels (origin bottom-left).
    Color PixelAt(int x, int y);
    // Writes the last frame as a PNG; false with an error line on failure.
    bool SaveScreenshot(const std::string& path);

    std::string RendererName() const;
    bool IsSoftware() const { return _software; }
    // Draw calls made to SDL in the last frame (a batch of quads of one texture is one), and quads left
    // out because they fall outside the target.
    int DrawCallCount() const { return _drawCalls; }
    int CulledCount() const { return _culled; }
    // Bytes of the GPU copies of textures, and how many uploads were whole textures or changed parts.
    std::size_t TextureBytes() const { return _textureBytes; }
    std::uint64_t FullUploads() const { return _fullUploads; }
    std::uint64_t PartialUploads() const { return _partialUploads; }
    // Textures wider or taller than this are drawn from a halved copy.
    static constexpr int kTextureLimit = 4096;  // pixels
    int MaxTextureSide() const { return _maxTextureSide; }
    void SetMaxTextureSide(int side) { _maxTextureSide = std::clamp(side, 16, kTextureLimit); }
    SDL_Renderer* Handle() const { return _renderer; }
    // A static texture of RGBA pixels made the way this renderer makes its own: on desktop GL its texels
    // are kept in the driver's BGRA order (see UsesBgraTextures). For drawing beside the render system.
    SDL_Texture* CreateRgbaTexture(int width, int height);
    // Desktop GL: textures stored as BGRA by the driver (RGBA pixels are swizzled on upload), the layout
    // Mesa's software GL needs for its fast rectangle path.
    bool UsesBgraTextures() const { return _glTexImage2D != nullptr; }
    // Turns that off for textures made from now on (tests compare both).
    void SetBgraTextures(bool on);

    // IDrawContext
    void DrawQuad(const Texture* texture, Rect source, const Vector2 corners[4], Color color,
                  QuadFlip flip) override;
    void DrawTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    Vector2 TargetSize() const override { return {static_cast<float>(_width), static_cast<float>(_height)}; }

    // ITextureObserver
    void OnTextureDestroyed(std::uint64_t id) override;

  private:
    RenderSystem(SDL_Renderer* renderer, SDL_Surface* surface, bool software);
    void OnRenderStage();
    void SetUpGlTextures();
    SDL_Texture* Upload(const Texture* texture);
    void UpdateTargetSize();
    struct GpuTexture;
    GpuTexture* Prepare(const Texture* texture);
    void SetBlend(GpuTexture& gpu, bool blend);
    void BeginBatch(GpuTexture& gpu, bool blend);
    void Flush();
    bool OffScreen(const Vector2* points, int count) const;

    // The software renderer's textures can be locked: the render system reads their texels itself.
    int TextureAccess() const;
    bool UploadToAtlas(const Texture& texture, GpuTexture& gpu);
    SDL_Texture* UploadWrites(const Texture& texture, GpuTexture& gpu);
    // (px, py): where the copy would be drawn on the target.
    SDL_Texture* ScaledCopy(const Texture& texture, GpuTexture& gpu, int x, int y, int w, int h, int dw,
                            int dh, bool opaque, int px, int py);
    // Software renderer: draws straight into the target's pixels (soft_blit.h) where SDL's own loops
    // are slow; false when the target or texture cannot be drawn that way (SDL draws it then).
    void UpdateSoftTarget();
    struct CopyRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Region (x, y, w, h) of `texture` stretched to dw x dh by SDL's own filtered stretch, into a new texture
    // (in the target's format when `opaque`): only the part `valid` where it can, all of it (and `valid` says
    // so) where it cannot.
    SDL_Texture* MakeScaledCopy(SDL_Texture* texture, int x, int y, int w, int h, int dw, int dh, bool opaque,
                                CopyRect& valid);
    bool FillScaledCopy(SDL_Texture* copy, SDL_Texture* texture, int x, int y, int w, int h, int dw, int dh,
                        const CopyRect& part);
    bool BlendModulatedDirect(SDL_Texture* texture, int sx, int sy, int w, int h, int x, int y,
                              const std::uint8_t mod[4]);
    bool StretchLinearDirect(SDL_Texture* texture, int sx, int sy, int sw, int sh, int x, int y, int w,
                             int h);
    struct ScaledCopyEntry;
    bool ExtendScaledCopy(ScaledCopyEntry& entry, SDL_Texture* texture, const CopyRect& visible);
    void DropScaledCopy(ScaledCopyEntry& entry);
    void DropScaledCopies(std::uint64_t textureId);

    struct GpuTexture {
        SDL_Texture* texture = nullptr;
        GpuTexture* owner = nullptr;  // the record that owns `texture` (itself, or the atlas)
        std::uint64_t version = 0;
        int width = 0, height = 0;            // of the image
        int x = 0, y = 0;                     // its place in `texture` (the atlas), pixels
        int atlasWidth = 0, atlasHeight = 0;  // of `texture`
        bool inAtlas = false;
        int shift = 0;  // the copy is halved this many times (over the size limit)
        bool opaque = false;
        bool blending = true;
        TextureKind kind = TextureKind::Image;  // as the texture budget books it
    };
    // Books a GPU copy made (`add`) or freed with this renderer's count and the program's budget.
    void Book(TextureKind kind, std::size_t bytes, bool add);

    SDL_Renderer* _renderer;
    SDL_Surface* _surface;  // owned, when drawing to memory
    bool _software;
    int _width = 0, _height = 0;
    std::unordered_map<std::uint64_t, GpuTexture> _textures;
    // Entries kept for new textures (Entry), so that a texture made in play allocates no map node.
    static constexpr std::uint64_t kSpareEntries = 64;
    std::vector<std::unordered_map<std::uint64_t, GpuTexture>::node_type> _spareEntries;
    GpuTexture& Entry(std::uint64_t id);
    void KeepEntry(std::unordered_map<std::uint64_t, GpuTexture>::iterator it);
    static constexpr int kAtlasSize = 1024;     // pixels
    static constexpr int kAtlasEntryMax = 256;  // pixels a side
    GpuTexture _atlas;
    bool _atlasFull = false;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::vector<std::uint8_t> _atlasScratch;
    std::shared_ptr<Texture> _white;
    DrawList _drawList;
    MainLoop* _loop = nullptr;
    Delegate<void()> _hook;
    bool _captureRequested = false;
    bool _waitForFrames = false;
#ifdef __EMSCRIPTEN__
    bool _skipUnchanged = true;
#else
    bool _skipUnchanged = false;
#endif
    std::uint64_t _lastFingerprint = 0;
    bool _haveFingerprint = false;
    std::uint64_t _skippedFrames = 0;
    std::vector<std::uint8_t> _captured;
    int _capturedWidth = 0, _capturedHeight = 0;
    // The batch being gathered: quads and triangles of one texture and blend mode.
    GpuTexture* _batchGpu = nullptr;
    bool _batchBlend = true;
    std::vector<float> _xy;
    std::vector<std::uint8_t> _colors;
    std::vector<float> _uv;
    std::vector<int> _batchIndices;
    int _drawCalls = 0;
    int _culled = 0;
    int _maxTextureSide = kTextureLimit;
    std::size_t _textureBytes = 0;
    void* _glTexImage2D = nullptr;  // glTexImage2D, while textures are stored as BGRA
    void* _glGetError = nullptr;
    std::size_t _bookedBytes[kTextureKinds] = {};  // handed back to the budget when the renderer goes
    std::uint64_t _fullUploads = 0;
    std::uint64_t _partialUploads = 0;
    // Software renderer: a linear-filtered quad drawn at another size is stretched by SDL into a temporary
    // surface and then blitted, every frame. A region drawn at the same whole-pixel size in two frames in a
    // row (a still screen, a pan at one zoom) is stretched into a texture of that size, by SDL's stretch or
    // our loop that makes its very pixels (only the part on screen, the rest as it comes on), and blitted
    // unscaled after that: the same pixels for a fraction of the work.
    struct ScaledCopyEntry {
        std::uint64_t textureId = 0, version = 0;
        int x = 0, y = 0, w = 0, h = 0;  // the region of the texture's copy
        int dw = 0, dh = 0;              // the size it is drawn at
        bool opaque = false;             // drawn unblended
        std::uint64_t lastFrame = 0;
        SDL_Texture* copy = nullptr;  // made when the region comes again in the next frame
        CopyRect valid;               // the part of `copy` made so far
    };
    static constexpr std::size_t kScaledCopySlots = 128;
    static constexpr int kScaledCopyScreens = 4;  // the copies' bytes are at most this many targets'
    static constexpr std::uint64_t kScaledCopyKeepFrames = 30;
    std::vector<ScaledCopyEntry> _scaledCopies;  // capacity reserved once: no allocation a frame
    std::size_t _scaledCopyBytes = 0;
    std::uint64_t _frame = 0;
    std::uint32_t _targetFormat = 0;  // of the software renderer's target
    int _scaledCopyWidth = 0, _scaledCopyHeight = 0;
    std::uint64_t _scaledCopiesMade = 0;
    std::uint64_t _scaledCopyDraws = 0;
    softblit::Target _softTarget;
    bool _softDirect = false;  // _softTarget is this frame's target
    bool _softDirectAllowed = true;
    softblit::StretchScratch _stretchScratch;
    // Opaque unturned quads drawn in this frame, clipped to the target, to know whether they covered it.
    void NoteOpaque(int x, int y, int w, int h);
    bool OpaqueRectsCoverTarget() const;
    static constexpr std::size_t kOpaqueRects = 64;
    struct PixelRect {
        int x0, y0, x1, y1;
    };
    std::vector<PixelRect> _opaqueRects;  // capacity reserved once
    bool _opaqueOverflow = false;
    bool _lastFrameCovered = false;
    bool _skipClearWhenCovered = true;
    std::uint64_t _clearsSkipped = 0, _clearRedraws = 0;
    std::uint64_t _directStretches = 0;
    std::uint64_t _directBlends = 0;

  public:
    // Software renderer: scaled copies made so far, and quads drawn from one.
    std::uint64_t ScaledCopiesMade() const {
        return _scaledCopiesMade;
    }
    std::uint64_t ScaledCopyDraws() const {
        return _scaledCopyDraws;
    }
    std::size_t ScaledCopyBytes() const {
        return _scaledCopyBytes;
    }
    // Software renderer: opaque quads not from a copy stretched by the render system's own loop (the part on
    // screen only), and tinted blended quads blended by its own loop; both give SDL's pixels.
    std::uint64_t DirectStretches() const {
        return _directStretches;
    }
    std::uint64_t DirectBlends() const {
        return _directBlends;
    }
    // Software renderer: frames whose opaque quads covered the target, left uncleared, and frames drawn
    // again over a clear because they turned out not to be covered.
    std::uint64_t ClearsSkipped() const {
        return _clearsSkipped;
    }
    std::uint64_t ClearRedraws() const {
        return _clearRedraws;
    }
    // Off: SDL draws every quad and makes every scaled copy itself, as before these loops existed (tests
    // compare the two).
    void SetDirectSoftwareDrawing(bool on) {
        _softDirectAllowed = on;
        _skipClearWhenCovered = on;
    }
};

}  // namespace engine
