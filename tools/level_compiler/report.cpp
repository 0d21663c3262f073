/*
 * Measures a compiled level and turns the result into JSON or a Markdown table row. MeasureLevel
 * places each item's mask on the picture, reports pairs that overlap, then paints scene and items
 * into one grey picture and shrinks it. Ink and edge maps of that picture go into summed-area
 * tables, from which each item's box and ring are read to get its stand-out and difficulty.
 * Medians come after all items are measured, because the giveaway check compares each item with
 * the level's median. The report functions only format a finished LevelReport.
 */
#include "tools/level_compiler/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/base/format.h"
#include "tools/level_compiler/level_compiler.h"

namespace levelc {

namespace {

// The picture is measured at about the resolution a phone shows at the start zoom (the picture's height
// on a 1920 px high screen): a third of the 4800 px a level is drawn at, so lines are as thick as a
// player sees them.
int Downsample(int pictureHeight) {
    // Integer division steps the factor: 4800 gives 3, 4799 gives 2, and anything below 3200 stays
    // at 1, which keeps the later divisions by this factor valid.
    return std::max(1, pictureHeight / 1600);
}
// A straight step of height s gives a Sobel magnitude of 4s, so a jump of more than 0.125 in grey
// counts as an edge.
constexpr double EDGE_THRESHOLD = 0.5;  // Sobel magnitude on 0..1 grey that counts as an edge
constexpr double MIN_DENSITY = 0.004;   // floor for a ring's density, so an empty sky gives no infinity

struct Grey {
    int w = 0, h = 0;
    std::vector<float> v;  // 1 = white paper, 0 = ink
    // Coordinates outside the picture read the nearest border pixel, so the Sobel filter sees no
    // false edge along the frame.
    float At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return v[static_cast<std::size_t>(y) * w + x];
    }
};

// Sums over rectangles in O(1).
struct Integral {
    int w = 0, h = 0;
    // Holds (w + 1) x (h + 1) entries; the entry at (x, y) is the sum of all values left of x and
    // above y. Row 0 and column 0 stay zero, so rectangles touching the top or left border need no
    // special case.
    std::vector<double> s;
    void Build(int width, int height, const std::vector<float>& values) {
        w = width;
        h = height;
        s.assign(static_cast<std::size_t>(w + 1) * (h + 1), 0.0);
        for (int y = 0; y < h; ++y) {
            double row = 0;
            for (int x = 0; x < w; ++x) {
                // The running sum of this row plus the entry directly above gives the sum of the
                // whole rectangle up to this pixel. Doubles keep small values from being lost in
                // large totals.
                row += values[static_cast<std::size_t>(y) * w + x];
                s[static_cast<std::size_t>(y + 1) * (w + 1) + x + 1] =
                    s[static_cast<std::size_t>(y) * (w + 1) + x + 1] + row;
            }
        }
    }
    // [x0, x1) x [y0, y1), clamped to the picture
    double Sum(int x0, int y0, int x1, int y1) const {
        x0 = std::clamp(x0, 0, w);
        x1 = std::clamp(x1, 0, w);
        y0 = std::clamp(y0, 0, h);
        y1 = std::clamp(y1, 0, h);
        // A rectangle that is empty, reversed or wholly outside the picture sums to zero.
        if (x1 <= x0 || y1 <= y0) {
            return 0;
        }
        auto at = [&](int x, int y) { return s[static_cast<std::size_t>(y) * (w + 1) + x]; };
        // The two strips are subtracted and their shared corner, removed twice, is added back. For
        // the rows 1 2 and 3 4, the last pixel is 10 - 4 - 3 + 1 = 4.
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }
    // Clamps exactly as Sum does, so a density divides by the number of pixels that were really
    // summed, even where a box hangs over the border.
    static double Area(int x0, int y0, int x1, int y1, int w, int h) {
        x0 = std::clamp(x0, 0, w);
        x1 = std::clamp(x1, 0, w);
        y0 = std::clamp(y0, 0, h);
        y1 = std::clamp(y1, 0, h);
        return x1 > x0 && y1 > y0 ? static_cast<double>(x1 - x0) * (y1 - y0) : 0.0;
    }
};

// Folds a ratio so that both directions count alike: 0.5 and 2 both give 2. The result is at least
// 1, and the lower bound on r avoids dividing by zero.
double Both(double r) {
    r = std::max(r, 1e-6);
    return std::max(r, 1 / r);
}

}  // namespace

// Takes the values by copy because sorting reorders them. An even count averages the middle two,
// so 1, 2, 4, 9 has the median 3; an empty list gives all zeros.
Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

// Each part is clamped on its own, so the sum stays within 0 to 10. For 32 dp, 0.8 visible and
// stand-out 1.5 the parts are 2, 0.6 and 1.5, together 4.1.
double CatDifficulty(double startDp, double visibleShare, double standOut) {
    double small = 4 * std::clamp(1 - (startDp - 12) / 40, 0.0, 1.0);
    double hidden = 3 * std::clamp(1 - visibleShare, 0.0, 1.0);
    double blends = 3 * std::clamp(2 - standOut, 0.0, 1.0);
    return small + hidden + blends;
}

// Expects a mask and a picture for each item, in item order, and a background of W x H x 4 bytes;
// these are indexed without a check.
LevelReport MeasureLevel(const CompileResult& r, const std::vector<std::uint8_t>& background) {
    LevelReport rep;
    rep.name = r.level.name;
    rep.id = r.id;
    rep.displayName = r.displayName;
    const int W = r.pictureWidth, H = r.pictureHeight;
    const float ppu = r.level.pixelsPerUnit;
    const std::size_t n = r.level.items.size();

    // Item boxes in picture pixels (top-left origin).
    struct Box {
        int x0, y0, w, h;
    };
    std::vector<Box> boxes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& it = r.level.items[i];
        const auto& m = r.itemMasks[i];
        // Item positions are centres in units, measured from the middle of the picture with y up,
        // so y is flipped here. With 100 pixels per unit and W = 2000, x = 2 lands at pixel 1200.
        float cx = it.position.x * ppu + W * 0.5f, cy = H * 0.5f - it.position.y * ppu;
        boxes[i] = {static_cast<int>(std::lround(cx - m.width * 0.5f)),
                    static_cast<int>(std::lround(cy - m.height * 0.5f)), m.width, m.height};
    }

    // Never a cat over another: any pixel both cover.
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            const Box &p = boxes[a], &q = boxes[b];
            // Only the rectangle shared by both boxes is scanned. If the boxes do not meet, the
            // range is empty and the loops do nothing.
            int x0 = std::max(p.x0, q.x0), x1 = std::min(p.x0 + p.w, q.x0 + q.w);
            int y0 = std::max(p.y0, q.y0), y1 = std::min(p.y0 + p.h, q.y0 + q.h);
            bool overlap = false;
            for (int y = y0; y < y1 && !overlap; ++y) {
                for (int x = x0; x < x1; ++x) {
                    // Each mask has its own origin, so the box corner is subtracted before the
                    // lookup. One common pixel is enough, and a pair is reported once.
                    if (r.itemMasks[a].At(x - p.x0, y - p.y0) && r.itemMasks[b].At(x - q.x0, y - q.y0)) {
                        overlap = true;
                        break;
                    }
                }
            }
            if (overlap) {
                rep.failures.push_back(
                    engine::Format("{0} overlaps {1}", r.level.items[a].name, r.level.items[b].name));
            }
        }
    }

    // The whole picture in grey, a third of the resolution: the scene on white paper, the cats over it.
    const int DOWNSAMPLE = Downsample(H);
    Grey g;
    // The division drops leftover columns and rows at the right and bottom, so each grey cell
    // averages a full block of source pixels.
    g.w = W / DOWNSAMPLE;
    g.h = H / DOWNSAMPLE;
    g.v.assign(static_cast<std::size_t>(g.w) * g.h, 0.0f);
    std::vector<float> full(static_cast<std::size_t>(W) * H);
    for (std::size_t p = 0; p < full.size(); ++p) {
        const std::uint8_t* px = &background[p * 4];
        float a = px[3] / 255.0f;
        float lum = (0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2]) / 255.0f;
        // Straight alpha over white: a half transparent black pixel becomes 0.5.
        full[p] = a * lum + (1 - a);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The picture is laid from the top-left corner of the mask's box. Later items are painted
        // over earlier ones, and parts outside the picture are skipped.
        const auto& pic = r.itemPictures[i];
        const Box& b = boxes[i];
        for (int y = 0; y < pic.height; ++y) {
            int py = b.y0 + y;
            if (py < 0 || py >= H) {
                continue;
            }
            for (int x = 0; x < pic.width; ++x) {
                int px = b.x0 + x;
                if (px < 0 || px >= W) {
                    continue;
                }
                const std::uint8_t* c = &pic.rgba[(static_cast<std::size_t>(y) * pic.width + x) * 4];
                float a = c[3] / 255.0f;
                float lum = (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) / 255.0f;
                float& d = full[static_cast<std::size_t>(py) * W + px];
                d = a * lum + (1 - a) * d;
            }
        }
    }
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            float sum = 0;
            for (int dy = 0; dy < DOWNSAMPLE; ++dy) {
                const float* row = &full[static_cast<std::size_t>(y * DOWNSAMPLE + dy) * W + x * DOWNSAMPLE];
                for (int dx = 0; dx < DOWNSAMPLE; ++dx) {
                    sum += row[dx];
                }
            }
            // Averaging comes after compositing at full size, so a line thinner than a cell turns
            // into a paler grey instead of vanishing.
            g.v[static_cast<std::size_t>(y) * g.w + x] = sum / (DOWNSAMPLE * DOWNSAMPLE);
        }
    }
    // Clearing alone would keep the memory; the full-size picture is released before the ink and
    // edge maps are allocated.
    full.clear();
    full.shrink_to_fit();
    std::vector<float> ink(g.v.size()), edge(g.v.size());
    double inkTotal = 0;
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            std::size_t p = static_cast<std::size_t>(y) * g.w + x;
            ink[p] = 1 - g.v[p];
            inkTotal += ink[p];
            float gx = (g.At(x + 1, y - 1) + 2 * g.At(x + 1, y) + g.At(x + 1, y + 1)) -
                       (g.At(x - 1, y - 1) + 2 * g.At(x - 1, y) + g.At(x - 1, y + 1));
            float gy = (g.At(x - 1, y + 1) + 2 * g.At(x, y + 1) + g.At(x + 1, y + 1)) -
                       (g.At(x - 1, y - 1) + 2 * g.At(x, y - 1) + g.At(x + 1, y - 1));
            edge[p] = std::sqrt(gx * gx + gy * gy) > EDGE_THRESHOLD ? 1.0f : 0.0f;
        }
    }
    rep.pictureInk = inkTotal / static_cast<double>(ink.size());
    // Both tables share the grey picture's size, so the same cell coordinates work for ink, edges
    // and areas.
    Integral inkSum, edgeSum;
    inkSum.Build(g.w, g.h, ink);
    edgeSum.Build(g.w, g.h, edge);

    // Screen sizes: the start zoom shows the picture's height on the phone's 1920 px, the closest a third.
    const double dpPerPixelStart = PHONE_HEIGHT / H / PHONE_DENSITY;
    // The zoom scales lengths, so the closest size is the start size times a constant.
    const double dpPerPixelClosest = dpPerPixelStart * CLOSEST_ZOOM;
    for (std::size_t i = 0; i < n; ++i) {
        ItemMeasure m;
        m.name = r.level.items[i].name;
        const Box& b = boxes[i];
        double side = std::min(b.w, b.h);
        m.startDp = side * dpPerPixelStart;
        m.closestDp = side * dpPerPixelClosest;
        // An item without a recorded share counts as fully visible.
        m.visibleShare = i < r.itemVisibleShare.size() ? r.itemVisibleShare[i] : 1.0;
        // From here on coordinates are grey cells. The extra 1 makes the end exclusive and covers
        // a partly filled last cell: at factor 3, pixels 100 to 149 become cells 33 up to, but not
        // including, 51.
        int x0 = b.x0 / DOWNSAMPLE, y0 = b.y0 / DOWNSAMPLE;
        int x1 = (b.x0 + b.w) / DOWNSAMPLE + 1, y1 = (b.y0 + b.h) / DOWNSAMPLE + 1;
        // The ring: as wide as half the box's larger side all round.
        int grow = std::max(x1 - x0, y1 - y0) / 2 + 1;
        double inArea = Integral::Area(x0, y0, x1, y1, g.w, g.h);
        // Enlarged box minus inner box leaves the ring. Near the border the part outside the
        // picture adds neither area nor ink, so it does not dilute the density. Other items inside
        // the ring do count as surroundings.
        double outArea = Integral::Area(x0 - grow, y0 - grow, x1 + grow, y1 + grow, g.w, g.h) - inArea;
        double inkIn = inkSum.Sum(x0, y0, x1, y1);
        double edgeIn = edgeSum.Sum(x0, y0, x1, y1);
        double inkOut = inkSum.Sum(x0 - grow, y0 - grow, x1 + grow, y1 + grow) - inkIn;
        double edgeOut = edgeSum.Sum(x0 - grow, y0 - grow, x1 + grow, y1 + grow) - edgeIn;
        // An area of zero, as for a box wholly off the picture, gives density 0 instead of a
        // division by zero.
        m.inkInside = inArea > 0 ? inkIn / inArea : 0;
        m.edgeInside = inArea > 0 ? edgeIn / inArea : 0;
        m.inkRing = outArea > 0 ? inkOut / outArea : 0;
        m.edgeRing = outArea > 0 ? edgeOut / outArea : 0;
        // The floor applies to both sides, so two nearly empty areas compare as 1. An inside of
        // 0.2 against an empty ring gives 0.2 / 0.004 = 50.
        double inkRatio = std::max(m.inkInside, MIN_DENSITY) / std::max(m.inkRing, MIN_DENSITY);
        double edgeRatio = std::max(m.edgeInside, MIN_DENSITY) / std::max(m.edgeRing, MIN_DENSITY);
        // An ink ratio of 2 and an edge ratio of 0.5 fold to 2 and 2, giving a stand-out of 2.
        // Opposite differences therefore add up instead of cancelling.
        m.standOut = std::sqrt(Both(inkRatio) * Both(edgeRatio));
        m.difficulty = CatDifficulty(m.startDp, m.visibleShare, m.standOut);
        rep.items.push_back(m);
    }
    // Collects one field across the measured items through a member pointer, so it must run after
    // the loop above has filled them.
    auto spread = [&](double ItemMeasure::*field) {
        std::vector<double> v;
        for (const auto& m : rep.items) {
            v.push_back(m.*field);
        }
        return SpreadOf(v);
    };
    rep.startDp = spread(&ItemMeasure::startDp);
    rep.closestDp = spread(&ItemMeasure::closestDp);
    rep.visibleShare = spread(&ItemMeasure::visibleShare);
    rep.standOut = spread(&ItemMeasure::standOut);
    rep.difficulty = spread(&ItemMeasure::difficulty);
    double sum = 0;
    for (const auto& m : rep.items) {
        sum += m.difficulty;
    }
    // Twenty cats with a mean difficulty of 4 score 4 + 2 = 6. A level without items scores 0.
    rep.score = n ? sum / static_cast<double>(n) + static_cast<double>(n) / 10 : 0;
    for (const auto& m : rep.items) {
        // The limit is relative and strict: with a median of 1.4, a cat at 2.8 passes and one at
        // 2.9 fails. Since stand-out is never below 1, a level with one or two cats cannot trip
        // this check.
        if (m.standOut > GIVEAWAY_FACTOR * rep.standOut.median) {
            rep.failures.push_back(engine::Format(
                "{0} stands out {1} times its surroundings, over {2} times the level's median {3} "
                "(a giveaway)",
                m.name, std::round(m.standOut * 100) / 100, GIVEAWAY_FACTOR,
                std::round(rep.standOut.median * 100) / 100));
        }
    }
    return rep;
}

std::string ReportJson(const LevelReport& rep) {
    // Rounds to three decimals for output only; the score and the giveaway check used the
    // unrounded values.
    auto r3 = [](double v) { return std::round(v * 1000) / 1000; };
    nlohmann::json items = nlohmann::json::array();
    for (const auto& m : rep.items) {
        items.push_back({{"name", m.name},
                         {"startDp", r3(m.startDp)},
                         {"closestDp", r3(m.closestDp)},
                         {"visibleShare", r3(m.visibleShare)},
                         {"inkInside", r3(m.inkInside)},
                         {"inkRing", r3(m.inkRing)},
                         {"edgeInside", r3(m.edgeInside)},
                         {"edgeRing", r3(m.edgeRing)},
                         {"standOut", r3(m.standOut)},
                         {"difficulty", r3(m.difficulty)}});
    }
    auto spread = [&](const Spread& s) {
        return nlohmann::json{{"median", r3(s.median)}, {"min", r3(s.min)}, {"max", r3(s.max)}};
    };
    // Pairs that start with a string make the library build an object. At this level "level" holds
    // the internal name and "name" the display name, while "name" inside an item is the item's
    // own.
    nlohmann::json j = {{"level", rep.name},
                        {"id", rep.id},
                        {"name", rep.displayName},
                        {"cats", rep.items.size()},
                        {"pictureInk", r3(rep.pictureInk)},
                        {"startDp", spread(rep.startDp)},
                        {"closestDp", spread(rep.closestDp)},
                        {"visibleShare", spread(rep.visibleShare)},
                        {"standOut", spread(rep.standOut)},
                        {"difficulty", spread(rep.difficulty)},
                        {"score", r3(rep.score)},
                        {"failures", rep.failures},
                        {"items", items}};
    // Indents by one space. The library throws here if a name is not valid UTF-8.
    return j.dump(1) + "\n";
}

// The nine columns must stay in step with the format string in ReportTableRow.
std::string ReportTableHeader() {
    return "| level | cats | ink | start dp median (range) | closest dp median (range) | visible median "
           "(range) | "
           "stand-out median (range) | cat difficulty median (range) | score |\n"
           "|---|---|---|---|---|---|---|---|---|\n";
}

std::string ReportTableRow(const LevelReport& rep) {
    char line[512];
    // The arguments follow the format by position, each spread as median, min, max. Ink is a
    // share, so 0.046 prints as 4.6 %. A row longer than 511 characters is cut at the end, newline
    // included, rather than written past the buffer.
    std::snprintf(line, sizeof line,
                  "| %s %s | %zu | %.1f %% | %.0f (%.0f-%.0f) | %.0f (%.0f-%.0f) | %.2f (%.2f-%.2f) | %.2f "
                  "(%.2f-%.2f) | "
                  "%.1f (%.1f-%.1f) | %.2f |\n",
                  rep.name.c_str(), rep.displayName.c_str(), rep.items.size(), rep.pictureInk * 100,
                  rep.startDp.median, rep.startDp.min, rep.startDp.max, rep.closestDp.median,
                  rep.closestDp.min, rep.closestDp.max, rep.visibleShare.median, rep.visibleShare.min,
                  rep.visibleShare.max, rep.standOut.median, rep.standOut.min, rep.standOut.max,
                  rep.difficulty.median, rep.difficulty.min, rep.difficulty.max, rep.score);
    return line;
}

}  // namespace levelc
