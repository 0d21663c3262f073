#pragma once
// Packaged resources by path under one assets root. "Settings/CoreSettings" finds the file as given, else
// with ".json", else with ".txt". A missing resource is simply none; a path that would leave the root
// and malformed JSON are none with an error line. Texts are cached until ClearCache() or UnloadUnused().

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/event.h"

namespace engine {

class Resources {
  public:
    static constexpr const char* ROOT_ENVIRONMENT_VARIABLE = "ENGINE_ASSETS";
    static constexpr std::size_t kCacheLimit = 8 * 1024 * 1024;  // bytes of cached text

    // The instance the engine and the game share.
    static Resources& Shared();
    // $ENGINE_ASSETS when set, else the repository's assets folder (in the browser, the package's /assets).
    static std::filesystem::path DefaultRoot();

    Resources() : _root(DefaultRoot()) {}
    explicit Resources(std::filesystem::path root) : _root(std::move(root)) {}

    const std::filesystem::path& Root() const { return _root; }
    // Also clears the cache, whose entries belong to the old root.
    void SetRoot(std::filesystem::path root);

    bool Exists(std::string_view path) const;
    std::optional<std::string> LoadText(std::string_view path);
    std::optional<nlohmann::json> LoadJson(std::string_view path);
    // The file a path names, if any.
    std::optional<std::filesystem::path> Resolve(std::string_view path) const;

    // False while whole packages the page promised after the start (Module.engineAssetsPending) are still
    // arriving; a loader waits for this before it opens what needs them. (Files fetched when they are
    // needed, part by part, go through FileFetch, engine/resources/file_fetch.h.)
    // A package that failed counts as arrived, with an error line: what it held is then missing, as a
    // missing file is. Always true on the desktop.
    static bool Arrived();

    void ClearCache();
    std::size_t CachedCount() const { return _cache.size(); }
    // Tells holders of loaded resources to drop what they no longer use, then clears the cache.
    void UnloadUnused();
    Event<>& UnloadingUnused() { return _unloadingUnused; }

    // False, with an error line, for a path that could reach outside the root; callers then treat it as
    // missing.
    bool IsSafe(std::string_view path) const;

  private:
    std::filesystem::path _root;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> _cache;
    std::size_t _cachedBytes = 0;
    Event<> _unloadingUnused;
};

}  // namespace engine
