/*
 * Checks the script parser on its own, with no engine running: text goes into ParseScript, which
 * gives back either the list of commands or nothing and a filled ScriptError. One test reads a
 * script with nearly all the commands, another goes through a table of bad scripts, and the rest
 * cover the error text and an empty script. The messages are compared word for word, so rewording
 * one in the parser means changing it here as well.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScriptParse, ReadsEveryCommandWithItsLineAndSkipsCommentsAndBlankLines) {
    const std::string text = R"(# a comment line
wait 1.5
frames 3   # trailing comment

tap 540 960
tap-node GDPRDialog
tap-item Cat 7
focus-item cat_on_shelf
drag 100 200 300 400 0.5
pinch 540 960 200 600 1
list-items
expect-node GameScreen
expect-no-node FinishDialog
screenshot shots/one.PNG
quit
)";
    ScriptError error;
    auto commands = ParseScript(text, error);
    ASSERT_TRUE(commands) << FormatScriptError(error);
    ASSERT_EQ(commands->size(), 13u);
    const auto& c = *commands;
    EXPECT_EQ(c[0].verb, ScriptVerb::Wait);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].numbers, std::vector<double>{1.5});
    // The stored text has lost the trailing comment and the spaces before it.
    EXPECT_EQ(c[1].text, "frames 3");
    EXPECT_EQ(c[1].line, 3);
    EXPECT_EQ(c[2].line, 5);
    EXPECT_EQ(c[2].numbers, (std::vector<double>{540, 960}));
    EXPECT_EQ(c[3].name, "GDPRDialog");
    EXPECT_EQ(c[4].name, "Cat 7");  // names run to the end of the line
    EXPECT_EQ(c[5].verb, ScriptVerb::FocusItem);
    EXPECT_EQ(c[5].name, "cat_on_shelf");
    EXPECT_EQ(c[6].numbers, (std::vector<double>{100, 200, 300, 400, 0.5}));
    EXPECT_EQ(c[7].verb, ScriptVerb::Pinch);
    EXPECT_EQ(c[8].verb, ScriptVerb::ListItems);
    EXPECT_EQ(c[9].verb, ScriptVerb::ExpectNode);
    EXPECT_EQ(c[10].verb, ScriptVerb::ExpectNoNode);
    // The .png ending is matched without regard to case, unlike the command words: "Wait 1" is
    // refused below.
    EXPECT_EQ(c[11].name, "shots/one.PNG");
    EXPECT_EQ(c[12].verb, ScriptVerb::Quit);
}

TEST(ScriptParse, TheFirstBadLineIsNamedWithItsCommandAndWhy) {
    struct Case {
        std::string text;
        int line;
        std::string command;
        std::string why;
    };
    const Case cases[] = {
        {"wait 1\njump 3", 2, "jump 3", "unknown command 'jump'"},
        {"tap 10", 1, "tap 10", "expected tap X Y (pixels of a 1080x1920 screen)"},
        {"tap 10 20 30", 1, "tap 10 20 30", "expected tap X Y (pixels of a 1080x1920 screen)"},
        {"tap ten 20", 1, "tap ten 20", "'ten' is not a number: tap X Y (pixels of a 1080x1920 screen)"},
        {"tap 1081 20", 1, "tap 1081 20", "the point is outside the 1080x1920 screen"},
        {"tap 10 -1", 1, "tap 10 -1", "the point is outside the 1080x1920 screen"},
        {"\n\nwait -1", 3, "wait -1", "seconds must be between 0 and 86400"},
        {"wait nan", 1, "wait nan", "'nan' is not a number: wait S (seconds)"},
        {"wait inf", 1, "wait inf", "'inf' is not a number: wait S (seconds)"},
        {"frames 2.5", 1, "frames 2.5", "frames needs a whole number from 0 up"},
        {"tap-node", 1, "tap-node", "needs a name: tap-node NAME"},
        {"tap-node   # only a comment", 1, "tap-node", "needs a name: tap-node NAME"},
        {"screenshot shot.jpg", 1, "screenshot shot.jpg", "the screenshot file must end in .png"},
        {"pinch 540 960 0 100 1", 1, "pinch 540 960 0 100 1", "finger distances must be above 0"},
        {"drag 0 0 2000 0 1", 1, "drag 0 0 2000 0 1", "a point is outside the 1080x1920 screen"},
        {"quit now", 1, "quit now", "quit takes nothing after it"},
        {"list-items all", 1, "list-items all", "list-items takes nothing after it"},
        {"tap-hidden Cat", 1, "tap-hidden Cat", "tap-hidden takes nothing after it"},
        {"focus-item", 1, "focus-item", "needs a name: focus-item NAME"},
        {"Wait 1", 1, "Wait 1", "unknown command 'Wait'"},
    };
    for (const Case& c : cases) {
        // A fresh error for each case keeps one case's values from passing for the next one's.
        ScriptError error;
        EXPECT_FALSE(ParseScript(c.text, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.command, c.command) << c.text;
        EXPECT_EQ(error.why, c.why) << c.text;
    }
}

TEST(ScriptParse, TheErrorLineNamesLineCommandAndReason) {
    EXPECT_EQ(FormatScriptError({4, "tap 10", "expected tap X Y"}),
              "script line 4: tap 10: expected tap X Y");
}

TEST(ScriptParse, AnEmptyScriptIsFine) {
    ScriptError error;
    auto commands = ParseScript("# nothing to do\n\n", error);
    // An empty list still counts as success; only a failed parse gives no list at all.
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->empty());
}

}  // namespace
