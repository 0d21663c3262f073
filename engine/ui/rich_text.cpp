/*
 * Splits text with colour tags into runs that each carry one colour or none. Parse scans for angle
 * brackets and keeps a stack of open colours: an opening tag pushes, a closing tag pops, and the
 * text between goes through Append with the top of the stack. Strip joins the runs of the same
 * parse, so both agree on what a tag is.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <optional>

namespace engine {

namespace {
// Takes a hex value after '#' or one of the names below, in any letter case, with optional
// matching quotes. An unknown value gives none, which makes Parse keep the tag as text.
std::optional<Color> ParseColorValue(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v[0] == '#') {
        std::string s(v);
        Color c;
        if (Color::FromHex(s.c_str(), c)) {
            return c;
        }
        return std::nullopt;
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named kNames[] = {
        {"black", Color::Black()},         {"white", Color::White()},     {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},        {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    std::string lower;
    for (char ch : v) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    for (const auto& n : kNames) {
        if (lower == n.name) {
            return n.color;
        }
    }
    return std::nullopt;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const std::vector<Color>& stack) {
    if (text.empty()) {
        return;
    }
    bool has = !stack.empty();
    Color c = has ? stack.back() : Color();
    // Extends the last run when the colour state is the same, so a bracket kept as text does not
    // split it. Without a colour, c is a placeholder and is not compared.
    if (!runs.empty() && runs.back().hasColor == has && (!has || runs.back().color == c)) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), has, c});
}
}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            Append(runs, text.substr(i), stack);
            break;
        }
        Append(runs, text.substr(i, open - i), stack);
        std::size_t close = text.find('>', open + 1);
        std::size_t nextOpen = text.find('<', open + 1);
        // When 1 < 2 is followed by a colour tag, the next '<' comes before the first '>', so the
        // first '<' is plain text.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            // Not a tag: keep the '<' and go on after it.
            Append(runs, text.substr(open, 1), stack);
            i = open + 1;
            continue;
        }
        std::string_view tag = text.substr(open + 1, close - open - 1);
        bool handled = false;
        constexpr std::string_view kOpen = "color=";
        if (tag.size() > kOpen.size() && tag.substr(0, kOpen.size()) == kOpen) {
            if (auto c = ParseColorValue(tag.substr(kOpen.size()))) {
                stack.push_back(*c);
                handled = true;
            }
        } else if (tag == "/color" && !stack.empty()) {
            // The enclosing colour, if there is one, applies again.
            stack.pop_back();
            handled = true;
        }
        // Unknown tags, bad colours and a closing tag with no open colour are shown as written.
        if (!handled) {
            Append(runs, text.substr(open, close - open + 1), stack);
        }
        i = close + 1;
    }
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    for (const auto& r : Parse(text)) {
        out += r.text;
    }
    return out;
}

}  // namespace engine
