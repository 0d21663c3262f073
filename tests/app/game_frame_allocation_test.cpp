// The real game allocates nothing on its main thread in a frame of play: the program (its scenes, store,
// HUD, banner, controller, cameras and touch layer) on the first compiled level, played headless through
// the script runner's drags and pinches and a tap on a hidden cat. Counting replaces the program's
// operator new (tests/support/counting_allocator.h); only the main thread's allocations inside a frame are
// counted, so the decoding threads and the test's own bookkeeping between frames are not. Two kinds of
// frame may allocate, each a one-off event and not steady play: the frame of a find (its store write and
// analytics event) and a frame in which the game asks for the banner (a log line).

#include <cxxabi.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "core/program.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/tile_cache.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_input.h"
#include "game/program/game_scenes.h"
#include "game/program/game_services.h"
#include "support/counting_allocator.h"
#include "support/test_env.h"

namespace {

// The first allocations of the frame being run, kept for the report when the frame is one that must not
// allocate.
constexpr int kTraces = 4;
constexpr int kDepth = 24;
thread_local void* t_frameTraces[kTraces][kDepth];
thread_local int t_frameDepth[kTraces];

void Trace(std::int64_t index) {
    if (index < kTraces) {
        t_frameDepth[index] = backtrace(t_frameTraces[index], kDepth);
    }
}

std::string Demangled(const char* symbol) {
    // "binary(_ZN...+0x1c) [0x...]": the mangled name between '(' and '+'.
    std::string s = symbol;
    const auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) {
        return s;
    }
    int status = 0;
    char* name = abi::__cxa_demangle(s.substr(open + 1, plus - open - 1).c_str(), nullptr, nullptr, &status);
    if (status != 0 || name == nullptr) {
        return s;
    }
    std::string out = s.substr(0, open + 1) + name + s.substr(plus);
    std::free(name);
    return out;
}

// Counts the ads service's "show the banner" lines. The game asks for the banner once, when it is due by
// the wall clock (some seconds after the first launch), and the ads service also shows it a fixed time
// after it loaded: the frame of such a call logs a line and may build the banner's view, and is not a
// frame of steady play.
class BannerShowCounter final : public engine::ILogSink {
  public:
    void Write(engine::LogLevel, std::string_view message) override {
        if (message.find("[ADS] -> Show Banner") != std::string_view::npos) {
            shows.fetch_add(1, std::memory_order_relaxed);
        }
    }
    std::atomic<int> shows{0};
};

// Script pixels (1080x1920, top left) clear of the HUD: below the top row, above the banner's room, off
// the hint button (as the whole-game tests plan their taps).
bool ClearOfHud(engine::Vector2 p) {
    if (p.x < 60 || p.x > 1020 || p.y < 220 || p.y > 1700) {
        return false;
    }
    return !(p.x > 740 && p.x < 1020 && p.y > 1420 && p.y < 1700);
}

class GameFrameAllocationTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 540;  // a small screen: the same game, fewer pixels to draw
    static constexpr int kHeight = 960;

    struct Offence {
        int frame;
        std::string command;
        std::int64_t allocations;
        std::vector<std::string> traces;
    };

    // The real program on a fresh data folder, drawn by GL (Mesa's software GL, headless) or by SDL's
    // software renderer.
    void Open(bool softwareRenderer) {
        engine::Log::AddSink(_bannerShows);
        _folder = testsupport::MakeTempDir("game_frame_allocation");
        _program = std::make_unique<Vant::Games::Core::Program>(GameProgramInfo());
        Vant::Games::Core::ProgramOptions options;
        options.headless = true;
        options.softwareRenderer = softwareRenderer;
        options.width = kWidth;
        options.height = kHeight;
        options.dataDir = (_folder / "data").string();
        ASSERT_TRUE(_program->Open(options));
        engine::Runtime& runtime = _program->GetRuntime();
        ASSERT_GT(GameScenes::RegisterTemplates(runtime.GetTemplates()), 0) << "no compiled levels";
        GameScenes::RegisterScenes(runtime);
        _program->Start(GameServiceRegistry());
    }

    // Launches the game, warms it up, then plays counted rounds (see the tests below).
    void PlayAndCount(bool softwareRenderer);

    void TearDown() override {
        _program.reset();  // saves the store and the analytics export
        engine::Log::RemoveSink(_bannerShows);
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

    // Plays `text` to its end, one frame at a time. With `counted`, every frame's main-thread allocations
    // are counted; a frame in which a cat becomes found is the find's own (its save and analytics event)
    // and is set aside in `_findFrames`, every other frame that allocates is an offence.
    void Play(const std::string& text, bool counted, int maxFrames = 2000) {
        ScriptError error;
        auto commands = ParseScript(text, error);
        ASSERT_TRUE(commands) << FormatScriptError(error);
        const std::vector<ScriptCommand> lines = *commands;
        _runner = std::make_unique<ScriptRunner>(_program->GetRuntime(), std::move(*commands), _out);
        _runner->SetItemsSource(&GameScenes::ListItems);
        _runner->Start();
        int foundBefore = FoundCount();
        int bannerShowsBefore = _bannerShows->shows.load();
        for (int i = 0; i < maxFrames && !_runner->Finished(); ++i) {
            // The command whose touches this frame applies: the one running when the last frame ended.
            const int line = _runner->CurrentLine();
            if (!counted) {
                _program->RunFrames(1);
                continue;
            }
            testsupport::SetThisThreadAllocationHook(&Trace);
            testsupport::CountThisThread(true);
            _program->RunFrames(1);
            testsupport::CountThisThread(false);
            testsupport::SetThisThreadAllocationHook(nullptr);
            const std::int64_t n = testsupport::ThisThreadAllocations();
            ++_countedFrames;
            TrackCamera();
            const int found = FoundCount();
            const int bannerShows = _bannerShows->shows.load();
            if (found != foundBefore) {
                _findFrames.push_back(_frame);
                foundBefore = found;
            } else if (bannerShows != bannerShowsBefore) {
                ++_bannerFrames;
                bannerShowsBefore = bannerShows;
            } else if (n > 0) {
                Offence o{_frame, "", n, {}};
                for (const ScriptCommand& c : lines) {
                    if (c.line == line) {
                        o.command = c.text;
                    }
                }
                for (int t = 0; t < std::min<std::int64_t>(n, kTraces); ++t) {
                    o.traces.push_back(TraceText(t));
                }
                _offences.push_back(o);
            }
            ++_frame;
        }
        ASSERT_TRUE(_runner->Finished()) << "the script did not end in " << maxFrames << " frames: " << text;
        ASSERT_FALSE(_runner->Error()) << FormatScriptError(*_runner->Error());
        _runner.reset();
    }

    // One kept allocation's call chain, from the allocation up to the frame's start.
    static std::string TraceText(int t) {
        char** symbols = backtrace_symbols(t_frameTraces[t], t_frameDepth[t]);
        std::string trace;
        for (int d = 1; symbols != nullptr && d < t_frameDepth[t]; ++d) {
            std::string line = Demangled(symbols[d]);
            if (line.find("Program::RunFrames") != std::string::npos) {
                break;
            }
            trace += "    " + line + "\n";
        }
        std::free(symbols);
        return trace;
    }

    bool BannerShown() {
        return ScriptRunner::FindVisibleNode(_program->GetRuntime(), "HouseBanner",
                                             {static_cast<float>(kWidth), static_cast<float>(kHeight)}) !=
               nullptr;
    }

    int FoundCount() {
        std::string why;
        if (!GameScenes::ListItems(_items, why)) {
            return -1;
        }
        return static_cast<int>(
            std::count_if(_items.begin(), _items.end(), [](const auto& i) { return i.found; }));
    }

    void TrackCamera() {
        if (engine::Camera* cam = engine::Camera::Main()) {
            _smallestSize = std::min(_smallestSize, cam->OrthographicSize());
            _largestSize = std::max(_largestSize, cam->OrthographicSize());
            const engine::Vector3 p = cam->GetTransform().Position();
            _leftmost = std::min(_leftmost, p.x);
            _rightmost = std::max(_rightmost, p.x);
            _lowest = std::min(_lowest, p.y);
            _highest = std::max(_highest, p.y);
        }
    }

    // Script pixels of a hidden cat that lies clear of the HUD and of every UI control; panned to the
    // picture's middle first when none does. Fails the test when no cat can be reached.
    bool HiddenCatInReach(engine::Vector2& at, bool counted) {
        const char* pans[] = {"drag 540 700 540 1200 0.4\nwait 0.3\n", "drag 300 960 800 960 0.4\nwait 0.3\n",
                              "drag 540 1200 540 700 0.4\nwait 0.3\n",
                              "drag 800 960 300 960 0.4\nwait 0.3\n"};
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string why;
            engine::Camera* cam = engine::Camera::Main();
            if (cam == nullptr || !GameScenes::ListItems(_items, why)) {
                ADD_FAILURE() << "no level is being played: " << why;
                return false;
            }
            for (const GameItemSpot& item : _items) {
                const engine::Vector2 screen = cam->WorldToScreen(item.world);
                const engine::Vector2 script{screen.x * ScriptRunner::kScriptWidth / kWidth,
                                             (kHeight - screen.y) * ScriptRunner::kScriptHeight / kHeight};
                if (!item.found && ClearOfHud(script) && !engine::UIInput::IsOverUI(screen)) {
                    at = script;
                    return true;
                }
            }
            Play(pans[attempt % 4], counted);
        }
        ADD_FAILURE() << "no hidden cat could be brought clear of the HUD";
        return false;
    }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        std::ifstream in(_folder / "data" / "analytics" / "appmetrica.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("\"event\":\"");
            if (at != std::string::npos) {
                const auto from = at + 9;
                names.push_back(line.substr(from, line.find('"', from) - from));
            }
        }
        return names;
    }

    std::filesystem::path _folder;
    std::unique_ptr<Vant::Games::Core::Program> _program;
    std::unique_ptr<ScriptRunner> _runner;
    std::ostringstream _out;
    std::vector<GameItemSpot> _items;
    int _frame = 0, _countedFrames = 0;
    std::vector<int> _findFrames;
    int _bannerFrames = 0;  // counted frames that showed the banner (see BannerShowCounter)
    std::shared_ptr<BannerShowCounter> _bannerShows = std::make_shared<BannerShowCounter>();
    std::vector<Offence> _offences;
    float _smallestSize = 1e9f, _largestSize = 0;
    float _leftmost = 1e9f, _rightmost = -1e9f, _lowest = 1e9f, _highest = -1e9f;
};

// One round of play: pans in four directions and diagonally, a pinch in, pans at that zoom, a pinch back
// out (script pixels of a 1080x1920 screen; the picture follows the finger).
const char* const kRound =
    "drag 800 960 280 960 0.4\n"
    "drag 280 960 800 960 0.4\n"
    "drag 540 1400 540 600 0.4\n"
    "drag 540 600 540 1400 0.4\n"
    "pinch 540 960 300 650 0.5\n"
    "wait 0.2\n"
    "drag 700 1300 380 700 0.4\n"
    "drag 380 700 700 1300 0.4\n"
    "drag 760 960 320 960 0.3\n"
    "pinch 540 960 650 300 0.5\n"
    "wait 0.3\n";

void GameFrameAllocationTest::PlayAndCount(bool softwareRenderer) {
    Open(softwareRenderer);
    if (HasFatalFailure()) {
        return;
    }
    Play(std::string(
             "wait 4.5\nexpect-node GDPRDialog\ntap-node AcceptButton\nwait 3.5\nexpect-node GameScreen\n"
             "wait 1\n") +
             kRound,
         false);
    if (HasFatalFailure()) {
        return;  // the launch failed: its reason is reported
    }
    // The first find: its effect's template, the HUD's counter text and the store's statements exist from
    // now on.
    engine::Vector2 cat;
    ASSERT_TRUE(HiddenCatInReach(cat, false));
    Play("tap " + std::to_string(static_cast<int>(cat.x)) + " " + std::to_string(static_cast<int>(cat.y)) +
             "\nwait 1.5\n",
         false);
    const int foundAtStart = FoundCount();
    ASSERT_GE(foundAtStart, 1) << "the warm-up's tap found no cat";
    // The banner comes up once, some seconds into the level (its view is built then, its text drawn for
    // the first time, a line logged): not a frame of steady play. Wait for it, then play a round with it
    // on screen, so that the touch layer's hit tests have met it. (A second program in one test process
    // gets no banner: the ads stand-in is the process's, and the first program had it.)
    for (int waited = 0; waited < 30 && !BannerShown() && !HasFatalFailure(); ++waited) {
        Play("wait 1\n", false);
    }
    Play(kRound, false);
    const std::uint64_t decodedBefore = engine::TileCache::Of(_program->GetRuntime()).Stats().decoded;

    constexpr int kRounds = 3;
    for (int r = 0; r < kRounds; ++r) {
        Play(kRound, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(HiddenCatInReach(cat, true));
        // The tap's frames and the find's effect, sound and HUD update after it are counted too; only the
        // frame that applies the finger's lift (the find: its store write and its "find_item" event) may
        // allocate.
        Play("tap " + std::to_string(static_cast<int>(cat.x)) + " " +
                 std::to_string(static_cast<int>(cat.y)) + "\nwait 1.5\n",
             true);
    }
    const std::uint64_t decoded =
        engine::TileCache::Of(_program->GetRuntime()).Stats().decoded - decodedBefore;

    EXPECT_EQ(FoundCount() - foundAtStart, kRounds) << "every round's tap finds one cat";
    EXPECT_EQ(_findFrames.size(), static_cast<std::size_t>(kRounds)) << "one frame per find";
    EXPECT_GT(_countedFrames, kRounds * 200);
    EXPECT_LE(_bannerFrames, 1) << "the game asks for the banner once";
    EXPECT_GT(_largestSize, _smallestSize * 1.5f) << "the pinches zoomed";
    EXPECT_GT(_rightmost - _leftmost, 0.1f * _largestSize) << "the pans moved the camera across";
    EXPECT_GT(_highest - _lowest, 0.1f * _largestSize) << "the pans moved the camera up and down";
    std::printf("%d frames counted, %zu of them finds, %llu tiles decoded\n", _countedFrames,
                _findFrames.size(), static_cast<unsigned long long>(decoded));

    // Each frame that allocated, then each distinct place its first allocations came from.
    std::ostringstream report;
    std::vector<std::string> places;
    for (const Offence& o : _offences) {
        report << "frame " << o.frame << " (" << o.command << "): " << o.allocations << " allocation(s)\n";
        for (const std::string& t : o.traces) {
            if (std::find(places.begin(), places.end(), t) == places.end()) {
                places.push_back(t);
            }
        }
    }
    for (std::size_t p = 0; p < places.size() && p < 12; ++p) {
        report << "allocated from:\n" << places[p];
    }
    EXPECT_TRUE(_offences.empty()) << _offences.size() << " frame(s) of play allocated on the main thread:\n"
                                   << report.str();

    // A drag or a pinch is never a tap: no miss came of them, and every find sent its event.
    _program.reset();
    const std::vector<std::string> events = EventNames();
    EXPECT_EQ(std::count(events.begin(), events.end(), "missclick"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "find_item"), kRounds + 1);
}

TEST_F(GameFrameAllocationTest, PanningPinchingAndFindingACatAllocateNothingInAFrameOnGl) {
    PlayAndCount(false);
}

TEST_F(GameFrameAllocationTest, PanningPinchingAndFindingACatAllocateNothingInAFrameOnTheSoftwareRenderer) {
    PlayAndCount(true);
}

}  // namespace
