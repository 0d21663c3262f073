/*
 * Parses the text of a scripted play into a list of commands, all before any of them runs.
 * ParseScript cuts each line into a verb and the rest, looks the verb up in one table that says
 * what must follow it, and reads either a name or a fixed count of numbers. CheckNumbers then
 * checks the values, so the runner can index a command's numbers without checking them again. The
 * first bad line ends the parse with its line number, its text and the reason.
 */
#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace {
// The usage and error texts spell out 1080x1920, so they have to change along with these two
// values.
constexpr double kScriptWidth = 1080;   // pixels of the script's screen
constexpr double kScriptHeight = 1920;  // pixels
// The longest wait or gesture a script may ask for; longer is surely a typo (a day of frames).
constexpr double kLongestSeconds = 86400;  // seconds

// One row of the command table: the word in the script, the verb it becomes, what follows it, and
// the usage text quoted in errors.
struct VerbInfo {
    const char* word;
    ScriptVerb verb;
    int numbers;  // -1: takes a name instead
    const char* usage;
};

// A new verb needs a row here, a range check in CheckNumbers if it takes numbers, and its cases in
// the runner's Begin and Step. The counts must agree with the indexes those functions use: drag
// has 5 numbers, so its seconds are n[4].
constexpr VerbInfo kVerbs[] = {
    {"wait", ScriptVerb::Wait, 1, "wait S (seconds)"},
    {"frames", ScriptVerb::Frames, 1, "frames N (a whole number of frames)"},
    {"tap", ScriptVerb::Tap, 2, "tap X Y (pixels of a 1080x1920 screen)"},
    {"tap-node", ScriptVerb::TapNode, -1, "tap-node NAME"},
    {"tap-item", ScriptVerb::TapItem, -1, "tap-item NAME"},
    {"tap-hidden", ScriptVerb::TapHidden, 0, "tap-hidden"},
    {"find-hidden", ScriptVerb::FindHidden, 0, "find-hidden"},
    {"focus-item", ScriptVerb::FocusItem, -1, "focus-item NAME"},
    {"drag", ScriptVerb::Drag, 5, "drag X1 Y1 X2 Y2 S"},
    {"pinch", ScriptVerb::Pinch, 5, "pinch X Y D1 D2 S"},
    {"list-items", ScriptVerb::ListItems, 0, "list-items"},
    {"expect-node", ScriptVerb::ExpectNode, -1, "expect-node NAME"},
    {"expect-no-node", ScriptVerb::ExpectNoNode, -1, "expect-no-node NAME"},
    {"screenshot", ScriptVerb::Screenshot, -1, "screenshot FILE.png"},
    {"check-texts", ScriptVerb::CheckTexts, 0, "check-texts"},
    {"complete-level", ScriptVerb::CompleteLevel, 0, "complete-level"},
    {"show-view", ScriptVerb::ShowView, -1, "show-view NAME"},
    {"close-view", ScriptVerb::CloseView, -1, "close-view NAME"},
    {"quit", ScriptVerb::Quit, 0, "quit"},
};

std::string Trim(const std::string& s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    auto b = std::find_if(s.begin(), s.end(), notSpace);
    auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    // For text that is all spaces b is the end and e the beginning, so the test fails and an empty
    // string comes back instead of a reversed range.
    return b < e ? std::string(b, e) : std::string();
}

// Accepts a word only if all of it is one finite number: "10px" leaves characters unused, "nan"
// and "inf" fail isfinite, and std::stod throws on "abc" or on a value too large for a double.
bool ParseNumber(const std::string& word, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(word, &used);
        return used == word.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// The edges count as inside, so 0 0 and 1080 1920 are both valid points.
bool InsideScreen(double x, double y) {
    return x >= 0 && x <= kScriptWidth && y >= 0 && y <= kScriptHeight;
}

// Checks the ranges of a command's numbers; empty when they are fine.
std::string CheckNumbers(const ScriptCommand& c) {
    // Indexed without size checks: ParseScript calls this only after the count of numbers has
    // matched the table.
    const auto& n = c.numbers;
    auto seconds = [](double s) { return s >= 0 && s <= kLongestSeconds; };
    switch (c.verb) {
        case ScriptVerb::Wait:
            return seconds(n[0]) ? "" : "seconds must be between 0 and 86400";
        case ScriptVerb::Frames:
            // The floor test refuses fractions such as 2.5; the upper limit is 86400 * 1000 =
            // 86400000 frames.
            if (n[0] < 0 || n[0] != std::floor(n[0]) || n[0] > kLongestSeconds * 1000) {
                return "frames needs a whole number from 0 up";
            }
            return "";
        case ScriptVerb::Tap:
            return InsideScreen(n[0], n[1]) ? "" : "the point is outside the 1080x1920 screen";
        case ScriptVerb::Drag:
            if (!InsideScreen(n[0], n[1]) || !InsideScreen(n[2], n[3])) {
                return "a point is outside the 1080x1920 screen";
            }
            return seconds(n[4]) ? "" : "seconds must be between 0 and 86400";
        case ScriptVerb::Pinch:
            if (!InsideScreen(n[0], n[1])) {
                return "the centre is outside the 1080x1920 screen";
            }
            if (n[2] <= 0 || n[3] <= 0) {
                return "finger distances must be above 0";
            }
            return seconds(n[4]) ? "" : "seconds must be between 0 and 86400";
        default:
            return "";
    }
}

bool EndsWithPng(const std::string& name) {
    // At least one character must come before the extension, so ".png" alone is refused. The
    // comparison below ignores case, so "A.PNG" passes.
    if (name.size() < 5) {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return tail == ".png";
}
}  // namespace

std::string FormatScriptError(const ScriptError& error) {
    return "script line " + std::to_string(error.line) + ": " + error.command + ": " + error.why;
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Without a '#' find returns npos and substr keeps the whole line. There is no escape for
        // '#', so a name cannot contain one.
        std::string line = raw.substr(0, raw.find('#'));
        // Trimming also drops the carriage return that a file with Windows line ends leaves on
        // each line.
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        auto fail = [&](std::string why) {
            error = {lineNumber, line, std::move(why)};
            return std::nullopt;
        };
        // Errors are printed through c_str(), which would stop at the NUL and hide the rest of the
        // line.
        if (line.find('\0') != std::string::npos) {
            return fail("the line holds a NUL character");
        }
        std::size_t space = line.find_first_of(" \t");
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
        const VerbInfo* info = nullptr;
        for (const auto& v : kVerbs) {
            if (word == v.word) {
                info = &v;
            }
        }
        if (info == nullptr) {
            return fail("unknown command '" + word + "'");
        }
        ScriptCommand c;
        c.line = lineNumber;
        c.text = line;
        c.verb = info->verb;
        if (info->numbers < 0) {
            if (rest.empty()) {
                return fail(std::string("needs a name: ") + info->usage);
            }
            // The name is everything after the verb, inner spaces included: "tap-node Play Button"
            // looks for "Play Button".
            c.name = rest;
            if (c.verb == ScriptVerb::Screenshot && !EndsWithPng(c.name)) {
                return fail("the screenshot file must end in .png");
            }
        } else if (info->numbers == 0 && !rest.empty()) {
            return fail(std::string(info->word) + " takes nothing after it");
        } else {
            std::istringstream words(rest);
            std::string w;
            while (words >> w) {
                double value = 0;
                if (!ParseNumber(w, value)) {
                    return fail("'" + w + "' is not a number: " + info->usage);
                }
                c.numbers.push_back(value);
            }
            // A verb that takes nothing also comes through here, with an empty rest and 0 numbers,
            // and passes.
            if (static_cast<int>(c.numbers.size()) != info->numbers) {
                return fail(std::string("expected ") + info->usage);
            }
            std::string range = CheckNumbers(c);
            if (!range.empty()) {
                return fail(range);
            }
        }
        out.push_back(std::move(c));
    }
    // An empty script, or one of comments only, is valid and gives an empty list, not an error.
    return out;
}
