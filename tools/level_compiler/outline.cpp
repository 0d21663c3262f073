/*
 * Turns a pixel mask into a simplified polygon around its largest connected part, and tests
 * whether a point lies in a polygon. Tracing reduces the mask to a coarse grid, optionally
 * thickens it, labels the connected parts, walks the border of the biggest one and passes the
 * resulting ring on for simplification. Grid coordinates are one cell off from the mask's because
 * of the empty border, so each step that crosses between the two adds or subtracts 1. The
 * functions keep no state between calls.
 */
#include "tools/level_compiler/outline.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace levelc {

namespace {
// Projects p onto the line and clamps to the segment's ends, so a point past an end is measured to
// that end: for a = (0,0), b = (10,0), p = (13,4), t goes from 1.3 to 1 and the distance is 5.
// When a and b coincide, t is 0 and the distance is to a.
float SegmentDistance(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b) {
    engine::Vector2 ab = b - a, ap = p - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    engine::Vector2 d = ap - ab * t;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Douglas-Peucker: keeps the point farthest from the chord if it is more than `tol` away and
// recurses on both sides of it; otherwise everything in between is dropped. It marks only points
// strictly between first and last, so the caller must mark those two itself.
void Simplify(const std::vector<engine::Vector2>& pts, std::size_t first, std::size_t last, float tol,
              std::vector<bool>& keep) {
    if (last <= first + 1) {
        return;
    }
    float best = -1;
    std::size_t index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        float d = SegmentDistance(pts[i], pts[first], pts[last]);
        if (d > best) {
            best = d;
            index = i;
        }
    }
    if (best > tol) {
        keep[index] = true;
        Simplify(pts, first, index, tol, keep);
        Simplify(pts, index, last, tol, keep);
    }
}
}  // namespace

// Even-odd rule: counts the edges crossed by a ray going right from p. In a square from 0 to 4, p
// = (1,2) crosses only the side at x = 4, so it is inside. Comparing with > on both ends counts a
// vertex level with p once where the outline passes through it, and skips horizontal edges, which
// would divide by zero.
bool Contains(const std::vector<engine::Vector2>& polygon, engine::Vector2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const engine::Vector2 &a = polygon[i], &b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

std::vector<engine::Vector2> SimplifyRing(const std::vector<engine::Vector2>& ring, float tolerance) {
    if (ring.size() < 4) {
        return ring;
    }
    // Split the ring at the point farthest from its first point, then simplify both halves.
    std::size_t far = 0;
    float best = -1;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        engine::Vector2 d = ring[i] - ring[0];
        float dd = d.x * d.x + d.y * d.y;
        if (dd > best) {
            best = dd;
            far = i;
        }
    }
    std::vector<engine::Vector2> pts(ring);
    // The first point is repeated at the end so that the second half runs back to the start; the
    // output loop leaves the copy out.
    pts.push_back(ring[0]);
    std::vector<bool> keep(pts.size(), false);
    keep[0] = keep[far] = keep[pts.size() - 1] = true;
    Simplify(pts, 0, far, tolerance, keep);
    Simplify(pts, far, pts.size() - 1, tolerance, keep);
    std::vector<engine::Vector2> out;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        if (keep[i]) {
            out.push_back(pts[i]);
        }
    }
    return out;
}

OutlineResult TraceOutline(const Mask& mask, int cell, float grow, float tolerance) {
    OutlineResult result;
    cell = std::max(1, cell);
    // Cells, with one empty cell of border on every side.
    int gw = (mask.width + cell - 1) / cell + 2, gh = (mask.height + cell - 1) / cell + 2;
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(gw) * gh, 0);
    auto g = [&](int x, int y) -> std::uint8_t& { return grid[static_cast<std::size_t>(y) * gw + x]; };
    long covered = 0;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.At(x, y)) {
                // One covered pixel is enough to switch its cell on. With cell = 4, a mask 10 wide
                // gets 3 cells plus 2 of border, and pixel 9 lands in cell 9 / 4 + 1 = 3.
                g(x / cell + 1, y / cell + 1) = 1;
                ++covered;
            }
        }
    }
    if (covered == 0) {
        return result;
    }
    // Grow by a disc of `grow` pixels (in cells), closing gaps narrower than twice that.
    int r = static_cast<int>(std::lround(grow / cell));
    if (r > 0) {
        // Grown into a second grid, because cells added in place would be grown again later in the
        // scan. The border cells are left empty.
        std::vector<std::uint8_t> grown(grid.size(), 0);
        for (int y = 1; y < gh - 1; ++y) {
            for (int x = 1; x < gw - 1; ++x) {
                if (!g(x, y)) {
                    continue;
                }
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (dx * dx + dy * dy <= r * r && nx > 0 && ny > 0 && nx < gw - 1 && ny < gh - 1) {
                            grown[static_cast<std::size_t>(ny) * gw + nx] = 1;
                        }
                    }
                }
            }
        }
        grid.swap(grown);
    }
    // Largest 8-connected part.
    std::vector<int> label(grid.size(), 0);
    int best = 0, bestSize = 0, next = 0;
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * gw + x;
            if (!grid[i] || label[i]) {
                continue;
            }
            ++next;
            int size = 0;
            std::queue<std::pair<int, int>> q;
            q.push({x, y});
            // Marked when queued, not when taken out, so that no cell enters the queue twice.
            label[i] = next;
            while (!q.empty()) {
                auto [cx, cy] = q.front();
                q.pop();
                ++size;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) {
                            continue;
                        }
                        std::size_t j = static_cast<std::size_t>(ny) * gw + nx;
                        if (grid[j] && !label[j]) {
                            label[j] = next;
                            q.push({nx, ny});
                        }
                    }
                }
            }
            // On a tie the part met first in raster order stays.
            if (size > bestSize) {
                bestSize = size;
                best = next;
            }
        }
    }
    auto on = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < gw && y < gh && label[static_cast<std::size_t>(y) * gw + x] == best;
    };
    long inside = 0;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.At(x, y) && on(x / cell + 1, y / cell + 1)) {
                ++inside;
            }
        }
    }
    // Counts pixels of the original mask, not grown cells: 900 of 1000 covered pixels in the
    // chosen part give 0.9.
    result.tracedShare = static_cast<double>(inside) / static_cast<double>(covered);

    // Moore-neighbour tracing, clockwise (y down), from the first cell in raster order.
    static const int DX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};  // W, NW, N, NE, E, SE, S, SW
    static const int DY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    int sx = -1, sy = -1;
    for (int y = 0; y < gh && sx < 0; ++y) {
        for (int x = 0; x < gw; ++x) {
            if (on(x, y)) {
                sx = x;
                sy = y;
                break;
            }
        }
    }
    auto dirTo = [&](int fx, int fy, int tx, int ty) {
        for (int d = 0; d < 8; ++d) {
            if (fx + DX[d] == tx && fy + DY[d] == ty) {
                return d;
            }
        }
        return 0;
    };
    std::vector<engine::Vector2> ring;
    int px = sx, py = sy, bx = sx - 1, by = sy;
    const int startBx = bx, startBy = by;
    const long limit = 4L * gw * gh + 8;
    for (long steps = 0; steps < limit; ++steps) {
        // The ring runs through cell centres, in mask pixels with the border taken off: cell 1 of
        // size 4 gives 2.
        ring.push_back(
            {(static_cast<float>(px - 1) + 0.5f) * cell, (static_cast<float>(py - 1) + 0.5f) * cell});
        int bdir = dirTo(px, py, bx, by);
        int found = -1;
        // Looks clockwise from the background cell the walk came past, so the first cell found
        // continues the border.
        for (int k = 1; k <= 8; ++k) {
            int d = (bdir + k) % 8;
            if (on(px + DX[d], py + DY[d])) {
                found = d;
                break;
            }
        }
        if (found < 0) {
            break;  // a single cell
        }
        int prevDir = (found + 7) % 8;
        // The last empty cell looked at before the hit, worked out from the old position, so it
        // must come before px and py move. It touches the new cell, which lets dirTo find it on
        // the next step.
        int nbx = px + DX[prevDir], nby = py + DY[prevDir];
        px += DX[found];
        py += DY[found];
        bx = nbx;
        by = nby;
        if (px == sx && py == sy && bx == startBx && by == startBy) {
            break;
        }
    }
    if (ring.size() < 3) {
        // Too small to trace: its cell's square.
        float x0 = (static_cast<float>(sx - 1)) * cell, y0 = (static_cast<float>(sy - 1)) * cell;
        ring = {{x0, y0}, {x0 + cell, y0}, {x0 + cell, y0 + cell}, {x0, y0 + cell}};
    }
    result.polygon = SimplifyRing(ring, tolerance);
    // A shape thinner than the tolerance can shrink to the two split points, which enclose
    // nothing, so the full ring is used. A mask with any covered pixel thus yields at least three
    // points.
    if (result.polygon.size() < 3) {
        result.polygon = ring;
    }
    return result;
}

}  // namespace levelc
