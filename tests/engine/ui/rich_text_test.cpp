/*
 * Checks how colour tags split a string into coloured and plain runs, and how stripping them
 * leaves the visible text.
 */
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::RichText;
using engine::TextRun;

// EXPECT is used because ASSERT needs a function returning void; a bad literal fails the test but
// the function still returns.
Color Hex(const char* h) {
    Color c;
    EXPECT_TRUE(Color::FromHex(h, c));
    return c;
}

TEST(RichTextTest, ParsesColourTags) {
    // A closing tag returns to the enclosing colour, so "z" is red again after the blue "y". Tags
    // that are unknown, malformed or unmatched stay as text, and an empty coloured span gives no
    // run.
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", false, {}}}},
        {"<color=#B791B7>0</color>/12", {{"0", true, Hex("#B791B7")}, {"/12", false, {}}}},
        {"a<color=#FF000080>b</color>c", {{"a", false, {}}, {"b", true, Hex("#FF000080")}, {"c", false, {}}}},
        {"<color=red>x<color=#0000FF>y</color>z</color>",
         {{"x", true, {1, 0, 0, 1}}, {"y", true, {0, 0, 1, 1}}, {"z", true, {1, 0, 0, 1}}}},
        {"<color=\"#00FF00\">q</color>", {{"q", true, {0, 1, 0, 1}}}},
        {"open <color=#FFFFFF>to the end", {{"open ", false, {}}, {"to the end", true, {1, 1, 1, 1}}}},
        {"stray </color> stays", {{"stray </color> stays", false, {}}}},
        {"<b>bold</b>", {{"<b>bold</b>", false, {}}}},
        {"<color=#XYZ>bad</color>", {{"<color=#XYZ>bad", false, {}}, {"</color>", false, {}}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", false, {}}}},
        {"a <<color=#000000>b</color>", {{"a <", false, {}}, {"b", true, {0, 0, 0, 1}}}},
        {"unclosed <color=#000000", {{"unclosed <color=#000000", false, {}}}},
        {"<color=#B791B7></color>", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto runs = RichText::Parse(c.text);
        // Adjacent plain runs merge, so compare the merged form of the expectation too.
        std::vector<TextRun> expected;
        for (const auto& r : c.runs) {
            // The colour is compared for coloured runs only. The #XYZ case has two plain runs,
            // which join into one holding the whole input.
            if (!expected.empty() && expected.back().hasColor == r.hasColor &&
                (!r.hasColor || expected.back().color == r.color)) {
                expected.back().text += r.text;
            } else {
                expected.push_back(r);
            }
        }
        EXPECT_EQ(runs, expected) << c.text;
    }
}

TEST(RichTextTest, StripLeavesTheVisibleText) {
    EXPECT_EQ(RichText::Strip("<color=#B791B7>3</color>/12"), "3/12");
    // With no colour open, the closing tag is ordinary text and is kept.
    EXPECT_EQ(RichText::Strip("a </color> b"), "a </color> b");
}

}  // namespace
