// Arbitrary bytes as a play script: the parser must never crash; a refusal names a line of the text; an
// accepted script has commands in line order with the numbers each verb needs, finite and in range (points
// on the 1080x1920 screen, times within a day), and the commands as written parse again to the same script.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "fuzz/fuzz_support.h"

namespace {

// Parses the input once and checks either the refusal or each accepted command, then joins the
// commands' own text and parses that again. NumbersOf ties a verb to the length of its number
// list, which the range checks depend on when they index into it. The second parse is compared
// with the first command by command.
void Require(bool condition, const char* what) {
    fuzz::Require("input script", condition, what);
}

// Both edges belong to the screen, so (1080, 1920) passes and (1080.5, 0) does not. A NaN
// coordinate fails too, because every comparison with it is false.
bool OnScreen(double x, double y) {
    return x >= 0 && x <= 1080 && y >= 0 && y <= 1920;
}

// Screenshot falls to the default, as it carries a name instead of numbers. A new verb that takes
// numbers needs a case here, or the count check rejects it.
std::size_t NumbersOf(ScriptVerb verb) {
    switch (verb) {
        case ScriptVerb::Wait:
        case ScriptVerb::Frames:
            return 1;
        case ScriptVerb::Tap:
            return 2;
        case ScriptVerb::Drag:
        case ScriptVerb::Pinch:
            return 5;
        default:
            return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Starts at one because text without a newline is still a line; "a\nb\n" gives 3, counting the
    // empty piece at the end.
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    ScriptError error;
    auto commands = ParseScript(text, error);
    if (!commands) {
        // The lower bound is tested first, since a negative line cast to an unsigned type would
        // turn into a huge number.
        Require(error.line >= 1 && static_cast<std::size_t>(error.line) <= lines, "a refusal names a line");
        Require(!error.why.empty() && !FormatScriptError(error).empty(), "a refusal says why");
        return 0;
    }
    int last = 0;
    std::string written;
    for (const ScriptCommand& c : *commands) {
        // The strict comparison also rules out two commands on one line, and last starting at 0
        // forces the first line to be at least 1.
        Require(c.line > last && static_cast<std::size_t>(c.line) <= lines, "commands in line order");
        last = c.line;
        // Has to come before the switch, which indexes up to n[4] without looking at the size.
        Require(c.numbers.size() == NumbersOf(c.verb), "each verb has its numbers");
        for (double n : c.numbers) {
            Require(std::isfinite(n), "numbers are finite");
        }
        const auto& n = c.numbers;
        switch (c.verb) {
            case ScriptVerb::Wait:
                Require(n[0] >= 0 && n[0] <= 86400, "a wait within a day");
                break;
            case ScriptVerb::Frames:
                // A number equal to its own floor is whole: 2.5 fails because its floor is 2. No
                // upper limit is checked here.
                Require(n[0] >= 0 && n[0] == std::floor(n[0]), "whole frames");
                break;
            case ScriptVerb::Tap:
                Require(OnScreen(n[0], n[1]), "a tap on the screen");
                break;
            case ScriptVerb::Drag:
                Require(OnScreen(n[0], n[1]) && OnScreen(n[2], n[3]) && n[4] >= 0 && n[4] <= 86400,
                        "a drag on the screen within a day");
                break;
            case ScriptVerb::Pinch:
                Require(OnScreen(n[0], n[1]) && n[2] > 0 && n[3] > 0 && n[4] >= 0 && n[4] <= 86400,
                        "a pinch on the screen with fingers apart");
                break;
            case ScriptVerb::Screenshot:
                Require(c.name.size() >= 5, "a screenshot names its file");
                break;
            default:
                break;
        }
        written += c.text;
        written += '\n';
    }
    ScriptError againError;
    auto again = ParseScript(written, againError);
    Require(again.has_value(), "the commands as written parse again");
    Require(again->size() == commands->size(), "the same number of commands");
    for (std::size_t i = 0; i < again->size(); ++i) {
        const ScriptCommand& a = (*commands)[i];
        const ScriptCommand& b = (*again)[i];
        Require(a.verb == b.verb && a.numbers == b.numbers && a.name == b.name && a.text == b.text,
                "the same commands");
    }
    return 0;
}
