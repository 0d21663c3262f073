#pragma once
// The level report: how hard and how fair each hidden cat is, measured on the compiled picture.
//
// Per item: its smaller side on a 1080 x 1920 phone at the start zoom (the whole picture height on
// screen) and at the closest zoom; the share of its ink that shows (a cat behind something is cut by
// a clip path); and how much it stands out: the ink and the edge density inside its box against a
// ring around it, on the whole picture (scene and cats) seen at about the start zoom's resolution.
// Stand-out is the geometric mean of the two ratios, each taken as max(r, 1/r): a cat far darker or far
// emptier than its neighbourhood both catch the eye. A level fails where a cat overlaps another, or
// stands out more than GIVEAWAY_FACTOR times the level's median.
//
// Difficulty of a cat (0..10): 4 for its smallness at the start zoom (4 at 12 dp or less, 0 at 52 dp or
// more, linear between), 3 for the share hidden, 3 for blending in (3 at stand-out 1, 0 at 2 or more).
// The level's score: the mean difficulty of its cats plus a tenth of their number (more cats, longer
// search).

#include <cstdint>
#include <string>
#include <vector>

namespace levelc {

struct CompileResult;

constexpr double GIVEAWAY_FACTOR = 2.0;

struct ItemMeasure {
    std::string name;
    double startDp = 0, closestDp = 0;  // smaller side on the phone
    double visibleShare = 1;            // ink that shows over the ink of the whole cat
    double inkInside = 0, inkRing = 0, edgeInside = 0, edgeRing = 0;
    double standOut = 1;
    double difficulty = 0;
};

struct Spread {
    double median = 0, min = 0, max = 0;
};

struct LevelReport {
    std::string name;
    std::int32_t id = 0;
    std::string displayName;
    std::vector<ItemMeasure> items;
    Spread startDp, closestDp, visibleShare, standOut, difficulty;
    double pictureInk = 0;  // mean ink over the whole picture
    double score = 0;
    std::vector<std::string> failures;  // empty when the level is fair
};

// The picture whole: `background` (straight RGBA, the compiled picture's size, transparent where the
// backdrop shows, read as white paper) with every item drawn over it.
LevelReport MeasureLevel(const CompileResult& result, const std::vector<std::uint8_t>& background);

Spread SpreadOf(std::vector<double> values);
double CatDifficulty(double startDp, double visibleShare, double standOut);

std::string ReportJson(const LevelReport& report);
// One table line per level, and the header for it.
std::string ReportTableHeader();
std::string ReportTableRow(const LevelReport& report);

}  // namespace levelc
