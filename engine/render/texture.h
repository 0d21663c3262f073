#pragma once
// An RGBA image kept in memory (8 bits per channel, rows from the top). The render system uploads it to
// the GPU on first use and again only when its version changes, so a texture costs nothing per frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/texture_budget.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };

// Told when a texture goes away, so a GPU copy of it can be freed.
class ITextureObserver {
  public:
    virtual ~ITextureObserver() = default;
    virtual void OnTextureDestroyed(std::uint64_t id) = 0;
};

class Texture {
  public:
    // `rgba` holds width * height * 4 bytes, top row first; a wrong size gives an error and a null texture.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba);
    static std::shared_ptr<Texture> Solid(int width, int height, Color color);
    // Decodes a PNG (or any format the image decoder knows); null with an error line when it cannot.
    static std::shared_ptr<Texture> LoadPng(const std::string& path);
    static std::shared_ptr<Texture> DecodePng(const std::uint8_t* data, std::size_t size,
                                              const std::string& name);

    Texture(int width, int height, std::vector<std::uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    // The pixels, remade first when they were let go and can be (SetRemake); empty when they cannot.
    const std::vector<std::uint8_t>& Pixels() const {
        EnsurePixels();
        return _pixels;
    }
    // Writable pixels; call MarkChanged after editing so the GPU copy is refreshed. Kept from then on.
    std::vector<std::uint8_t>& MutablePixels() {
        EnsurePixels();
        _keepPixels = true;
        return _pixels;
    }
    // The whole texture changed.
    void MarkChanged() {
        ++_version;
        _dirtyFrom = _version;
        _dirty = {0, 0, _width, _height};
    }
    // Only `x, y, width, height` (pixels from the top-left) changed: a GPU copy made at a version at or
    // after DirtyFrom() - 1 needs only the DirtyRect() refreshed, which is everything changed since then.
    void MarkChanged(int x, int y, int width, int height);
    std::uint64_t DirtyFrom() const { return _dirtyFrom; }
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
    };
    const Region& DirtyRect() const { return _dirty; }
    // The uploader has everything up to this version: the next change starts a fresh region.
    void SettleChanges() const {
        _dirty = {};
        _dirtyFrom = _version + 1;
    }

    // A texture that need not be read on the CPU gives its pixels up once the GPU has its copy
    // (ReleasePixels), keeping only its size: big pictures would otherwise sit in memory twice.
    bool KeepsPixels() const { return _keepPixels; }
    void SetKeepsPixels(bool keep) { _keepPixels = keep; }
    // Pixels here, or a way to make them again.
    bool HasPixels() const { return !_pixels.empty() || static_cast<bool>(_remake); }
    // Pixels in memory now (not only a way to remake them).
    bool HoldsPixels() const { return !_pixels.empty(); }
    // How the pixels are made again (read from their file, drawn again by the code that drew them):
    // such a texture lets its pixels go once uploaded (another renderer, or a read here, remakes them),
    // so what nothing reads on the CPU lives only on the GPU. A read by GetPixel or Sample keeps them
    // from then on. `remake` returns Width() * Height() * 4 bytes; any other size is an error line and
    // the texture stays as it is.
    using Remake = std::function<std::vector<std::uint8_t>()>;
    void SetRemake(Remake remake);
    bool CanRemake() const { return static_cast<bool>(_remake); }
    // Called by the renderer after uploading a texture that does not keep its pixels. Reads then give
    // clear pixels.
    void ReleasePixels() const {
        _pixels.clear();
        _pixels.shrink_to_fit();
    }
    // Every texel fully opaque (scanned on demand, cached per version): such a texture drawn with an
    // opaque colour needs no blending.
    bool IsOpaque() const;

    // A texture that lives only on the GPU (tile pages): it has no pixels here and is filled by region
    // writes, each handed to the renderer once and then let go. Its opacity is what the writer declares.
    static std::shared_ptr<Texture> GpuOnly(int width, int height);
    bool IsGpuOnly() const { return _gpuOnly; }
    struct Write {
        Region region;
        std::vector<std::uint8_t> rgba;  // region.width * region.height * 4 bytes
    };
    // Queues `rgba` for the region at (x, y); `opaque` says every texel of it is.
    void WriteRegion(int x, int y, int width, int height, std::vector<std::uint8_t> rgba, bool opaque);
    // For the renderer: the writes not yet uploaded, taken (and so freed) by TakeWrites.
    const std::vector<Write>& PendingWrites() const { return _writes; }
    // Large buffers of taken writes are kept (a few) for TakeSpareBuffer.
    void TakeWrites() const;
    // An empty buffer with room, from an uploaded write, or an empty one; any thread. The tile decoders
    // decode into it, so a tile's pixels do not cost an allocation each.
    static std::vector<std::uint8_t> TakeSpareBuffer();
    // Every GPU-only texture with writes not yet taken: a renderer uploads them each frame whether or
    // not it draws them, so writes to a page off screen neither pile up nor all go up in one frame.
    static const std::vector<const Texture*>& WithPendingWrites();
    // Whether every texel written so far still in use is opaque, as the writer (who knows which regions
    // are still in use) declares it; GPU-only textures only.
    void DeclareOpaque(bool opaque);
    std::size_t PendingWriteBytes() const;
    // Every texel of the region opaque (no caching): what a partial upload checks.
    bool IsOpaque(const Region& region) const;
    Color GetPixel(int x, int y) const;  // x from the left, y from the top
    void SetPixel(int x, int y, Color c);
    // Bilinear sample at normalised (u, v), v = 0 at the bottom row.
    Color Sample(Vector2 uv) const;

    TextureFilter Filter() const { return _filter; }
    void SetFilter(TextureFilter f) {
        _filter = f;
        MarkChanged();
    }
    std::uint64_t Id() const { return _id; }
    std::uint64_t Version() const { return _version; }
    // What the texture is for, as the program's texture budget counts its GPU copy (TextureBudget).
    TextureKind Kind() const { return _kind; }
    void SetKind(TextureKind kind) { _kind = kind; }

    static void AddObserver(ITextureObserver* observer);
    static void RemoveObserver(ITextureObserver* observer);

  private:
    // Remakes released pixels when there is a way to.
    void EnsurePixels() const {
        if (_pixels.empty() && _remake) {
            RemakePixels();
        }
    }
    void RemakePixels() const;

    int _width;
    int _height;
    mutable std::vector<std::uint8_t> _pixels;  // emptied by ReleasePixels once on the GPU
    mutable Remake _remake;
    bool _gpuOnly = false;
    mutable std::vector<Write> _writes;
    mutable bool _keepPixels = true;
    mutable std::uint64_t _opaqueVersion = 0;
    mutable bool _opaque = false;
    mutable std::uint64_t _dirtyFrom = 1;
    mutable Region _dirty;
    TextureFilter _filter = TextureFilter::Linear;
    TextureKind _kind = TextureKind::Image;
    std::uint64_t _id;
    std::uint64_t _version = 1;
};

}  // namespace engine
