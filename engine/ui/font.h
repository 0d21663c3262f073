#pragma once
// A TrueType font read at run time, with glyph atlases at a few pixel sizes, other sizes drawn scaled from
// the next larger one. Glyphs are rasterised the first time they are needed and written into the size's
// atlas texture (white, coverage in alpha), which lives only on the GPU: each glyph goes up once. An atlas
// no text has drawn from for a while (a size a dialog passed through while it scaled) is let go
// (Font::NextFrame); text laid out on it lays itself out again.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas, pixels
    float xOffset = 0, yOffset = 0;           // from the pen position to the bitmap's top-left, y down
    float advance = 0;
    bool packed = false;
};

class Font;

class GlyphAtlas {
  public:
    GlyphAtlas(const Font& font, int pixelHeight);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int PixelHeight() const { return _pixelHeight; }
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }  // negative
    float LineHeight() const { return _ascent - _descent + _lineGap; }
    const Glyph& Get(std::uint32_t codepoint);
    float Kerning(std::uint32_t a, std::uint32_t b) const;
    const std::shared_ptr<Texture>& AtlasTexture() const { return _texture; }
    // Drawn from in this frame (see Font::NextFrame).
    void MarkUsed();
    std::uint64_t LastUsedFrame() const { return _lastUsed; }

  private:
    // Rasterises a packed glyph into the texture at its place.
    void Raster(std::uint32_t codepoint, const Glyph& g);
    // Doubles the atlas, keeping every glyph where it is; false at the largest size.
    bool Grow();

    const Font& _font;
    int _pixelHeight;
    int _side = 0;  // the atlas's pixels a side
    float _scale;
    float _ascent, _descent, _lineGap;
    std::shared_ptr<Texture> _texture;
    struct Packer;
    std::unique_ptr<Packer> _packer;
    std::unordered_map<std::uint32_t, Glyph> _glyphs;
    bool _warnedFull = false;
    std::uint64_t _lastUsed = 0;
};

// Where the default fonts are: Debian's folder on the desktop; the browser's package carries them in its own.
#ifdef __EMSCRIPTEN__
#define ENGINE_FONT_DIR "/fonts/"
#else
#define ENGINE_FONT_DIR "/usr/share/fonts/truetype/dejavu/"
#endif

class Font {
  public:
    static constexpr const char* kDefaultPath = ENGINE_FONT_DIR "DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldPath = ENGINE_FONT_DIR "DejaVuSans-Bold.ttf";
    // Null with an error line when the file is missing or not a font.
    static std::shared_ptr<Font> Load(const std::string& path);
    // Loaded once and shared.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> DefaultBold();

    Font(std::string path, std::vector<unsigned char> data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return _path; }
    // The atlas that draws text `pixelHeight` px tall: one of a few sizes (AtlasHeightFor), scaled to it.
    // Marks it used this frame.
    GlyphAtlas& AtlasFor(int pixelHeight);
    // Counts up each time atlases are let go: a layout made on an earlier count is on atlases that may be
    // gone.
    std::uint64_t AtlasEpoch() const { return _atlasEpoch; }
    int AtlasCount() const { return static_cast<int>(_atlases.size()); }
    // Lets go of the atlases not drawn from in the last `idleFrames` frames; returns how many.
    int ReleaseUnusedAtlases(std::uint64_t idleFrames);

    // The start of a frame's drawing (the draw list calls it): counts the frames atlases are judged by,
    // and every so often lets go of the atlases of every font idle for `kAtlasIdleFrames`.
    static void NextFrame();
    static std::uint64_t Frame();
    static constexpr std::uint64_t kAtlasIdleFrames = 600;  // about ten seconds at 60 frames a second
    static int AtlasHeightFor(int pixelHeight);
    // The stb_truetype font record (opaque here).
    const void* Info() const { return _info.get(); }
    bool HasGlyph(std::uint32_t codepoint) const;

  private:
    std::string _path;
    std::vector<unsigned char> _data;
    struct InfoHolder;
    std::shared_ptr<void> _info;
    std::map<int, std::unique_ptr<GlyphAtlas>> _atlases;
    std::uint64_t _atlasEpoch = 0;
};

}  // namespace engine
