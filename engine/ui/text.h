#pragma once
// A text label inside its rectangle: font and size (in canvas units), colour, horizontal and vertical
// alignment, word wrapping at the rectangle's width, line spacing, and colour tags (see RichText). The
// layout is cached until the text, size, rectangle, alignment or the pixel scale changes; the glyphs come
// from the font's atlas for the pixel size the label is drawn at, so text stays sharp at any scale.

#include <memory>
#include <string>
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

    // The runs of the current text (one plain run when rich text is off).
    const std::vector<TextRun>& Runs();
    // Number of lines in the last layout.
    int LineCount() const { return _lineCount; }
    // Size of the laid-out text in canvas units, from the last layout.
    Vector2 TextSize() const { return _textSize; }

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

    std::vector<TextRun> _runs;
    bool _runsValid = false;
    bool _layoutValid = false;
    Rect _layoutRect;
    int _layoutPixelHeight = 0;
    GlyphAtlas* _layoutAtlas = nullptr;
    std::vector<LaidGlyph> _glyphs;
    int _lineCount = 0;
    Vector2 _textSize;
    bool _warnedNoFont = false;
};

}  // namespace engine
