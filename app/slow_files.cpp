/*
 * Keeps a list of file parts in memory and moves each through its fetch states by the game clock,
 * without any thread or timer. The constructor builds the list from the level index, Fetch gives
 * the requested parts a due time, and Version moves the parts that have come due. Parts only
 * copies the list, so a due part still reads as Arriving until Version is called.
 */
#include "app/slow_files.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/file_fetch.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"

namespace {

class SlowFiles final : public engine::IFileFetcher {
  public:
    explicit SlowFiles(double seconds) : _seconds(seconds) {
        auto index = engine::Resources::Shared().LoadJson("Levels/index.json");
        if (!index || !index->contains("levels") || !(*index)["levels"].is_array()) {
            return;
        }
        // The test for a string comes first, so an entry that is not a string is skipped without
        // using up the one level left out.
        bool first = true;
        for (const auto& folder : (*index)["levels"]) {
            if (!folder.is_string() || std::exchange(first, false)) {
                continue;
            }
            const std::string f = folder.get<std::string>();
            // As the web build cuts a level: what it needs to open, then its finest tiles.
            Part opening, fine;
            opening.part.paths = {f + "/items.png",    f + "/background/pyramid.json",
                                  f + "/background/1", f + "/background/2",
                                  f + "/background/3", f + "/background/4"};
            fine.part.paths = {f + "/background/0"};
            // The sizes are only reported; either part takes the same _seconds to arrive.
            opening.part.size = 1000;
            fine.part.size = 3000;
            // The order fixes the indices Fetch takes: the first held level has parts 0 and 1, the
            // next 2 and 3.
            _parts.push_back(opening);
            _parts.push_back(fine);
        }
    }

    std::uint64_t Version() override {
        const double now = Now();
        for (Part& p : _parts) {
            if (p.part.state == engine::FetchState::Arriving && now >= p.due) {
                // tries is never reset, so a part fails once and its second arrival succeeds.
                if (++p.tries == 1) {
                    p.part.state = engine::FetchState::Failed;
                    p.part.error = "the connection dropped (--slow-files)";
                } else {
                    p.part.state = engine::FetchState::Here;
                    p.part.loaded = p.part.size;
                }
                ++_version;
            }
        }
        return _version;
    }

    std::vector<engine::FetchPart> Parts() override {
        std::vector<engine::FetchPart> out;
        for (const Part& p : _parts) {
            out.push_back(p.part);
        }
        return out;
    }

    void Fetch(const std::vector<int>& indices, bool) override {
        // One at a time, in the order asked, as the page fetches them.
        double at = Now();
        for (const Part& p : _parts) {
            if (p.part.state == engine::FetchState::Arriving) {
                at = std::max(at, p.due);
            }
        }
        for (int i : indices) {
            if (i < 0 || static_cast<std::size_t>(i) >= _parts.size()) {
                continue;
            }
            Part& p = _parts[static_cast<std::size_t>(i)];
            if (p.part.state == engine::FetchState::Here || p.part.state == engine::FetchState::Arriving) {
                continue;
            }
            at += _seconds;
            p.part.state = engine::FetchState::Arriving;
            p.part.error.clear();
            p.due = at;
        }
        ++_version;
    }

  private:
    struct Part {
        engine::FetchPart part;
        double due = 0;
        int tries = 0;
    };
    static double Now() {
        // Without a runtime the time stays 0, so a part with a positive delay never comes due.
        return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetClock().GameTime() : 0;
    }
    double _seconds;
    std::vector<Part> _parts;
    std::uint64_t _version = 1;
};

}  // namespace

std::shared_ptr<engine::IFileFetcher> MakeSlowFiles(double seconds) {
    return std::make_shared<SlowFiles>(seconds);
}
