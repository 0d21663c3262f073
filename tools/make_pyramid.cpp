// Builds a tile pyramid folder (docs/tile_pyramid.md) from an image:
//   make_pyramid INPUT.png OUTPUT_FOLDER [--tile-size N] [--threads N]
// The level compiler runs it on each level's rendered background.

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/tile_pyramid.h"

namespace {
// The returned 2 becomes the exit status for a bad command line; a failed read or write exits with
// 1 instead.
int Usage() {
    std::fputs("usage: make_pyramid INPUT.png OUTPUT_FOLDER [--tile-size N] [--threads N]\n", stderr);
    return 2;
}

// Takes a whole decimal number from 1 to 1048576 (1 << 20) and leaves `out` alone on failure.
// "12px" fails because parsing stops at the "p", and a number too big for long fails because
// strtol clamps it to a limit outside the range.
bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 1 << 20) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    int tileSize = engine::TilePyramidLayout::kDefaultTileSize;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is kept.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the `i + 1 < argc` test and falls through
        // to the '-' branch, which prints the usage.
        if (std::strcmp(argv[i], "--tile-size") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], tileSize)) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], threads)) {
                return Usage();
            }
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    if (positional.size() != 2) {
        return Usage();
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(positional[0].c_str(), &w, &h, &n, 4);
    if (px == nullptr) {
        std::fprintf(stderr, "make_pyramid: cannot read '%s': %s\n", positional[0].c_str(),
                     stbi_failure_reason());
        return 1;
    }
    // Widening before multiplying matters: 30000 x 20000 x 4 is 2.4 billion bytes, more than an
    // int holds.
    std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    std::string error;
    if (!engine::TilePyramidBuilder::WriteFolder(positional[1], w, h, rgba, tileSize, threads, error)) {
        std::fprintf(stderr, "make_pyramid: %s\n", error.c_str());
        return 1;
    }
    auto layout = engine::TilePyramidLayout::Make(w, h, tileSize, error);
    std::printf("make_pyramid: %dx%d in %d levels, %d tiles of %d px, written to %s\n", w, h,
                layout->LevelCount(), layout->TileCount(), tileSize, positional[1].c_str());
    return 0;
}
