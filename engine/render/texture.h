#pragma once
// An RGBA image kept in memory (8 bits per channel, rows from the top). The render system uploads it to
// the GPU on first use and again only when its version changes, so a texture costs nothing per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"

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
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Writable pixels; call MarkChanged after editing so the GPU copy is refreshed.
    std::vector<std::uint8_t>& MutablePixels() { return _pixels; }
    void MarkChanged() { ++_version; }
    Color GetPixel(int x, int y) const;  // x from the left, y from the top
    void SetPixel(int x, int y, Color c);
    // Bilinear sample at normalised (u, v), v = 0 at the bottom row.
    Color Sample(Vector2 uv) const;

    TextureFilter Filter() const { return _filter; }
    void SetFilter(TextureFilter f) {
        _filter = f;
        ++_version;
    }
    std::uint64_t Id() const { return _id; }
    std::uint64_t Version() const { return _version; }

    static void AddObserver(ITextureObserver* observer);
    static void RemoveObserver(ITextureObserver* observer);

  private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _pixels;
    TextureFilter _filter = TextureFilter::Linear;
    std::uint64_t _id;
    std::uint64_t _version = 1;
};

}  // namespace engine
