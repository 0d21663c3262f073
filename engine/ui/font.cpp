#include "engine/ui/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/read_file.h"

namespace engine {

namespace {
constexpr int kAtlasMaxSide = 2048;  // pixels per side
constexpr int kAtlasMinSide = 64;
constexpr int kPadding = 1;  // empty pixels between glyphs so filtering does not bleed

// Room for a dozen glyphs of the size at first (a glyph takes about 0.7 h x h); the atlas doubles when
// full. Most sizes draw a few labels: a 1024 x 1024 atlas each (4 MB) was mostly never used.
int AtlasSide(int pixelHeight) {
    int side = kAtlasMinSide;
    while (side < kAtlasMaxSide && side < pixelHeight * 4) {
        side *= 2;
    }
    return side;
}

const stbtt_fontinfo& InfoOf(const Font& f) {
    return *static_cast<const stbtt_fontinfo*>(f.Info());
}

std::uint64_t g_frame = 1;
constexpr std::uint64_t kSweepEveryFrames = 60;

// Every live font, for the sweep of idle atlases (main thread only; never destroyed, fonts held by
// process-wide statics go after ordinary ones).
std::vector<Font*>& LiveFonts() {
    static auto* fonts = new std::vector<Font*>();
    return *fonts;
}
}  // namespace

void GlyphAtlas::MarkUsed() {
    _lastUsed = g_frame;
}

// The context keeps pointers into the nodes, so the vector must not be resized once the target is
// initialized.
struct GlyphAtlas::Packer {
    stbrp_context context;
    std::vector<stbrp_node> nodes;
};

GlyphAtlas::GlyphAtlas(const Font& font, int pixelHeight)
    : _font(font), _pixelHeight(pixelHeight), _packer(std::make_unique<Packer>()) {
    const stbtt_fontinfo& info = InfoOf(font);
    _scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelHeight));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = ascent * _scale;
    _descent = descent * _scale;
    _lineGap = gap * _scale;
    _side = AtlasSide(pixelHeight);
    // Only on the GPU: each new glyph is written once, with its padding, and not kept here.
    _texture = Texture::GpuOnly(_side, _side);
    _texture->SetKind(TextureKind::GlyphAtlas);
    _lastUsed = g_frame;
    _packer->nodes.resize(static_cast<std::size_t>(_side));
    stbrp_init_target(&_packer->context, _side, _side, _packer->nodes.data(),
                      static_cast<int>(_packer->nodes.size()));
}

void GlyphAtlas::Raster(std::uint32_t codepoint, const Glyph& g) {
    const stbtt_fontinfo& info = InfoOf(_font);
    const int w = g.width, h = g.height;
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, _scale, _scale, static_cast<int>(codepoint));
    // White everywhere so the colour comes from the vertex tint; coverage goes to alpha. The padding goes
    // too (clear white), so filtering at the glyph's edge reads no stale texels.
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pw) * ph * 4, 255);
    for (int yy = 0; yy < ph; ++yy) {
        for (int xx = 0; xx < pw; ++xx) {
            const int bx = xx - kPadding, by = yy - kPadding;
            const bool inside = bx >= 0 && by >= 0 && bx < w && by < h;
            px[(static_cast<std::size_t>(yy) * pw + xx) * 4 + 3] =
                inside ? bitmap[static_cast<std::size_t>(by) * w + bx] : 0;
        }
    }
    _texture->WriteRegion(g.x - kPadding, g.y - kPadding, pw, ph, std::move(px), false);
}

bool GlyphAtlas::Grow() {
    if (_side >= kAtlasMaxSide) {
        return false;
    }
    // Twice the side, every glyph where it was (laid-out text keeps its source rectangles); the old
    // area is packed first, as one block at the origin, so new glyphs go around it.
    const int old = _side;
    _side *= 2;
    _texture = Texture::GpuOnly(_side, _side);
    _texture->SetKind(TextureKind::GlyphAtlas);
    _packer->nodes.assign(static_cast<std::size_t>(_side), stbrp_node{});
    stbrp_init_target(&_packer->context, _side, _side, _packer->nodes.data(),
                      static_cast<int>(_packer->nodes.size()));
    stbrp_rect used{};
    used.w = old;
    used.h = old;
    stbrp_pack_rects(&_packer->context, &used, 1);
    for (const auto& [cp, g] : _glyphs) {
        if (g.packed) {
            Raster(cp, g);
        }
    }
    return used.was_packed && used.x == 0 && used.y == 0;
}

// Defined here because destroying the unique_ptr needs the complete Packer type.
GlyphAtlas::~GlyphAtlas() = default;

const Glyph& GlyphAtlas::Get(std::uint32_t codepoint) {
    auto found = _glyphs.find(codepoint);
    if (found != _glyphs.end()) {
        return found->second;
    }
    const stbtt_fontinfo& info = InfoOf(_font);
    Glyph g;
    int cp = static_cast<int>(codepoint);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
    g.advance = advance * _scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, cp, _scale, _scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    g.xOffset = static_cast<float>(x0);
    g.yOffset = static_cast<float>(y0);
    if (w > 0 && h > 0) {
        stbrp_rect rect{};
        rect.w = w + kPadding * 2;
        rect.h = h + kPadding * 2;
        stbrp_pack_rects(&_packer->context, &rect, 1);
        while (!rect.was_packed && Grow()) {
            stbrp_pack_rects(&_packer->context, &rect, 1);
        }
        if (rect.was_packed) {
            g.x = rect.x + kPadding;
            g.y = rect.y + kPadding;
            g.width = w;
            g.height = h;
            g.packed = true;
            Raster(codepoint, g);
        } else if (!_warnedFull) {
            _warnedFull = true;
            Log::Warning(Format("Font: the {0} px glyph atlas of '{1}' is full; some glyphs are not drawn",
                                _pixelHeight, _font.Path()));
        }
    }
    return _glyphs.emplace(codepoint, g).first->second;
}

float GlyphAtlas::Kerning(std::uint32_t a, std::uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&InfoOf(_font), static_cast<int>(a), static_cast<int>(b)) * _scale;
}

Font::Font(std::string path, std::vector<unsigned char> data)
    : _path(std::move(path)), _data(std::move(data)) {
    auto info = std::make_shared<stbtt_fontinfo>();
    _info = info;
    LiveFonts().push_back(this);
}

Font::~Font() {
    auto& fonts = LiveFonts();
    fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
}

int Font::ReleaseUnusedAtlases(std::uint64_t idleFrames) {
    int released = 0;
    for (auto it = _atlases.begin(); it != _atlases.end();) {
        if (g_frame - it->second->LastUsedFrame() >= idleFrames) {
            it = _atlases.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    if (released > 0) {
        ++_atlasEpoch;
    }
    return released;
}

void Font::NextFrame() {
    ++g_frame;
    if (g_frame % kSweepEveryFrames == 0) {
        for (Font* f : LiveFonts()) {
            f->ReleaseUnusedAtlases(kAtlasIdleFrames);
        }
    }
}

std::uint64_t Font::Frame() {
    return g_frame;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::vector<unsigned char> data;
    std::string error;
    if (!ReadWholeFile(path, data, error)) {
        Log::Error(Format("Font: {0}", error));
        return nullptr;
    }
    auto font = std::make_shared<Font>(path, std::move(data));
    auto* info = static_cast<stbtt_fontinfo*>(font->_info.get());
    // stb_truetype keeps a pointer to these bytes, so the info is set up from the font's own copy,
    // after the move, and that data must stay unchanged while the font lives.
    const auto& bytes = font->_data;
    // The header of a font file takes 12 bytes; shorter data is turned away before it is read.
    int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
    if (offset < 0 || stbtt_InitFont(info, bytes.data(), offset) == 0) {
        Log::Error(Format("Font: '{0}' is not a TrueType font", path));
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Loaded on the first call and kept until the program ends. A failed load is kept as well, so
    // later calls return null without trying again.
    static std::shared_ptr<Font> font = Load(kDefaultPath);
    return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
    static std::shared_ptr<Font> font = Load(kDefaultBoldPath);
    return font;
}

int Font::AtlasHeightFor(int pixelHeight) {
    // A few sizes a font, each the next above the wanted one on a ladder of steps of sqrt(2), drawn
    // scaled down: a dialog scaling in passes through dozens of whole-pixel heights, and an atlas for
    // each (1-4 MB apiece) was most of the program's texture memory.
    pixelHeight = std::clamp(pixelHeight, 1, 512);
    for (int step = 0;; ++step) {
        const int h = static_cast<int>(std::lround(8.0 * std::pow(2.0, step / 2.0)));
        if (h >= pixelHeight || h >= 512) {
            return std::min(h, 512);
        }
    }
}

GlyphAtlas& Font::AtlasFor(int pixelHeight) {
    pixelHeight = AtlasHeightFor(pixelHeight);
    auto& slot = _atlases[pixelHeight];
    if (!slot) {
        slot = std::make_unique<GlyphAtlas>(*this, pixelHeight);
    }
    slot->MarkUsed();
    return *slot;
}

bool Font::HasGlyph(std::uint32_t codepoint) const {
    // Index 0 is the font's missing-glyph shape, so it means the character is absent.
    return stbtt_FindGlyphIndex(&InfoOf(*this), static_cast<int>(codepoint)) != 0;
}

}  // namespace engine
