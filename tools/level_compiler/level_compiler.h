#pragma once
// Compiles one level SVG into what the game loads (game/compiled_level.h lists the files).
//
// The SVG: a root <svg> with a viewBox and the level's data as attributes
//   data-level-id="1" data-level-name="garden" data-items-color="#F5A623" [data-line-width="3"]
// (line width in SVG units, the stroke of the line art); a group id="background" (the scene) and a group
// id="items" whose direct children are the hidden items, each with a unique id (its node name) and a
// shape. Items are numbered 1, 2, ... in document order. The file's name without ".svg" names the level.
//
// Rules checked, each failing the build with the file, line and element named: the file parses as XML
// with an <svg> root and a viewBox; the level attributes are present and well formed; both groups exist;
// every item has an id, a drawable shape that draws something, and an id no other element has; every
// item is at least MIN_ITEM_DP across on a 1080 x 1920 phone at the closest zoom and lies outside the
// HUD's bands (top SAFE_TOP_DP, bottom SAFE_BOTTOM_DP) there.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/compiled_level.h"
#include "tools/level_compiler/outline.h"
#include "tools/level_compiler/report.h"

namespace levelc {

constexpr float MIN_ITEM_DP = 48;
constexpr float SAFE_TOP_DP = 120;
constexpr float SAFE_BOTTOM_DP = 80;
constexpr float PHONE_WIDTH = 1080, PHONE_HEIGHT = 1920;  // pixels
constexpr float PHONE_DENSITY = 3;                        // pixels per dp
constexpr float CLOSEST_ZOOM = 3;  // the camera comes this much closer than the whole height

class CompileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    int pictureHeight = 4800;  // background pixels from top to bottom
    float pixelsPerUnit = 100;
    int tileSize = 512;
    int threads = 0;         // tile encoding threads; 0: all cores
    int previewWidth = 480;  // pixels
    bool writePyramid = true;
};

struct CompiledItemPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, top row first
};

struct CompileResult {
    CompiledLevel level;
    std::int32_t id = 0;
    std::string displayName;
    engine::Color itemsColor;
    float scale = 1;  // picture pixels per SVG unit
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<CompiledItemPicture> itemPictures;  // by item, as drawn into the atlas
    std::vector<Mask> itemMasks;                    // each item's covered pixels (alpha above half)
    std::vector<double> itemVisibleShare;  // its dark pixels that show over those without its clip paths
    std::vector<std::string> warnings;
};

// Readies the XML parser for use from several threads; call once before compiling on threads.
void InitializeLibraries();
// Reads and renders one level; throws CompileError naming the file and element on a bad level.
CompileResult Compile(const std::filesystem::path& svg, const Options& options);
// Writes the level's files under `assetsRoot` (each folder replaced whole, so a failed write leaves the
// old files), with the level report (report.h) beside them. Throws CompileError, also when the report
// finds the level unfair (a cat over another, a giveaway); then nothing of the level is written.
// `report`, when given, receives the report.
void Write(const std::filesystem::path& svg, const CompileResult& result,
           const std::filesystem::path& assetsRoot, const Options& options, LevelReport* report = nullptr);
// Writes Levels/index.json listing `names` ("Level1", ...) in order.
void WriteIndex(const std::vector<std::string>& names, const std::filesystem::path& assetsRoot);

}  // namespace levelc
