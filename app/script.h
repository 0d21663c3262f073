#pragma once
// The text form of scripted play: one command a line, `#` starts a comment, blank lines are skipped.
// Positions are pixels of a 1080x1920 portrait screen with the origin at the top left; times are seconds.
//
//   wait S                 frames N              tap X Y               tap-node NAME
//   tap-item NAME          drag X1 Y1 X2 Y2 S    pinch X Y D1 D2 S     list-items
//   expect-node NAME       expect-no-node NAME   screenshot FILE.png   quit
//   tap-hidden             (the hidden item nearest the screen's centre: after a hint, the one it shows)
//   find-hidden            (the hidden item nearest the screen's centre, wherever it is: the picture is
//                           dragged until it lies clear of the HUD, then it is tapped; nothing when every
//                           item is found)
//   check-texts            (fails when a label on screen breaks inside a word or overflows its box)
//   complete-level         (the developer command: every cat of the level found at once)
//   show-view NAME         close-view NAME        (a view by its name, as the game's code would)
//   focus-item NAME        (the closest zoom, centred on the item as far as the picture's bounds allow)

#include <optional>
#include <string>
#include <vector>

enum class ScriptVerb {
    Wait,
    Frames,
    Tap,
    TapNode,
    TapItem,
    TapHidden,
    FindHidden,
    FocusItem,
    Drag,
    Pinch,
    ListItems,
    ExpectNode,
    ExpectNoNode,
    Screenshot,
    CheckTexts,
    CompleteLevel,
    ShowView,
    CloseView,
    Quit,
};

struct ScriptCommand {
    int line = 0;      // 1-based line of the file
    std::string text;  // the command as written, without its comment
    ScriptVerb verb = ScriptVerb::Quit;
    std::vector<double> numbers;
    std::string name;  // node, item or file name
};

struct ScriptError {
    int line = 0;
    std::string command;
    std::string why;
};

// "script line 3: tap 10: tap needs X Y (pixels of a 1080x1920 screen)"
std::string FormatScriptError(const ScriptError& error);

// Parses a whole script; on the first bad line returns nothing and fills `error`.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error);
