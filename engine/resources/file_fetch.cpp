/*
 * Keeps track of files that reach the file system in parts, while the program runs: whether a path
 * is still missing, which parts to ask for, and how far a set of folders has come. The public
 * calls share one State, where Current picks the fetcher and Parts keeps its list until the
 * fetcher's version moves. Callers' paths go through Relative before they are compared, so a
 * fetcher's own paths must be in that same root-relative form. Parts are known by their position
 * in the list, which is what a fetcher is handed back. Without a fetcher nothing is held.
 */
#include "engine/resources/file_fetch.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// `inner` is `outer` or lies inside it.
bool Within(std::string_view inner, std::string_view outer) {
    // The slash test keeps siblings apart: "levels/one" lies in "levels", but "levels2/one" does
    // not.
    return inner == outer ||
           (StartsWith(inner, outer) && inner.size() > outer.size() && inner[outer.size()] == '/');
}

// A path under the root, whichever way it was given; separators as the parts write them.
std::string Relative(std::string_view path) {
    std::string p(path);
    // Slashes are unified first, since the root and "./" tests below look only for '/'. With the
    // root "/data", "/data\levels/one/" becomes "levels/one".
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string root = Resources::Shared().Root().generic_string();
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (!root.empty() && Within(p, root)) {
        // A path equal to the root has no slash after it to drop and becomes empty.
        p.erase(0, std::min(p.size(), root.size() + 1));
    }
    while (StartsWith(p, "./")) {
        p.erase(0, 2);
    }
    while (!p.empty() && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

#ifdef __EMSCRIPTEN__
// The page's side, in resources.js (linked with --js-library).
extern "C" {
double engine_fetch_version();
// The caller below takes the result as the length of the whole text without its terminator, even
// when the buffer was too small for it.
int engine_fetch_parts(char* buffer, int size);
void engine_fetch_start(const char* indices, int urgent, const char* root);
}

FetchState StateOf(const std::string& name) {
    if (name == "arriving") {
        return FetchState::Arriving;
    }
    if (name == "here") {
        return FetchState::Here;
    }
    if (name == "failed") {
        return FetchState::Failed;
    }
    // An unknown or absent state counts as held, so the part can still be asked for.
    return FetchState::Held;
}

// The browser's fetcher: the page lists the parts it holds back and fetches them into the file system.
class PageFetcher final : public IFileFetcher {
  public:
    std::uint64_t Version() override { return static_cast<std::uint64_t>(engine_fetch_version()); }

    std::vector<FetchPart> Parts() override {
        std::string text(4096, '\0');
        int length = engine_fetch_parts(text.data(), static_cast<int>(text.size()));
        // The terminator needs a byte too: a text of 4095 fits the first buffer, one of 4096 makes
        // a second call with 4097.
        if (length + 1 > static_cast<int>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, '\0');
            length = engine_fetch_parts(text.data(), static_cast<int>(text.size()));
        }
        // The zero padding must go, or the parser would see it as part of the text.
        text.resize(static_cast<std::size_t>(std::max(0, length)));
        std::vector<FetchPart> parts;
        // Parsing is told not to throw; bad text gives a discarded value, which is no array and
        // ends in the error below.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_array()) {
            Log::Error("FileFetch: the page's list of held files is not a JSON array; nothing is held");
            return parts;
        }
        for (const auto& p : j) {
            FetchPart part;
            // The const lookup by key needs the key to exist, so `contains` has to come first.
            if (p.contains("paths") && p["paths"].is_array()) {
                for (const auto& path : p["paths"]) {
                    if (path.is_string()) {
                        part.paths.push_back(Relative(path.get<std::string>()));
                    }
                }
            }
            part.state = StateOf(p.value("state", std::string()));
            part.size = p.value("size", std::size_t{0});
            part.loaded = p.value("loaded", std::size_t{0});
            part.error = p.value("error", std::string());
            // Added even when it has no paths, so that indices here stay the same as in the page's
            // list.
            parts.push_back(std::move(part));
        }
        return parts;
    }

    void Fetch(const std::vector<int>& indices, bool urgent) override {
        const std::string list = nlohmann::json(indices).dump();
        // The indices go over as JSON text such as [0,2]. The root string is a temporary, so its
        // pointer is good only during the call.
        engine_fetch_start(list.c_str(), urgent ? 1 : 0, Resources::Shared().Root().generic_string().c_str());
    }
};
#endif

struct State {
    std::shared_ptr<IFileFetcher> fetcher;
    bool platformChecked = false;
    // Starts at the highest value so that a fetcher's first version, being different, causes a
    // read.
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<FetchPart> parts;
    // The failures already logged: part index -> its error text.
    std::map<int, std::string> logged;
};

State& Shared() {
    static State state;
    return state;
}

// The platform's fetcher is made on first use, and not when one was set before. State owns the
// result, so the pointer lasts until SetFetcher replaces it.
IFileFetcher* Current() {
    State& s = Shared();
    if (!s.platformChecked) {
        s.platformChecked = true;
#ifdef __EMSCRIPTEN__
        if (!s.fetcher) {
            s.fetcher = std::make_shared<PageFetcher>();
        }
#endif
    }
    return s.fetcher.get();
}

// The parts as they are now: read again when the fetcher says a state changed, or (`bytes`) always, for
// the bytes moved so far, which change no state.
const std::vector<FetchPart>& Parts(bool bytes = false) {
    State& s = Shared();
    IFileFetcher* fetcher = Current();
    if (fetcher == nullptr) {
        s.parts.clear();
        return s.parts;
    }
    // The version is taken before the list: a change that comes between the two shows as a newer
    // version next time and is read then.
    const std::uint64_t version = fetcher->Version();
    if (version != s.version || bytes) {
        s.version = version;
        s.parts = fetcher->Parts();
    }
    return s.parts;
}

// Matches both ways: a part with "levels/one" serves a request for "levels", which contains it,
// and for "levels/one/art", which it contains.
bool Holds(const FetchPart& part, std::string_view folder) {
    for (const std::string& path : part.paths) {
        if (Within(path, folder) || Within(folder, path)) {
            return true;
        }
    }
    return false;
}

}  // namespace

float FetchProgress::Fraction() const {
    if (Done()) {
        return 1.0f;
    }
    if (size == 0) {
        // With no sizes known, progress goes by parts: 1 here of 4 gives 0.25.
        return parts > 0 ? static_cast<float>(here) / static_cast<float>(parts) : 1.0f;
    }
    return std::min(1.0f, static_cast<float>(loaded) / static_cast<float>(size));
}

// Goes one way only: with "levels/one" outstanding, "levels/one/map" is held but "levels" is not.
// Arriving and failed parts count as held too.
bool FileFetch::Held(std::string_view path) {
    const auto& parts = Parts();
    if (parts.empty()) {
        return false;
    }
    const std::string p = Relative(path);
    for (const FetchPart& part : parts) {
        if (part.state == FetchState::Here) {
            continue;
        }
        for (const std::string& held : part.paths) {
            if (Within(p, held)) {
                return true;
            }
        }
    }
    return false;
}

void FileFetch::Request(std::string_view folder, bool urgent) {
    IFileFetcher* fetcher = Current();
    if (fetcher == nullptr) {
        return;
    }
    const std::string f = Relative(folder);
    const auto& parts = Parts();
    std::vector<int> wanted;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A part on its way is asked for again only to move it up.
        const FetchPart& part = parts[i];
        // Failed parts are asked for again whether or not the request is urgent.
        if (part.state != FetchState::Here && (urgent || part.state != FetchState::Arriving) &&
            Holds(part, f)) {
            wanted.push_back(static_cast<int>(i));
        }
    }
    if (!wanted.empty()) {
        fetcher->Fetch(wanted, urgent);
    }
}

FetchProgress FileFetch::Progress(const std::vector<std::string>& folders) {
    FetchProgress progress;
    // Read anew each time, as loaded bytes grow without a new version.
    const auto& parts = Parts(true);
    State& s = Shared();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const FetchPart& part = parts[i];
        bool holds = false;
        for (const std::string& folder : folders) {
            if (Holds(part, Relative(folder))) {
                holds = true;
                // One match is enough, so a part under several of the folders is counted once.
                break;
            }
        }
        if (!holds) {
            continue;
        }
        ++progress.parts;
        progress.size += part.size;
        if (part.state == FetchState::Here) {
            ++progress.here;
            // A part that is here counts in full whatever its loaded figure says: one here of 100
            // bytes and one arriving with 50 of 300 make 150 of 400.
            progress.loaded += part.size;
            continue;
        }
        progress.loaded += std::min(part.loaded, part.size);
        if (part.state == FetchState::Failed) {
            progress.failed = true;
            progress.error = part.error;
            auto& logged = s.logged[static_cast<int>(i)];
            if (logged != part.error) {
                logged = part.error;
                Log::Error(Format("FileFetch: '{0}' did not arrive: {1}",
                                  part.paths.empty() ? "?" : part.paths.front(),
                                  part.error.empty() ? std::string("no reason given") : part.error));
            }
        } else {
            // Once a part is seen held or arriving again its entry goes, so the same error on a
            // later try is logged anew.
            s.logged.erase(static_cast<int>(i));
        }
    }
    return progress;
}

std::uint64_t FileFetch::Version() {
    IFileFetcher* fetcher = Current();
    return fetcher != nullptr ? fetcher->Version() : 0;
}

void FileFetch::SetFetcher(std::shared_ptr<IFileFetcher> fetcher) {
    State& s = Shared();
    s.fetcher = std::move(fetcher);
    // Setting null clears the flag, so the next Current call brings the platform's own fetcher
    // back where there is one.
    s.platformChecked = s.fetcher != nullptr;
    // Versions and indices belong to the old fetcher; kept, an equal version number would hide the
    // new list, and old log entries would silence new failures.
    s.version = ~std::uint64_t{0};
    s.parts.clear();
    s.logged.clear();
}

IFileFetcher* FileFetch::Fetcher() {
    return Current();
}

}  // namespace engine
