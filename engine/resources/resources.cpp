/*
 * Turns a short path into text or parsed JSON from one assets folder. A request goes from LoadJson
 * to LoadText, which answers from the text cache or has Resolve find the file, and Resolve asks
 * IsSafe before it looks at the disk. Parsed JSON is not kept, so each LoadJson parses again. The
 * cache and its byte count must change together, as the limit check in LoadText relies on the
 * count.
 */
#include "engine/resources/resources.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/read_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Tried in this order and appended, not swapped in: "a.json" is looked for as "a.json",
// "a.json.json" and "a.json.txt". The empty entry comes first so that an exact name wins.
constexpr const char* EXTENSIONS[] = {"", ".json", ".txt"};

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The parser reports a 1-based byte count; people look for a line and column.
TextPosition PositionOf(const std::string& text, std::size_t byte) {
    TextPosition position;
    // Byte 0 must not wrap round to a huge unsigned value, and a byte past the end is held to the
    // text's size.
    std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

}  // namespace

Resources& Resources::Shared() {
    // Built on the first call, so the environment variable is read then; changing it later does
    // not move this instance's root.
    static Resources resources;
    return resources;
}

fs::path Resources::DefaultRoot() {
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv(ROOT_ENVIRONMENT_VARIABLE); env && *env) {
        return fs::path(env);
    }
#if defined(ENGINE_ASSETS_ROOT)
    // A packaged build (the browser's) reads its assets under the package's own root.
    return fs::path(ENGINE_ASSETS_ROOT);
#elif defined(ENGINE_SOURCE_DIR)
    return fs::path(ENGINE_SOURCE_DIR) / "assets";
#else
    return fs::path("assets");
#endif
}

void Resources::SetRoot(fs::path root) {
    _root = std::move(root);
    ClearCache();
}

bool Resources::IsSafe(std::string_view path) const {
    const char* problem = nullptr;
    if (path.empty()) {
        problem = "it is empty";
    } else if (path.find('\0') != std::string_view::npos) {
        problem = "it contains a NUL character";
    } else if (path.front() == '/' || path.front() == '\\' || fs::path(path).has_root_name()) {
        problem = "it is absolute";
    } else {
        // Both separators count so a path written for another system cannot climb out either.
        std::size_t start = 0;
        // Compares whole segments: "a/../b" is rejected even though it would stay inside, while
        // "a..b" passes. The <= lets an empty last segment through once; start then becomes size +
        // 1 and ends the loop.
        while (start <= path.size()) {
            std::size_t end = path.find_first_of("/\\", start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            if (path.substr(start, end - start) == "..") {
                problem = "it climbs out of the assets root";
                break;
            }
            start = end + 1;
        }
    }
    if (problem) {
        Log::Error(Format("Resources: rejected path '{0}': {1}", std::string(path), problem));
        return false;
    }
    return true;
}

std::optional<fs::path> Resources::Resolve(std::string_view path) const {
    if (!IsSafe(path)) {
        return std::nullopt;
    }
    std::error_code ec;
    for (const char* extension : EXTENSIONS) {
        fs::path candidate = _root / (std::string(path) + extension);
        // With an error_code a failed lookup does not throw. A folder of that name is no regular
        // file, so the next extension is tried.
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// The page's side, in resources.js (linked with --js-library).
extern "C" {
int engine_assets_arrived();
int engine_assets_failure(char* buffer, int size);
}

bool Resources::Arrived() {
    if (engine_assets_arrived() == 0) {
        return false;
    }
    static bool reported = false;
    char why[256] = {};
    // Once a failure has been logged the page is not asked again, so a loader polling every frame
    // writes one line.
    if (!reported && engine_assets_failure(why, static_cast<int>(sizeof why)) > 0) {
        reported = true;
        Log::Error(
            Format("Resources: assets the page fetches later did not arrive ({0}); what they hold "
                   "is missing",
                   why));
    }
    return true;
}
#else
bool Resources::Arrived() {
    return true;
}
#endif

bool Resources::Exists(std::string_view path) const {
    // A cached text counts as existing without a look at the disk, even if its file has gone
    // since.
    if (_cache.find(path) != _cache.end()) {
        return true;
    }
    return Resolve(path).has_value();
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    if (auto cached = _cache.find(path); cached != _cache.end()) {
        return *cached->second;
    }
    auto file = Resolve(path);
    if (!file) {
        return std::nullopt;
    }
    std::string text, error;
    if (!ReadWholeFile(*file, text, error)) {
        Log::Error(Format("Resources: {0}", error));
        return std::nullopt;
    }
    // Large files are read each time rather than pushing everything else out.
    if (text.size() <= kCacheLimit / 4) {
        // The limit is 8 MiB, so texts up to 2 MiB get here. One that would push the total over
        // the limit empties the whole cache first; there is no eviction of single entries.
        if (_cachedBytes + text.size() > kCacheLimit) {
            ClearCache();
        }
        _cachedBytes += text.size();
        // The key is the path as asked for, so "a" and "a.json" may hold the same file twice, each
        // counted in the bytes.
        _cache.emplace(std::string(path), std::make_shared<const std::string>(text));
    }
    return text;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text) {
        return std::nullopt;
    }
    try {
        // parse_error is caught ahead of its base class because it carries the byte that
        // PositionOf needs.
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        TextPosition at = PositionOf(*text, e.byte);
        auto file = Resolve(path);
        Log::Error(Format("Resources: malformed JSON in '{0}' at line {1}, column {2} (byte {3}): {4}",
                          file ? file->string() : std::string(path), at.line, at.column, e.byte, e.what()));
    } catch (const nlohmann::json::exception& e) {
        auto file = Resolve(path);
        Log::Error(Format("Resources: malformed JSON in '{0}': {1}",
                          file ? file->string() : std::string(path), e.what()));
    }
    return std::nullopt;
}

void Resources::ClearCache() {
    _cache.clear();
    _cachedBytes = 0;
}

void Resources::UnloadUnused() {
    // Raised before the clearing, so texts that a handler loads through this object are dropped as
    // well.
    _unloadingUnused.Raise();
    ClearCache();
}

}  // namespace engine
