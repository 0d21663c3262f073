#pragma once
// Files the platform hands over only when asked: a browser's page holds big files back (the pictures of
// parts of a program the player may never open) and fetches them when the program says it is about to use
// them, in parts, each part a set of paths under the assets root (a file, or a folder and all in it), in
// the order the page lists them (coarse pictures before fine ones). On the desktop every file is there and
// nothing is held.
//
// What is held is read from the platform's fetcher, an IFileFetcher: the browser's on the web, none on the
// desktop; tests install their own. Everything here runs on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FetchState : std::uint8_t {
    Held,      // not asked for yet
    Arriving,  // asked for: waiting its turn or on its way
    Here,      // in the file system
    Failed,    // the last try did not arrive (see `error`); asking again tries again
};

struct FetchPart {
    std::vector<std::string> paths;  // under the assets root: a file or a folder
    FetchState state = FetchState::Held;
    std::size_t size = 0;    // bytes to move
    std::size_t loaded = 0;  // bytes moved so far (all of them once here)
    std::string error;
};

// The platform's side: what it holds and how it fetches.
class IFileFetcher {
  public:
    virtual ~IFileFetcher() = default;
    // Changes whenever a part's state does (not with every byte).
    virtual std::uint64_t Version() = 0;
    // The parts as they are now, in the platform's order.
    virtual std::vector<FetchPart> Parts() = 0;
    // Fetches the parts of `indices` in the order given, after the ones already asked for, or, `urgent`,
    // before those (the one on its way finishes first). A part failed is tried again.
    virtual void Fetch(const std::vector<int>& indices, bool urgent) = 0;
};

// What the parts holding a set of paths have done so far.
struct FetchProgress {
    int parts = 0;  // holding any of the paths
    int here = 0;
    std::size_t size = 0;
    std::size_t loaded = 0;
    bool failed = false;  // one of them failed its last try
    std::string error;    // that one's reason
    bool Done() const { return here == parts; }
    // 0..1 over the bytes, 1 when nothing is held.
    float Fraction() const;
};

class FileFetch {
  public:
    // True while `path` (under the assets root, or an absolute path inside it) lies in a part that is not
    // in the file system yet.
    static bool Held(std::string_view path);
    // Asks for every part holding a path at or under `folder` (a file or folder under the root), in the
    // platform's order; `urgent` puts them before the parts asked for earlier.
    static void Request(std::string_view folder, bool urgent);
    // The parts holding any path at or under `folders`, their bytes as of now (a loader asks once a frame).
    // A part's failure is logged once per try.
    static FetchProgress Progress(const std::vector<std::string>& folders);
    // Changes whenever a part's state does: what was held may be here now.
    static std::uint64_t Version();

    // The platform's fetcher (null: the desktop's, holding nothing). For tests.
    static void SetFetcher(std::shared_ptr<IFileFetcher> fetcher);
    static IFileFetcher* Fetcher();
};

}  // namespace engine
