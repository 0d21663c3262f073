#pragma once
// Colour tags in label text: "<color=#RRGGBB>", "<color=#RRGGBBAA>" or a few colour names ("red",
// "white", ...), closed by "</color>"; tags nest. Anything that is not a well-formed tag (an unknown tag,
// a bad colour, a closing tag with nothing open) stays in the text as written. A tag left open colours
// the rest of the text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct TextRun {
    std::string text;
    bool hasColor = false;  // false: the label's own colour
    Color color;
    bool operator==(const TextRun&) const = default;
};

class RichText {
  public:
    // Adjacent runs of the same colour are merged; empty runs are dropped.
    static std::vector<TextRun> Parse(std::string_view text);
    // The text without its tags.
    static std::string Strip(std::string_view text);
};

}  // namespace engine
