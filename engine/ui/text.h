#pragma once
// A text label inside its rectangle: font and size (in canvas units), colour, horizontal and vertical
// alignment, word wrapping at the rectangle's width, line spacing, and colour tags (see RichText). Lines
// break at spaces only, never inside a word; when the text still does not fit its rectangle (a word wider
// than it, or more lines than its height holds) the label shrinks, down to its smallest size, until it
// does. The layout is cached until the text, size, rectangle, alignment or the pixel scale changes; the
// glyphs come from the font's atlas for the pixel size the label is drawn at, so text stays sharp at any
// scale.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

class Text : public Graphic {
  public:
    Text() : Graphic(false) {}

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    // Null uses the default font (the bold one when `Bold` is set).
    const std::shared_ptr<Font>& GetFont() const { return _font; }
    void SetFont(std::shared_ptr<Font> font);
    bool Bold() const { return _bold; }
    void SetBold(bool bold);
    HorizontalAlign GetHorizontalAlign() const { return _hAlign; }
    VerticalAlign GetVerticalAlign() const { return _vAlign; }
    void SetAlignment(HorizontalAlign h, VerticalAlign v);
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap);
    bool RichTextEnabled() const { return _rich; }
    void SetRichTextEnabled(bool rich);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s);
    // The smallest size the label shrinks to so that its text fits (canvas units); unset, a share of the
    // font size. Shrinking off, the label keeps its size and may overflow.
    float MinFontSize() const { return _minFontSize > 0 ? _minFontSize : _fontSize * kDefaultMinScale; }
    void SetMinFontSize(float size);
    bool ShrinkToFit() const { return _shrink; }
    void SetShrinkToFit(bool shrink);
    static constexpr float kDefaultMinScale = 0.6f;

    // The runs of the current text (one plain run when rich text is off).
    const std::vector<TextRun>& Runs();
    // Number of lines in the last layout.
    int LineCount() const { return _lineCount; }
    // Size of the laid-out text in canvas units, from the last layout.
    Vector2 TextSize() const { return _textSize; }
    // The size the last layout drew at (the font size, or less when the text was shrunk to fit).
    float LaidFontSize() const { return _laidFontSize; }
    // Whether the last layout's text lies within its rectangle.
    bool Fits() const { return _fits; }
    // The rectangle of the last layout.
    Rect LayoutRect() const { return _layoutRect; }
    // The text (without tags) of line `i` of the last layout, for checks of where lines broke.
    std::string LineText(int i);

    void Draw(IDrawContext& ctx, const Affine2D& localToScreen, Rect localRect, float opacity) override;
    // Lays the text out for a rectangle and a pixel scale (screen pixels per local unit) now.
    void Layout(Rect localRect, float pixelsPerUnit);

    // Layout works on decoded code points (Item) broken into lines (Line); defined in text.cpp.
    struct Item;
    struct Line;

  private:
    struct LaidGlyph {
        Rect local;
        Rect source;
        int run;
    };
    static void BreakLines(const std::vector<Item>& items, GlyphAtlas& atlas, float maxWidth, bool wrap,
                           std::vector<Line>& lines);
    // The largest pixel height below `pixelHeight`, down to `minPixelHeight`, at which the text fits `rect`,
    // judged on `atlas` drawn scaled (`k`: local units per atlas pixel at `pixelHeight`); `minPixelHeight`
    // when none does. `lines` are left as laid out at the size returned.
    int FittingPixelHeight(const std::vector<Item>& items, GlyphAtlas& atlas, Rect rect, float k,
                           int pixelHeight, int minPixelHeight, std::vector<Line>& lines) const;
    // Whether `lines` laid out from `atlas`, scaled by `scale`, fit `rect` (with `k` units per pixel).
    bool LinesFit(const std::vector<Line>& lines, GlyphAtlas& atlas, Rect rect, float k, float scale) const;
    void PlaceGlyphs(const std::vector<Item>& items, const std::vector<Line>& lines, GlyphAtlas& atlas,
                     Rect rect, float k);
    Font* ResolveFont();
    void Invalidate() { _layoutValid = false; }

    std::string _text;
    float _fontSize = 36;
    std::shared_ptr<Font> _font;
    bool _bold = false;
    HorizontalAlign _hAlign = HorizontalAlign::Left;
    VerticalAlign _vAlign = VerticalAlign::Top;
    bool _wrap = true;
    bool _rich = true;
    float _lineSpacing = 1;
    float _minFontSize = 0;  // 0: a share of the font size
    bool _shrink = true;

    std::vector<TextRun> _runs;
    bool _runsValid = false;
    bool _layoutValid = false;
    Rect _layoutRect;
    int _layoutPixelHeight = 0;
    GlyphAtlas* _layoutAtlas = nullptr;  // the atlas of the label's own size (the layout's cache key)
    GlyphAtlas* _drawAtlas = nullptr;    // the one drawn from: smaller when the text was shrunk to fit
    std::uint64_t _atlasEpoch = 0;       // the font's, when laid out: a later one may have freed them
    std::vector<LaidGlyph> _glyphs;
    int _lineCount = 0;
    Vector2 _textSize;
    float _laidFontSize = 0;
    bool _fits = true;
    bool _warnedOverflow = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _lineRanges;  // code points [begin, end) per line
    bool _warnedNoFont = false;
};

// What is wrong with a label's last layout, for checks over whole screens: "" when its text fits its box
// and every line break falls on a space or a newline; otherwise the fault, with the text.
std::string TextLayoutFault(Text& text);

}  // namespace engine
