#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

namespace {
// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on with the next byte.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra == 0) {
            cp = c;
        } else if (extra > 0) {
            std::uint32_t v = c & (0x3F >> extra);
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                if (i + static_cast<std::size_t>(k) >= s.size()) {
                    ok = false;
                    break;
                }
                auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = (v << 6) | (cc & 0x3F);
            }
            if (ok) {
                cp = v;
                i += static_cast<std::size_t>(extra);
            }
        }
        out.push_back(cp);
        ++i;
    }
}

}  // namespace

struct Text::Item {
    std::uint32_t cp;
    int run;  // index into the label's runs
};

struct Text::Line {
    std::size_t begin, end;  // items [begin, end)
    float width;             // ink width in atlas pixels: trailing spaces do not count
};

namespace {
using Item = Text::Item;
using Line = Text::Line;

// Every code point of every run, in order, with the run it came from, into `items` (`cps` is scratch).
void DecodeRuns(const std::vector<TextRun>& runs, std::vector<Item>& items, std::vector<std::uint32_t>& cps) {
    items.clear();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        cps.clear();
        DecodeUtf8(runs[r].text, cps);
        for (auto cp : cps) {
            items.push_back({cp, static_cast<int>(r)});
        }
    }
}

float InkWidth(const std::vector<Item>& items, std::size_t begin, std::size_t end, GlyphAtlas& atlas) {
    float w = 0, ink = 0;
    for (std::size_t i = begin; i < end; ++i) {
        w += atlas.Get(items[i].cp).advance;
        if (i + 1 < end) {
            w += atlas.Kerning(items[i].cp, items[i + 1].cp);
        }
        if (items[i].cp != ' ') {
            ink = w;
        }
    }
    return ink;
}

}  // namespace

// Greedy line breaking at newlines and, when wrapping, at the last space that keeps the line within
// `maxWidth`. A word longer than the line is never cut: it stays whole on a line of its own, wider than
// `maxWidth`, and the label shrinks instead. Always at least one line, into `lines`.
void Text::BreakLines(const std::vector<Item>& items, GlyphAtlas& atlas, float maxWidth, bool wrap,
                      std::vector<Line>& lines) {
    lines.clear();
    auto advanceOf = [&](std::size_t i) { return atlas.Get(items[i].cp).advance; };
    std::size_t lineStart = 0;
    float pen = 0;
    std::size_t lastSpace = SIZE_MAX;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint32_t cp = items[i].cp;
        if (cp == '\n') {
            lines.push_back({lineStart, i, InkWidth(items, lineStart, i, atlas)});
            lineStart = i + 1;
            pen = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float adv = advanceOf(i);
        if (wrap && cp != ' ' && pen + adv > maxWidth && i > lineStart && lastSpace != SIZE_MAX &&
            lastSpace >= lineStart) {
            lines.push_back({lineStart, lastSpace, InkWidth(items, lineStart, lastSpace, atlas)});
            lineStart = lastSpace + 1;
            lastSpace = SIZE_MAX;
            pen = 0;
            for (std::size_t j = lineStart; j < i; ++j) {
                pen += advanceOf(j);
            }
        }
        if (cp == ' ') {
            lastSpace = i;
        }
        pen += adv;
    }
    lines.push_back({lineStart, items.size(), InkWidth(items, lineStart, items.size(), atlas)});
}

void Text::SetText(std::string text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    _warnedOverflow = false;
    _runsValid = false;
    Invalidate();
    // Parsed and given room for every glyph here, so the first frame that draws the label allocates nothing.
    Runs();
    _glyphs.reserve(_text.size());
    _lineRanges.reserve(8);
}
void Text::SetFontSize(float size) {
    if (size != _fontSize) {
        _fontSize = size > 0 ? size : 1;
        Invalidate();
    }
}
void Text::SetFont(std::shared_ptr<Font> font) {
    _font = std::move(font);
    Invalidate();
}
void Text::SetBold(bool bold) {
    _bold = bold;
    Invalidate();
}
void Text::SetAlignment(HorizontalAlign h, VerticalAlign v) {
    _hAlign = h;
    _vAlign = v;
    Invalidate();
}
void Text::SetWrap(bool wrap) {
    _wrap = wrap;
    Invalidate();
}
void Text::SetRichTextEnabled(bool rich) {
    _rich = rich;
    _runsValid = false;
    Invalidate();
}
void Text::SetLineSpacing(float s) {
    _lineSpacing = s;
    Invalidate();
}
void Text::SetMinFontSize(float size) {
    _minFontSize = std::max(0.0f, size);
    Invalidate();
}
void Text::SetShrinkToFit(bool shrink) {
    _shrink = shrink;
    Invalidate();
}

std::string Text::LineText(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= _lineRanges.size()) {
        return {};
    }
    std::vector<Item> items;
    std::vector<std::uint32_t> cps;
    DecodeRuns(Runs(), items, cps);
    std::string out;
    auto [begin, end] = _lineRanges[static_cast<std::size_t>(i)];
    for (std::uint32_t k = begin; k < end && k < items.size(); ++k) {
        std::uint32_t cp = items[k].cp;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

const std::vector<TextRun>& Text::Runs() {
    if (!_runsValid) {
        _runs = _rich ? RichText::Parse(_text) : std::vector<TextRun>{{_text, false, {}}};
        _runsValid = true;
    }
    return _runs;
}

Font* Text::ResolveFont() {
    if (_font) {
        return _font.get();
    }
    Font* f = _bold ? Font::DefaultBold().get() : nullptr;
    if (f == nullptr) {
        f = Font::Default().get();
    }
    if (f == nullptr && !_warnedNoFont) {
        _warnedNoFont = true;
        Log::Error("Text: no font available; labels are not drawn");
    }
    return f;
}

namespace {
// Half an atlas pixel of slack: rounding must not count as overflow.
constexpr float kFitSlack = 0.5f;
}  // namespace

bool Text::LinesFit(const std::vector<Line>& lines, GlyphAtlas& atlas, Rect rect, float k,
                    float scale) const {
    float widest = 0;
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
    }
    float lineHeight = atlas.LineHeight() * _lineSpacing;
    float blockHeight = atlas.Ascent() - atlas.Descent() + lineHeight * static_cast<float>(lines.size() - 1);
    return widest * scale <= rect.width / k + kFitSlack && blockHeight * scale <= rect.height / k + kFitSlack;
}

// Sizes below the label's are tried on the atlas at hand, drawn scaled (the font is not hinted, so its
// metrics scale with the size): from a pixel smaller down to `minPixelHeight`, the first at which the text
// fits, else the smallest. Returns that pixel height; `lines` holds its lines.
int Text::FittingPixelHeight(const std::vector<Item>& items, GlyphAtlas& atlas, Rect rect, float k,
                             int pixelHeight, int minPixelHeight, std::vector<Line>& lines) const {
    int q = pixelHeight - 1;
    for (; q > minPixelHeight; --q) {
        const float kq = k * static_cast<float>(q) / static_cast<float>(pixelHeight);
        BreakLines(items, atlas, rect.width / kq, _wrap, lines);
        if (LinesFit(lines, atlas, rect, kq, 1)) {
            return q;
        }
    }
    const float kq = k * static_cast<float>(q) / static_cast<float>(pixelHeight);
    BreakLines(items, atlas, rect.width / kq, _wrap, lines);
    return q;
}

void Text::Layout(Rect rect, float pixelsPerUnit) {
    Font* font = ResolveFont();
    int pixelHeight = static_cast<int>(std::lround(_fontSize * pixelsPerUnit));
    pixelHeight = std::clamp(pixelHeight, 1, 512);
    GlyphAtlas* atlas = font ? &font->AtlasFor(pixelHeight) : nullptr;
    const std::uint64_t epoch = font ? font->AtlasEpoch() : 0;
    if (_layoutValid && _layoutPixelHeight == pixelHeight && _layoutRect == rect && _layoutAtlas == atlas &&
        _atlasEpoch == epoch) {
        return;
    }
    _atlasEpoch = epoch;
    _glyphs.clear();
    _lineRanges.clear();
    _lineCount = 0;
    _textSize = {};
    _fits = true;
    _layoutValid = true;
    _layoutRect = rect;
    _layoutPixelHeight = pixelHeight;
    _layoutAtlas = atlas;
    _drawAtlas = atlas;
    _laidFontSize = _fontSize;
    if (atlas == nullptr) {
        return;
    }
    // Local units per atlas pixel: the atlas may be of a larger size, drawn scaled.
    float k = _fontSize / static_cast<float>(atlas->PixelHeight());
    // Scratch lists kept between layouts: a label laid out again every frame (a view scaling in or out)
    // allocates nothing once they have grown. Layout runs on the main thread and never re-enters.
    static std::vector<Item> items;
    static std::vector<std::uint32_t> cps;
    static std::vector<Line> lines;
    DecodeRuns(Runs(), items, cps);
    BreakLines(items, *atlas, rect.width / k, _wrap, lines);
    _fits = LinesFit(lines, *atlas, rect, k, 1);
    const int minPixelHeight =
        std::clamp(static_cast<int>(std::ceil(MinFontSize() * pixelsPerUnit)), 1, pixelHeight);
    if (!_fits && _shrink && rect.width > 0 && rect.height > 0 && minPixelHeight < pixelHeight) {
        const int q = FittingPixelHeight(items, *atlas, rect, k, pixelHeight, minPixelHeight, lines);
        const float share = static_cast<float>(q) / static_cast<float>(pixelHeight);
        k *= share;
        _fits = LinesFit(lines, *atlas, rect, k, 1);
        _laidFontSize = _fontSize * share;
        // The font's atlas for the smaller size draws it crisper, when the text fits it as well.
        GlyphAtlas* closer = &font->AtlasFor(q);
        if (closer != atlas) {
            static std::vector<Line> closerLines;
            const float kc = _laidFontSize / static_cast<float>(closer->PixelHeight());
            BreakLines(items, *closer, rect.width / kc, _wrap, closerLines);
            if (LinesFit(closerLines, *closer, rect, kc, 1) || !_fits) {
                _drawAtlas = closer;
                k = kc;
                lines.swap(closerLines);
                _fits = LinesFit(lines, *closer, rect, kc, 1);
            }
        }
    }
    // Text drawn a few pixels high (a view scaling in from nothing) fits by whole pixels only; not worth a
    // word.
    constexpr int kSmallestJudgedPixels = 12;
    if (!_fits && !_warnedOverflow && rect.width > 0 && rect.height > 0 &&
        minPixelHeight >= kSmallestJudgedPixels) {
        _warnedOverflow = true;
        Log::Warning(Format("Text: \"{0}\" does not fit its {1}x{2} box at size {3}", RichText::Strip(_text),
                            static_cast<int>(rect.width), static_cast<int>(rect.height),
                            static_cast<int>(_laidFontSize)));
    }
    for (const Line& line : lines) {
        _lineRanges.emplace_back(static_cast<std::uint32_t>(line.begin),
                                 static_cast<std::uint32_t>(line.end));
    }
    PlaceGlyphs(items, lines, *_drawAtlas, rect, k);
}

// Lines stack down from the block's top by the line height; each line is aligned within the rectangle's
// width and the block within its height. Glyph corners snap to whole atlas pixels so text stays crisp.
void Text::PlaceGlyphs(const std::vector<Item>& items, const std::vector<Line>& lines, GlyphAtlas& atlas,
                       Rect rect, float k) {
    float maxWidth = rect.width / k;
    float lineHeight = atlas.LineHeight() * _lineSpacing;
    float blockHeight = atlas.Ascent() - atlas.Descent() + lineHeight * static_cast<float>(lines.size() - 1);
    float rectHeightPx = rect.height / k;
    float top = 0;  // distance from the rect's top to the block's top, atlas pixels
    if (_vAlign == VerticalAlign::Middle) {
        top = (rectHeightPx - blockHeight) / 2;
    } else if (_vAlign == VerticalAlign::Bottom) {
        top = rectHeightPx - blockHeight;
    }
    float maxLine = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        maxLine = std::max(maxLine, line.width);
        float x = 0;
        if (_hAlign == HorizontalAlign::Center) {
            x = (maxWidth - line.width) / 2;
        } else if (_hAlign == HorizontalAlign::Right) {
            x = maxWidth - line.width;
        }
        float baseline = top + atlas.Ascent() + lineHeight * static_cast<float>(li);  // down from rect top
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = atlas.Get(items[i].cp);
            if (g.packed) {
                float gx = std::round(x + g.xOffset);
                float gyTop = std::round(baseline) + g.yOffset;
                Rect local{rect.x + gx * k, rect.YMax() - (gyTop + g.height) * k, g.width * k, g.height * k};
                Rect src{static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.width),
                         static_cast<float>(g.height)};
                _glyphs.push_back({local, src, items[i].run});
            }
            x += g.advance;
            if (i + 1 < line.end) {
                x += atlas.Kerning(items[i].cp, items[i + 1].cp);
            }
        }
    }
    _lineCount = static_cast<int>(lines.size());
    _textSize = {maxLine * k, blockHeight * k};
}

void Text::Draw(IDrawContext& ctx, const Affine2D& m, Rect rect, float opacity) {
    float pixelsPerUnit = std::sqrt(std::fabs(m.Determinant()));
    if (pixelsPerUnit <= 0 || _text.empty()) {
        return;
    }
    Layout(rect, pixelsPerUnit);
    if (_drawAtlas == nullptr) {
        return;
    }
    Color base = DrawColor(opacity);
    _drawAtlas->MarkUsed();
    const Texture* tex = _drawAtlas->AtlasTexture().get();
    const auto& runs = Runs();
    for (const auto& g : _glyphs) {
        const TextRun& run = runs[static_cast<std::size_t>(g.run)];
        Color c = base;
        if (run.hasColor) {
            c = run.color * TintMultiplier();
            c.a *= GetColor().a * opacity;
        }
        if (c.a <= 0) {
            continue;
        }
        const Rect& r = g.local;
        Vector2 corners[4] = {m.Apply(r.Min()), m.Apply({r.XMin(), r.YMax()}), m.Apply(r.Max()),
                              m.Apply({r.XMax(), r.YMin()})};
        ctx.DrawQuad(tex, g.source, corners, c);
    }
}

std::string TextLayoutFault(Text& text) {
    const std::string whole = RichText::Strip(text.GetText());
    std::size_t at = 0;
    for (int i = 0; i < text.LineCount(); ++i) {
        const std::string line = text.LineText(i);
        if (i > 0) {
            if (at >= whole.size() || (whole[at] != ' ' && whole[at] != '\n')) {
                return Format("breaks inside a word after \"{0}\" in \"{1}\"", whole.substr(0, at), whole);
            }
            ++at;
        }
        if (whole.compare(at, line.size(), line) != 0) {
            return Format("line {0} \"{1}\" is not where it belongs in \"{2}\"", i, line, whole);
        }
        at += line.size();
    }
    if (!text.Fits()) {
        const Rect box = text.LayoutRect();
        const Vector2 size = text.TextSize();
        return Format("\"{0}\" ({1}x{2} at size {3}) overflows its {4}x{5} box", whole,
                      static_cast<int>(size.x), static_cast<int>(size.y),
                      static_cast<int>(text.LaidFontSize()), static_cast<int>(box.width),
                      static_cast<int>(box.height));
    }
    return {};
}

}  // namespace engine
