// The real game, headless, played by scripts on fresh data folders; what it did is read back from the first
// analytics SDK's export and from the player's store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/storage/key_value_store.h"
#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::ExportedEvent;
using apptest::GameSession;
using apptest::ListedItem;

// Filters by event name and keeps the order of the list passed in, so in the tests front() is the
// earliest such event and back() the latest. No match gives an empty vector.
std::vector<ExportedEvent> Named(const std::vector<ExportedEvent>& events, const std::string& name) {
    std::vector<ExportedEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const ExportedEvent& e) { return e.event == name; });
    return out;
}

// ordered_json iterates in the order the keys were written, so comparing this list with an
// expected one checks the order of an event's parameters as well as their names. A parameter
// added, dropped or moved in the game fails the tests that compare it.
std::vector<std::string> Keys(const nlohmann::ordered_json& params) {
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// Returns a pointer into the caller's vector, good only while that vector lives and is not
// changed. An unknown name gives nullptr, and of two items with the same name the first one wins.
const ListedItem* FindItem(const std::vector<ListedItem>& items, const std::string& name) {
    for (const auto& i : items) {
        if (i.name == name) {
            return &i;
        }
    }
    return nullptr;
}

// One first launch surveys level 1 for all tests: where every item is at each place of the tour.
class WholeGame : public ::testing::Test {
  protected:
    // gtest runs this once, before the first test of the suite, so the costly survey run is paid
    // for once. Events() has to come after Survey(), because it reads back what that run exported.
    // What is stored here is shared, and the tests must leave it unchanged.
    static void SetUpTestSuite() {
        _surveyDir = new testsupport::TempDir("peekaboo-survey");
        GameSession session(_surveyDir->Path());
        _survey = new std::vector<std::vector<ListedItem>>(session.Survey(GameSession::FirstLaunch()));
        _surveyEvents = new std::vector<ExportedEvent>(session.Events());
        // front() on an empty vector is undefined, so an empty survey leaves _names empty here and
        // SetUp reports it for each test.
        if (!_survey->empty()) {
            for (const auto& item : _survey->front()) {
                // The names come from the first place of the tour, in listing order. That order
                // later decides which cats are tapped first and which two the restart test picks.
                _names.push_back(item.name);
            }
        }
        // The plan maps a cat's name to the place of the tour where it can be tapped. A cat with
        // no usable place has no entry, which is why SetUp compares the sizes.
        _plan = GameSession::PlanTaps(*_survey);
    }
    static void TearDownTestSuite() {
        delete _survey;
        delete _surveyEvents;
        delete _surveyDir;
    }
    // A fatal failure here makes gtest skip the test's body, so the bodies may call
    // _survey->front() and _plan.at(name) without checks of their own. The empty survey is tested
    // first because it would otherwise pass the size check as 0 equal to 0.
    void SetUp() override {
        ASSERT_FALSE(_survey->empty()) << "the survey run listed no items";
        ASSERT_EQ(_plan.size(), _names.size()) << "some item cannot be tapped clear of the HUD at any place";
    }

    // With PEEKABOO_TEST_SHOTS naming a folder, the screenshots the tests take are kept there.
    void TearDown() override {
        // TearDown also runs after a failed test, so the pictures of a failure are kept too. File
        // names are copied without a prefix and overwrite what is there, so each screenshot name
        // must be unique across the tests of this fixture.
        const char* keep = std::getenv("PEEKABOO_TEST_SHOTS");
        if (keep == nullptr) {
            return;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().extension() == ".png") {
                std::filesystem::copy_file(entry.path(),
                                           std::filesystem::path(keep) / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
    }

    // gtest builds a new fixture object for each test, so each one gets its own folder and starts
    // with no store from another. Runs within one test share the folder, which is how the restart
    // tests work.
    testsupport::TempDir dir{"peekaboo-game"};
    static inline testsupport::TempDir* _surveyDir = nullptr;
    static inline std::vector<std::vector<ListedItem>>* _survey = nullptr;
    static inline std::vector<ExportedEvent>* _surveyEvents = nullptr;
    static inline std::vector<std::string> _names;
    static inline std::map<std::string, GameSession::Place> _plan;
};

// Starts no game of its own: it checks the events the shared survey run exported, and that run was
// a first launch.
TEST_F(WholeGame, AFirstLaunchAsksForConsentThenStartsLevelOneWithTheFunnelInOrder) {
    const auto& events = *_surveyEvents;
    std::vector<std::string> funnel;
    for (const auto& e : events) {
        if (e.event == "technical") {
            // Collects the steps in the order they were exported, so the comparison after the loop
            // catches a missing, repeated or swapped step.
            funnel.push_back(e.params["step_name"]);
            EXPECT_EQ(Keys(e.params),
                      (std::vector<std::string>{"step_name", "first_start", "hint_show_balance", "playtime",
                                                "level_count"}));
            EXPECT_EQ(e.params["first_start"], true);
            EXPECT_EQ(e.params["hint_show_balance"], 5);
        }
    }
    EXPECT_EQ(funnel, (std::vector<std::string>{"01_StartGameLoader", "02_GameLoader", "03_EndGameLoader",
                                                "04_GDPR", "05_Startup", "06_StartGame"}));
    // The consent answer comes between the question and the start-up, the level start after the funnel.
    std::vector<std::string> order;
    // Merges three kinds of event into one sequence: a technical event is written as its step
    // name, the others as their event name. That makes it possible to check that pop_up falls
    // between 04_GDPR and 05_Startup, which the funnel alone cannot show.
    for (const auto& e : events) {
        if (e.event == "technical" || e.event == "pop_up" || e.event == "level_start") {
            order.push_back(e.event == "technical" ? e.params["step_name"].get<std::string>() : e.event);
        }
    }
    // Must be fatal: begin() + 8 below would run past the end of a shorter list. Events after the
    // eighth are allowed and not compared.
    ASSERT_GE(order.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8),
              (std::vector<std::string>{"01_StartGameLoader", "02_GameLoader", "03_EndGameLoader", "04_GDPR",
                                        "pop_up", "05_Startup", "06_StartGame", "level_start"}));
    auto popUp = Named(events, "pop_up").front().params;
    EXPECT_EQ(popUp["pop_up_id"], "gdpr");
    EXPECT_EQ(popUp["show_reason"], "first_launch");
    EXPECT_EQ(popUp["result"], "applied");
    auto start = Named(events, "level_start").front().params;
    EXPECT_EQ(Keys(start), (std::vector<std::string>{"level_number", "level_name", "start_type",
                                                     "hint_show_balance", "playtime", "level_count"}));
    EXPECT_EQ(start["level_number"], 1);
    EXPECT_EQ(start["level_name"], "1_garden");
    EXPECT_EQ(start["start_type"], "new_level");
    // Leaving without finding anything reports the level left.
    auto finish = Named(events, "level_finish");
    ASSERT_FALSE(finish.empty());
    EXPECT_EQ(finish.back().params["result"], "leave");
}

TEST_F(WholeGame, ALaterLaunchSkipsTheConsentAndItsEvents) {
    GameSession session(dir.Path());
    // The first run gives the consent and leaves it in this test's folder. Without it the second
    // run would itself be a first launch.
    ASSERT_EQ(session.Play(std::string(GameSession::FirstLaunch()) + "quit\n").exitStatus, 0);
    // The export grows across runs in the same folder, so the count taken here marks where the
    // second run begins. With 12 events before and 20 after, the slice below holds the last 8.
    const std::size_t before = session.Events().size();
    auto r = session.Play(std::string(GameSession::LaterLaunch()) + "expect-no-node GDPRDialog\nquit\n");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto all = session.Events();
    std::vector<ExportedEvent> later(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> funnel;
    for (const auto& e : later) {
        if (e.event == "technical") {
            funnel.push_back(e.params["step_name"]);
            EXPECT_EQ(e.params["first_start"], false);
        }
        // No pop-up of any kind may be reported on this launch, not just the consent one.
        EXPECT_NE(e.event, "pop_up");
    }
    // The same funnel as on a first launch without 04_GDPR; the other steps keep their numbers, so
    // 03 is followed by 05.
    EXPECT_EQ(funnel, (std::vector<std::string>{"01_StartGameLoader", "02_GameLoader", "03_EndGameLoader",
                                                "05_Startup", "06_StartGame"}));
}

TEST_F(WholeGame, FindingEveryCatCompletesTheLevelAndTheGoButtonStartsTheNext) {
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    script += GameSession::TapScript(_plan, _names);
    // The dialog must still be absent 0.5 s after the tap script and present at 1.3 s (0.5 + 0.8),
    // so a change to the delay before it can fail either check. The same pattern follows for the
    // prompt: its MaybeLaterButton is missing 0.5 s after GoButton and is tapped after a further
    // 1.2 s.
    script +=
        "wait 0.5\nexpect-no-node FinishDialog\nwait 0.8\nexpect-node FinishDialog\n"
        "screenshot " +
        (dir / "finish.png").string() +
        "\n"
        // A level completed: the rate-us rule lets the prompt in first; the next level waits for it.
        "tap-node GoButton\nwait 0.5\nexpect-node RateUsDialog\nexpect-no-node FinishDialog\n"
        "expect-no-node MaybeLaterButton\nwait 1.2\nscreenshot " +
        (dir / "rate.png").string() +
        "\ntap-node MaybeLaterButton\nwait 1\nexpect-no-node RateUsDialog\nexpect-node GameScreen\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto events = session.Events();

    auto finds = Named(events, "find_item");
    // One event per cat, no more: a cat reported twice fails here, and the loop below relies on
    // the count.
    ASSERT_EQ(finds.size(), _names.size());
    for (std::size_t i = 0; i < finds.size(); ++i) {
        EXPECT_EQ(Keys(finds[i].params),
                  (std::vector<std::string>{"level_number", "level_name", "item_id", "time",
                                            "remaining_items_count", "remaining_items_ids",
                                            "hint_show_balance", "playtime", "level_count"}));
        // The count is taken after the find it belongs to. With 10 cats the first event says 9 and
        // the last says 0.
        EXPECT_EQ(finds[i].params["remaining_items_count"], static_cast<int>(_names.size() - i - 1));
    }
    EXPECT_EQ(finds.back().params["remaining_items_ids"], "");
    std::vector<ExportedEvent> wins;
    for (const auto& e : Named(events, "level_finish")) {
        // Other results are passed over on purpose: quitting during the next level can report a
        // level left, as the first launch test shows.
        if (e.params["result"] == "win") {
            wins.push_back(e);
        }
    }
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(
        Keys(wins[0].params),
        (std::vector<std::string>{"level_number", "level_name", "start_type", "result", "time", "progress",
                                  "hint_show_use", "hint_show_balance", "playtime", "level_count"}));
    EXPECT_EQ(wins[0].params["progress"], 100);
    EXPECT_EQ(wins[0].params["level_number"], 1);
    // seq gives the order of export, so the win must be reported after the last find and not
    // before it.
    EXPECT_GT(wins[0].seq, finds.back().seq);
    // The finish dialog said it was shown, and the next level started at level number 2.
    bool finishShown = false;
    for (const auto& e : Named(events, "pop_up")) {
        finishShown |= e.params["pop_up_id"] == "finish_dialog";
    }
    EXPECT_TRUE(finishShown);
    // The prompt's close started the next level once, through the controller alone.
    auto starts = Named(events, "level_start");
    // One start for level 1 and one for level 2. A third would mean that both the finish dialog
    // and the prompt had started the next level.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts.back().params["level_number"], 2);
    EXPECT_EQ(starts.back().params["start_type"], "new_level");
    EXPECT_EQ(starts.back().params["level_name"], "2_bakery");
    // Completion rewards one hint.
    EXPECT_EQ(starts.back().params["hint_show_balance"], 6);
    // The completed level's record is cleared at once.
    auto stored = session.StoredProgress(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["founded"], 0);
}

TEST_F(WholeGame, AMissShowsTheCrossAndIgnoresTapsForAMoment) {
    // A point of the first place clear of every item and of the HUD.
    const auto& here = _survey->front();
    std::string target;
    for (const auto& item : here) {
        // The target must be tappable at the place where the game opens, since the script taps it
        // without moving the camera.
        if (_plan.at(item.name) == GameSession::Place::CentreTop) {
            target = item.name;
            break;
        }
    }
    ASSERT_FALSE(target.empty());
    float missX = 540, missY = 1200;
    // Tries heights on the centre line until one is more than 160 away from each item in x or in
    // y. An item at (600, 1250) rules out 1200, being 60 and 50 away, but not 900, where the
    // height differs by 350.
    for (float y : {1200.0f, 900.0f, 700.0f, 1400.0f, 500.0f}) {
        bool clear = true;
        for (const auto& item : here) {
            clear &= std::abs(item.x - 540) > 160 || std::abs(item.y - y) > 160;
        }
        if (clear) {
            missY = y;
            break;
        }
    }
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    script += "tap " + std::to_string(missX) + " " + std::to_string(missY) + "\nwait 0.2\nscreenshot " +
              (dir / "miss.png").string() + "\n";
    // The first tap on the cat comes 0.2 s after the miss, inside the lock-out, and the second
    // after a further 0.6 s, when it has ended. A listing after each tap records the cat's state
    // both times, so the two waits must stay on either side of the lock-out's length.
    script += "tap-item " + target + "\nlist-items\nwait 0.6\ntap-item " + target + "\nlist-items\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto items = GameSession::ParseItems(r.out);
    // Two listings of all items, one after the other. The slices below split them at
    // _names.size(), so the total has to be exact first.
    ASSERT_EQ(items.size(), 2 * _names.size());
    std::vector<ListedItem> first(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(_names.size()));
    std::vector<ListedItem> second(items.begin() + static_cast<std::ptrdiff_t>(_names.size()), items.end());
    EXPECT_FALSE(FindItem(first, target)->found) << "a tap within the lock-out found a cat";
    EXPECT_TRUE(FindItem(second, target)->found);

    // The cross is red where the finger touched (540x960 screenshot: half the script's pixels).
    auto shot = engine::Texture::LoadPng((dir / "miss.png").string());
    ASSERT_TRUE(shot);
    int red = 0;
    // A miss at (540, 1200) in script units is pixel (270, 600) of the screenshot. The loops then
    // look at a square of 61 by 61 pixels around it.
    const int cx = static_cast<int>(missX / 2), cy = static_cast<int>(missY / 2);
    for (int y = cy - 30; y <= cy + 30; ++y) {
        for (int x = cx - 30; x <= cx + 30; ++x) {
            engine::Color c = shot->GetPixel(x, y);
            // The comparison adds 1 for each pixel that is strongly red with little green and
            // blue. RedPixels uses the same limits, so change both together.
            red += c.r > 0.7f && c.g < 0.5f && c.b < 0.55f;
        }
    }
    EXPECT_GT(red, 40) << "no miss marker at the tap";
    auto misses = Named(session.Events(), "missclick");
    // Exactly one: the tap made during the lock-out must be ignored altogether, not reported as a
    // second miss.
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(Keys(misses[0].params),
              (std::vector<std::string>{"level_number", "level_name", "coordinates", "time",
                                        "remaining_items_count", "remaining_items_ids", "hint_show_balance",
                                        "playtime", "level_count"}));
    EXPECT_EQ(misses[0].params["remaining_items_count"], static_cast<int>(_names.size()));
}

TEST_F(WholeGame, AHintFliesTheCameraOntoACatStillHidden) {
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    // The two seconds let the camera's flight end before the items are listed, because the
    // positions checked below are those on the screen at that moment.
    script +=
        "tap-node HelpButton\nwait 2\nscreenshot " + (dir / "hint.png").string() + "\nlist-items\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto hints = Named(session.Events(), "hint_use");
    ASSERT_EQ(hints.size(), 1u);
    const std::string hinted = hints[0].params["item_id"];
    EXPECT_EQ(hints[0].params["hint_name"], "show_item");
    EXPECT_EQ(hints[0].params["hint_show_balance"], 4);  // taken off before the hint runs
    auto items = GameSession::ParseItems(r.out);
    const ListedItem* item = FindItem(items, hinted);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->found);  // a hint shows, it does not find
    // These four limits are the 1080 by 1920 screen in script units: the hinted cat must be in
    // view, wherever on the screen it lands.
    EXPECT_GE(item->x, 0);
    EXPECT_LE(item->x, 1080);
    EXPECT_GE(item->y, 0);
    EXPECT_LE(item->y, 1920);
}

TEST_F(WholeGame, FindsSurviveARestartAndTheLevelContinues) {
    // The test indexes the first two names, so a level with fewer must stop here.
    ASSERT_GE(_names.size(), 2u);
    GameSession session(dir.Path());
    std::vector<std::string> two{_names[0], _names[1]};
    auto r =
        session.Play(std::string(GameSession::FirstLaunch()) + GameSession::TapScript(_plan, two) + "quit\n");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // A second process on the same folder: all it knows of the two finds comes from the store.
    // Listing without a tap shows what was restored.
    auto again = session.Play(std::string(GameSession::LaterLaunch()) + "list-items\nquit\n");
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    auto items = GameSession::ParseItems(again.out);
    for (const auto& item : items) {
        // Checks both directions: the two tapped cats are still found and no other cat has become
        // found.
        const bool wasTapped = item.name == two[0] || item.name == two[1];
        EXPECT_EQ(item.found, wasTapped) << item.name;
    }
    auto starts = Named(session.Events(), "level_start");
    // One start per launch. The start type tells them apart: the second resumes stored progress
    // and so is not a new level.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].params["start_type"], "new_level");
    EXPECT_EQ(starts[1].params["start_type"], "continue");
    auto stored = session.StoredProgress(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["founded"], 2);
}

TEST_F(WholeGame, ALevelStoredWithEveryCatFoundButNotCompletedCompletesOnTheNextStart) {
    // What a process ended between the last find and the completion leaves.
    GameSession session(dir.Path());
    // Run once so that the game itself writes the record and the consent; the test then edits a
    // real record instead of building one.
    ASSERT_EQ(session.Play(std::string(GameSession::FirstLaunch()) + "quit\n").exitStatus, 0);
    auto record = session.StoredProgress(1);
    ASSERT_TRUE(record);
    const int n = static_cast<int>(_names.size());
    // Fills the record as if the cats had been found in listing order: for three cats the sequence
    // becomes 1, 2, 3 and founded becomes 3.
    for (int k = 0; k < n; ++k) {
        (*record)["sequence"][static_cast<std::size_t>(k)] = k + 1;
    }
    (*record)["founded"] = n;
    {
        // The inner block ends this store's life before the game is started on the same folder, so
        // two owners do not have the data open at once.
        engine::KeyValueStore store(session.DataDir());
        ASSERT_TRUE(store.SetString("level_progress_data_1", record->dump()));
    }
    auto r =
        session.Play(std::string(GameSession::LaterLaunch()) + "wait 1.5\nexpect-node FinishDialog\nquit\n");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The level number moves on by the completion itself: the script never taps GoButton. The
    // count of 1 below shows that the completion was counted once.
    EXPECT_EQ(session.Stored("player_level"), "2");
    EXPECT_EQ(session.Stored("level_completed_count"), "1");
    auto stored = session.StoredProgress(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["founded"], 0);
}

// Red pixels of the miss marker's colour anywhere in a screenshot.
int RedPixels(const std::filesystem::path& png) {
    auto shot = engine::Texture::LoadPng(png.string());
    if (!shot) {
        return -1;
    }
    int red = 0;
    for (int y = 0; y < shot->Height(); ++y) {
        for (int x = 0; x < shot->Width(); ++x) {
            engine::Color c = shot->GetPixel(x, y);
            red += c.r > 0.7f && c.g < 0.5f && c.b < 0.55f;
        }
    }
    return red;
}

TEST_F(WholeGame, PanningAndPinchingAreNeverAMissAndACatTappedRightAfterIsFound) {
    // The cat of the first place nearest the screen's centre, so that the moves leave it in sight.
    std::string target;
    float nearest = 1e9f;
    for (const auto& item : _survey->front()) {
        const float d = std::hypot(item.x - 540, item.y - 960);
        // Only cats tappable from the opening view qualify. Among them the smallest distance to
        // the centre (540, 960) wins: one at (640, 960), 100 away, beats one at (540, 1200), 240
        // away.
        if (_plan.at(item.name) == GameSession::Place::CentreTop && d < nearest) {
            nearest = d;
            target = item.name;
        }
    }
    ASSERT_FALSE(target.empty());
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    script += "screenshot " + (dir / "before.png").string() + "\n";
    script += "drag 540 1000 620 1000 0.3\nscreenshot " + (dir / "after_drag.png").string() + "\n";
    // The second drag runs the first one backwards, 80 to the left after 80 to the right, so the
    // pinch starts from about the opening view and the target stays on the screen.
    script += "drag 620 1000 540 1000 0.3\npinch 540 1000 300 360 0.3\nscreenshot " +
              (dir / "after_pinch.png").string() + "\n";
    // There is deliberately no wait before this tap. If the drag or the pinch had counted as a
    // miss, its lock-out could swallow the tap and the cat would stay hidden.
    script += "tap-item " + target + "\nlist-items\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto items = GameSession::ParseItems(r.out);
    ASSERT_NE(FindItem(items, target), nullptr);
    EXPECT_TRUE(FindItem(items, target)->found) << "a tap right after a pan and a pinch must count";
    EXPECT_TRUE(Named(session.Events(), "missclick").empty());
    EXPECT_EQ(Named(session.Events(), "find_item").size(), 1u);
    // The picture has a few reddish pixels of its own; a marker (56 dp across) would add well over a
    // thousand.
    const int art = RedPixels(dir / "before.png");
    ASSERT_GE(art, 0);
    EXPECT_LT(RedPixels(dir / "after_drag.png"), art + 60) << "a drag drew a miss marker";
    EXPECT_LT(RedPixels(dir / "after_pinch.png"), art + 60) << "a pinch drew a miss marker";
}

TEST_F(WholeGame, TheRateUsPromptOverTheGameIsModalBackTheHudAndThePictureWaitForIt) {
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    // complete-level ends the level without tapping cats, so the test needs no plan and any
    // missclick or hint_use found later must come from the taps made over the prompt.
    script +=
        "complete-level\nwait 1.5\nexpect-node FinishDialog\ntap-node GoButton\nwait 0.6\n"
        "expect-node RateUsDialog\n";
    // Back, the settings button, the hint button, the picture (twice, where cats may be), the empty shroud.
    script +=
        "tap-node BackButton\nwait 0.3\ntap-node SettingsButton\nwait 0.3\ntap-node HelpButton\nwait 0.3\n"
        "tap 540 1500\nwait 0.3\ntap 300 700\nwait 0.3\ntap 540 200\nwait 1\nscreenshot " +
        (dir / "rate_modal.png").string() + "\n";
    // Had a tap reached the HUD, the lobby's list or the settings panel would be there now. The
    // hint button and the picture leave no such node, so the events are checked for them after the
    // run.
    script +=
        "expect-node RateUsDialog\nexpect-no-node LevelList\nexpect-no-node SettingsShroud\n"
        "expect-no-node SoundToggle\n";
    // Its own button closes it; the next level starts and the HUD answers again.
    script +=
        "tap-node MaybeLaterButton\nwait 1\nexpect-no-node RateUsDialog\nexpect-node GameScreen\n"
        "tap-node BackButton\nwait 1\nexpect-node LevelList\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err << r.out;
    auto events = session.Events();
    EXPECT_TRUE(Named(events, "hint_use").empty());
    EXPECT_TRUE(Named(events, "missclick").empty());
    // The script goes back to the lobby during level 2 at its end, so a level left is acceptable
    // there. Leaving level 1 would mean that the Back tap had passed through the prompt.
    for (const auto& e : Named(events, "level_finish")) {
        if (e.params["result"] == "leave") {
            EXPECT_NE(e.params["level_name"], "1_garden") << "level 1 was won, not left";
        }
    }
    EXPECT_EQ(Named(events, "level_start").size(), 2u) << "level 2 starts once, when the prompt has closed";
}

TEST_F(WholeGame, ALevelPlayedThroughShowsCompletedInTheLobbyAlsoAfterARestart) {
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    script += GameSession::TapScript(_plan, _names);
    script +=
        "wait 1.5\nexpect-node FinishDialog\ntap-node GoButton\nwait 2\ntap-node MaybeLaterButton\nwait 1\n"
        "tap-node BackButton\nwait 1\nexpect-node LevelList\nexpect-node DoneMark\nscreenshot " +
        (dir / "lobby_done.png").string() + "\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // The completed mark has a key of its own, apart from the progress record. That record goes
    // back to 0 finds on completion, so the lobby cannot derive the mark from it.
    EXPECT_EQ(session.Stored("level_completed_1"), "1");
    auto record = session.StoredProgress(1);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["founded"], 0) << "completion starts the level's record afresh";

    // The new process can take the mark only from the store. A later launch opens in the level, so
    // the script has to go back to the lobby first.
    auto again =
        session.Play(std::string(GameSession::LaterLaunch()) +
                     "tap-node BackButton\nwait 1\nexpect-node LevelList\nexpect-node DoneMark\nscreenshot " +
                     (dir / "lobby_done_after_restart.png").string() + "\nquit\n");
    ASSERT_EQ(again.exitStatus, 0) << again.err;
}

TEST_F(WholeGame, ThePromptOpenedFromTheLobbysSettingsLeavesThePlayerInTheLobby) {
    GameSession session(dir.Path());
    std::string script = GameSession::FirstLaunch();
    // The prompt is opened by hand here, with no level waiting behind it. Closing it must
    // therefore just return to the list, unlike the prompt after GoButton, whose close starts the
    // next level.
    script +=
        "tap-node BackButton\nwait 1\nexpect-node LevelList\ntap-node SettingsButton\nwait 1\n"
        "tap-node RateUsButton\nwait 2\nexpect-node RateUsDialog\ntap-node MaybeLaterButton\nwait 1\n"
        "expect-no-node RateUsDialog\nexpect-node LevelList\nexpect-no-node GameScreen\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err << r.out;
    // The single start is the one from the launch, before the player went back to the lobby.
    EXPECT_EQ(Named(session.Events(), "level_start").size(), 1u)
        << "no level starts behind the player's back";
}

}  // namespace
