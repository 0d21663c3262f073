/*
 * Drives FileFetch through a scripted fetcher and checks what it reports and what it asks for.
 * FileFetch is reached by static calls, so the fetcher and the resource root are shared state, set
 * before each fixture test and put back after it. A test changes a part's state in the fake, which
 * raises its version, then calls Held, Request or Progress and compares the answer, the recorded
 * asks or the captured log. Part indices in the tests are positions in the list built by SetUp.
 */
#include "engine/resources/file_fetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

// The platform's side as a test plays it: parts it holds, the asks it gets, and states it is told to take.
class FakeFetcher final : public IFileFetcher {
  public:
    std::uint64_t Version() override { return version; }
    std::vector<FetchPart> Parts() override {
        ++reads;
        return parts;
    }
    // Moves the asked parts to Arriving but leaves their loaded bytes alone; they arrive only when
    // a test says so through Set. Indices are not checked, so they must lie within parts.
    void Fetch(const std::vector<int>& indices, bool urgent) override {
        asks.push_back({indices, urgent});
        for (int i : indices) {
            parts[static_cast<std::size_t>(i)].state = FetchState::Arriving;
            parts[static_cast<std::size_t>(i)].error.clear();
        }
        // Without a new version, Held could go on answering from the list it read before the ask.
        ++version;
    }
    // Overwrites all three fields, so leaving out the last arguments resets loaded to 0 and clears
    // the error.
    void Set(int i, FetchState state, std::size_t loaded = 0, std::string error = {}) {
        auto& p = parts[static_cast<std::size_t>(i)];
        p.state = state;
        p.loaded = loaded;
        p.error = std::move(error);
        ++version;
    }

    struct Ask {
        std::vector<int> indices;
        bool urgent;
    };
    // Open to tests so that bytes can change without the version moving, which Set can't do.
    std::vector<FetchPart> parts;
    std::vector<Ask> asks;
    std::uint64_t version = 1;
    int reads = 0;
};

class FileFetchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before SetRoot replaces it, as TearDown has to restore it for tests that run later
        // in the same process.
        _oldRoot = Resources::Shared().Root();
        Resources::Shared().SetRoot("/game/assets");
        _fetcher = std::make_shared<FakeFetcher>();
        auto part = [](std::vector<std::string> paths, std::size_t size) {
            FetchPart p;
            p.paths = std::move(paths);
            p.size = size;
            return p;
        };
        // Two levels cut as the web build cuts them, and the music.
        _fetcher->parts = {
            part({"Levels/A/items.png", "Levels/A/background/pyramid.json", "Levels/A/background/2"}, 100),
            part({"Levels/A/background/1"}, 300),
            part({"Levels/A/background/0"}, 600),
            part({"Levels/B/items.png", "Levels/B/background/pyramid.json", "Levels/B/background/2"}, 100),
            part({"Levels/B/background/1"}, 300),
            part({"Sounds/music.ogg"}, 50),
        };
        // The parts keep their default state, and the tests count on that being neither Here nor
        // Arriving.
        FileFetch::SetFetcher(_fetcher);
    }
    void TearDown() override {
        FileFetch::SetFetcher(nullptr);
        Resources::Shared().SetRoot(_oldRoot);
    }
    std::filesystem::path _oldRoot;
    std::shared_ptr<FakeFetcher> _fetcher;
    // A new fixture is built for each test, so error counts start from this test's own lines.
    ScopedLogCapture _log;
};

TEST(FileFetchDesktop, NothingIsHeldAndAsksCostNothing) {
    // This test has no fixture, so it clears the fetcher itself.
    FileFetch::SetFetcher(nullptr);
    EXPECT_FALSE(FileFetch::Held("Levels/Level1/background/0/0_0.png"));
    FileFetch::Request("Levels/Level1", true);
    FetchProgress p = FileFetch::Progress({"Levels/Level1"});
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(p.parts, 0);
    // With no parts there are 0 of 0 bytes, and that has to read as complete, not as a division by
    // zero.
    EXPECT_FLOAT_EQ(p.Fraction(), 1.0f);
}

TEST_F(FileFetchTest, APathIsHeldWhileThePartHoldingItIsNotHere) {
    struct Case {
        const char* path;
        bool held;
    };
    const Case cases[] = {
        {"Levels/A/background/0/3_4.png", true},
        {"Levels/A/background/0", true},
        {"/game/assets/Levels/A/background/1/0_0.png", true},  // absolute, inside the root
        {"Levels/A/background/10/0_0.png", false},             // a sibling whose name starts the same
        {"Levels/A/level.json", false},                        // in the first package
        {"Levels/A/items.png", true},
        {"Sounds/music.ogg", true},
        {"Sounds/music.ogg.bak", false},
        {"Levels/C/items.png", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileFetch::Held(c.path), c.held) << c.path;
    }
    // Part 2 arriving frees its own path only; background/1 belongs to part 1 and stays held.
    _fetcher->Set(2, FetchState::Here, 600);
    EXPECT_FALSE(FileFetch::Held("Levels/A/background/0/3_4.png"));
    EXPECT_TRUE(FileFetch::Held("Levels/A/background/1/0_0.png"));
}

TEST_F(FileFetchTest, HeldReadsTheListAgainOnlyWhenItsVersionChangesProgressSeesEveryByte) {
    FileFetch::Held("Levels/A/items.png");
    // Counted after a first call, so that the initial read of the list is not charged to the loop.
    const int reads = _fetcher->reads;
    for (int i = 0; i < 10; ++i) {
        FileFetch::Held("Levels/A/background/0/0_0.png");
    }
    EXPECT_EQ(_fetcher->reads, reads);
    _fetcher->Set(0, FetchState::Here, 100);
    EXPECT_FALSE(FileFetch::Held("Levels/A/items.png"));
    EXPECT_EQ(_fetcher->reads, reads + 1);
    // Bytes arrive with no change of state: a loader's bar still moves.
    _fetcher->parts[1].state = FetchState::Arriving;
    // Written directly, not with Set, so the version stays the same and Progress has to read the
    // list anyway.
    _fetcher->parts[1].loaded = 120;
    EXPECT_EQ(FileFetch::Progress({"Levels/A/background/1"}).loaded, 120u);
    _fetcher->parts[1].loaded = 240;
    EXPECT_EQ(FileFetch::Progress({"Levels/A/background/1"}).loaded, 240u);
}

TEST_F(FileFetchTest, AsksNameThePartsInOrderSkipWhatIsHereAndUrgentOnesMoveUp) {
    _fetcher->Set(0, FetchState::Here, 100);
    FileFetch::Request("Levels/A", false);
    ASSERT_EQ(_fetcher->asks.size(), 1u);
    EXPECT_EQ(_fetcher->asks[0].indices, (std::vector<int>{1, 2}));
    EXPECT_FALSE(_fetcher->asks[0].urgent);
    // Asked again in the background: they are on their way already, nothing to say.
    FileFetch::Request("Levels/A", false);
    EXPECT_EQ(_fetcher->asks.size(), 1u);
    // Urgent: on their way, but moved up.
    FileFetch::Request("Levels/A/background", true);
    ASSERT_EQ(_fetcher->asks.size(), 2u);
    // Part 0 also has paths under background, but it is Here and so is left out.
    EXPECT_EQ(_fetcher->asks[1].indices, (std::vector<int>{1, 2}));
    EXPECT_TRUE(_fetcher->asks[1].urgent);
    // A file names the part holding it only.
    FileFetch::Request("Levels/B/items.png", true);
    ASSERT_EQ(_fetcher->asks.size(), 3u);
    EXPECT_EQ(_fetcher->asks[2].indices, (std::vector<int>{3}));
    // Everything here: no ask at all.
    for (int i = 0; i < 6; ++i) {
        // Loaded is 0 here, so the missing ask below shows that the state decides, not the byte
        // count.
        _fetcher->Set(i, FetchState::Here);
    }
    FileFetch::Request("Levels", true);
    EXPECT_EQ(_fetcher->asks.size(), 3u);
}

TEST_F(FileFetchTest, ProgressCountsBytesAndAFailureIsLoggedOncePerTry) {
    _fetcher->Set(0, FetchState::Here, 100);
    _fetcher->Set(1, FetchState::Arriving, 150);
    FetchProgress p = FileFetch::Progress({"Levels/A"});
    EXPECT_EQ(p.parts, 3);
    EXPECT_EQ(p.here, 1);
    EXPECT_EQ(p.size, 1000u);
    // 100 bytes from part 0 and 150 from part 1, out of 100 + 300 + 600, give the fraction 0.25.
    EXPECT_EQ(p.loaded, 250u);
    EXPECT_FALSE(p.Done());
    EXPECT_FLOAT_EQ(p.Fraction(), 0.25f);
    // What level B needs to open: its first part only.
    p = FileFetch::Progress({"Levels/B/items.png", "Levels/B/background/pyramid.json"});
    // Both paths lie in part 3, which must be counted once, not once per path.
    EXPECT_EQ(p.parts, 1);

    _fetcher->Set(2, FetchState::Failed, 10, "levels/A/0.data: 503 Service Unavailable");
    // Polled repeatedly, as a loading screen would; the failure shows in each answer but is logged
    // only the first time.
    for (int i = 0; i < 3; ++i) {
        p = FileFetch::Progress({"Levels/A"});
        EXPECT_TRUE(p.failed);
        EXPECT_EQ(p.error, "levels/A/0.data: 503 Service Unavailable");
    }
    auto errors = _log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(_log.Contains(
        "FileFetch: 'Levels/A/background/0' did not arrive: levels/A/0.data: 503 Service Unavailable"));
    // Tried again, failed again: one more line.
    FileFetch::Request("Levels/A", true);
    // The request put part 2 back to Arriving and cleared its error, which starts a new try.
    EXPECT_FALSE(FileFetch::Progress({"Levels/A"}).failed);
    // The same error text as before, so a log that only compared messages would miss this second
    // failure.
    _fetcher->Set(2, FetchState::Failed, 0, "levels/A/0.data: 503 Service Unavailable");
    FileFetch::Progress({"Levels/A"});
    EXPECT_EQ(_log.Lines(LogLevel::Error).size(), 2u);
    _fetcher->Set(2, FetchState::Here, 600);
    _fetcher->Set(1, FetchState::Here, 300);
    p = FileFetch::Progress({"Levels/A"});
    EXPECT_TRUE(p.Done());
    EXPECT_FLOAT_EQ(p.Fraction(), 1.0f);
}

}  // namespace
}  // namespace engine
