#include "game/game_play_data_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "core/signals_broker.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/player_store.h"
#include "game/completed_levels.h"
#include "game/game_signals.h"
#include "game/player_prefs_keys.h"
#include "support/engine_fixture.h"

namespace {

using engine::KeyValueStore;
using engine::PlayerStore;
using Vant::Games::Core::Action;
using Vant::Games::Core::GenerateInjectionsMap;
using Vant::Games::Core::InjectionMap;
using Vant::Games::Core::Injector;
using Vant::Games::Core::ServiceStatus;
using Vant::Games::Core::SignalsBroker;
using Vant::Games::Core::Services::PlayerDataService;
using Vant::Games::Core::Services::PlayerPrefsService;

// Builds a catalogue from pairs of level id and item count. The levels keep the order given, which
// matters because a level number counts places in this list and is not an id. Gradients get the
// ids 0 up to gradients - 1.
std::shared_ptr<GamePlaySettings> MakeSettings(std::vector<std::pair<std::int32_t, std::int32_t>> idsAndItems,
                                               int gradients = 4) {
    auto s = std::make_shared<GamePlaySettings>();
    for (auto [id, items] : idsAndItems) {
        auto level = std::make_shared<LevelConfig>();
        level->id = id;
        level->name = "level" + std::to_string(id);
        level->itemsCount = items;
        s->levelsAll.push_back(level);
    }
    for (int i = 0; i < gradients; ++i) {
        auto g = std::make_shared<LevelGradientConfig>();
        g->Id = i;
        s->gradientsAll.push_back(g);
    }
    return s;
}

// The game data service as the host makes it, over a real store in the test's data folder. Each Launch()
// is a new process start: new store object on the same folder, new services.
class GamePlayDataServiceTest : public testsupport::EngineTest {
  protected:
    // The ids are out of order on purpose of the checks below: level 1 stands first and is the
    // default, level 0 has a rule of its own, and level 7 with three items is the one the JSON
    // constants describe.
    GamePlayDataServiceTest() : _settings(MakeSettings({{1, 3}, {2, 5}, {0, 4}, {7, 3}})) {}
    ~GamePlayDataServiceTest() override {
        // The services go before the store they use.
        if (_app) {
            engine::SceneObject::Destroy(_app);
        }
        PlayerStore::Install(nullptr);
    }

    // Creates and injects the services; runs them when `run`.
    GamePlayDataService& Launch(bool run = true) {
        if (_app) {
            engine::SceneObject::Destroy(_app);
        }
        // Closes the old store before another is opened on the same folder. What it stored stays
        // there for the new one to read, which is what makes a second launch a restart.
        PlayerStore::Install(nullptr);
        PlayerStore::Install(std::make_unique<KeyValueStore>(DataDir()));
        // Each launch has a new broker, so handlers subscribed before a restart hear nothing
        // afterwards.
        _broker = std::make_unique<SignalsBroker>();
        _app = &engine::SceneObject::Create("App");
        auto* prefs = &_app->AddComponent<PlayerPrefsService>();
        auto* data = &_app->AddComponent<PlayerDataService>();
        _service = &_app->AddComponent<GamePlayDataService>();
        // Drops the pointers to the services of the last launch.
        _map = InjectionMap();
        GenerateInjectionsMap({prefs, data, _service}, {_settings.get()}, _map);
        Injector injector(_map.Resolver());
        // All three are injected and initialized before any of them runs, and the game service
        // comes last because its run already reads and writes stored values.
        for (Vant::Games::Core::Service* s :
             std::vector<Vant::Games::Core::Service*>{prefs, data, _service}) {
            injector.Inject(s, true);
            s->Initialize(_broker.get());
        }
        if (run) {
            prefs->Run();
            data->Run();
            _service->Run();
        }
        return *_service;
    }

    KeyValueStore& Store() { return PlayerStore::Get(); }
    // Reads past the service, so a test sees the exact text that was written and not a record held
    // in memory.
    std::string Stored(std::int32_t levelId) {
        return Store().GetString(PlayerPrefsKeys::LevelProgressKey(levelId));
    }

    // Gives a live counter of the signals of type T. The first call for a type subscribes the
    // handler and later calls return the same counter, so no signal is counted twice. Call it
    // after Launch(), which makes the broker.
    template <typename T>
    int& Count() {
        // The handler keeps a reference to this entry. That holds because std::map does not move
        // its elements when others are added.
        auto& counter = _counts[typeid(T).name()];
        if (!_subscribed[typeid(T).name()]) {
            _subscribed[typeid(T).name()] = true;
            _broker->Subscribe<T>(Action<T>([&counter](const T&) { ++counter; }));
        }
        return counter;
    }

    // Launch() hands over a raw pointer to this, so a test that wants another catalogue replaces
    // it before launching.
    std::shared_ptr<GamePlaySettings> _settings;
    std::unique_ptr<SignalsBroker> _broker;
    InjectionMap _map;
    engine::SceneObject* _app = nullptr;
    GamePlayDataService* _service = nullptr;
    std::map<std::string, int> _counts;
    std::map<std::string, bool> _subscribed;
};

// The record a first read of level 7 makes. Tests compare it as text, so the order of the keys and
// the spacing count too.
const char* const FRESH_7 =
    R"({"id":7,"progress":[0,0,0],"sequence":[0,0,0],"itemsCount":3,"founded":0,"isPreviewDirty":true,)"
    R"("completedCount":1,"time":0,"lastFoundedTime":0,"hintShowUse":0})";
// Level 7 with two of its three items found, 2 and then 3. The 0 at the end is the free place, and
// founded agrees with the two filled ones.
const char* const EXAMPLE_7 =
    R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":true,)"
    R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})";

TEST_F(GamePlayDataServiceTest, IsMappedUnderItsInterfaceAndNamedPlainly) {
    Launch();
    // The cast gives the address of the interface part, which need not equal the address of the
    // whole service.
    EXPECT_EQ(_map.Get<IGamePlayDataService>(), static_cast<IGamePlayDataService*>(_service));
    EXPECT_EQ(_service->GetStatus(), ServiceStatus::Running);
    EXPECT_EQ(_service->ClassName(), "GamePlayDataService");
}

TEST_F(GamePlayDataServiceTest, RunStepBuildsLevelsRestoresTheLevelAndLoadsItsRecord) {
    auto& s = Launch();
    EXPECT_EQ(s.Levels(), (std::vector<std::int32_t>{1, 2, 0, 7}));
    EXPECT_EQ(s.LevelId(), 1);
    EXPECT_EQ(Store().GetInt("player_last_level", -1), 1);  // the default is written back
    EXPECT_EQ(s.CurrentLevelProgress(), LevelProgressData::Create(1, 3));
    EXPECT_FALSE(Stored(1).empty());

    EXPECT_TRUE(Store().SetInt("player_last_level", 7));
    EXPECT_TRUE(Store().SetString("level_progress_data_7", EXAMPLE_7));
    auto& again = Launch();
    EXPECT_EQ(again.LevelId(), 7);
    EXPECT_EQ(again.CurrentLevelProgress().ToJson(), EXAMPLE_7);
}

TEST_F(GamePlayDataServiceTest, RunStepSurvivesAStoredLevelTheCatalogueNoLongerHas) {
    Launch();
    EXPECT_TRUE(Store().SetInt("player_last_level", 99));
    auto& s = Launch();
    EXPECT_EQ(s.GetStatus(), ServiceStatus::Running);
    EXPECT_EQ(s.LevelId(), 1);
    EXPECT_EQ(Store().GetInt("player_last_level"), 1);
    EXPECT_EQ(s.CurrentLevelProgress().id, 1);
    EXPECT_TRUE(
        Logs().Contains("[GamePlayDataService] Stored last level 99 is not in the catalogue; level 1 is "
                        "current instead"));
}

TEST_F(GamePlayDataServiceTest, EmptyCatalogueIsAClearError) {
    // Set before Launch(), because the services receive the catalogue there.
    _settings = MakeSettings({});
    auto& s = Launch();
    // An empty catalogue does not stop the start: the run logs the error and still ends as
    // Running. The exception comes later, with the same text, when a record is asked for.
    EXPECT_EQ(s.GetStatus(), ServiceStatus::Running);
    EXPECT_TRUE(Logs().Contains(
        "[GamePlayDataService] GamePlaySettings.levelsAll is empty: there is no level to play"));
    try {
        s.LoadLevelProgress(1);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "GamePlaySettings.levelsAll is empty: there is no level to play");
    }
}

TEST_F(GamePlayDataServiceTest, UnknownLevelIdIsAClearError) {
    auto& s = Launch();
    // The unary plus turns both lambdas into plain function pointers, which gives the list one
    // element type to deduce.
    for (auto call : {+[](GamePlayDataService& g) { g.LoadLevelProgress(42); },
                      +[](GamePlayDataService& g) { g.ResetLevelProgress(42); }}) {
        try {
            call(s);
            // Unlike FAIL(), this does not leave the test, so the second call is tried even if the
            // first does not throw.
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "No level has id 42 in GamePlaySettings.levelsAll");
        }
    }
    // The id is refused before anything is written, so no stray record is left behind.
    EXPECT_FALSE(Store().HasKey("level_progress_data_42"));
}

TEST_F(GamePlayDataServiceTest, FirstReadCreatesAndStoresAFreshRecord) {
    auto& s = Launch();
    // Launching made a record for the current level 1 alone, so level 7 is still unread here.
    EXPECT_FALSE(Store().HasKey("level_progress_data_7"));
    // A read of a missing record also writes it: the fresh text is in the store right after this
    // call.
    LevelProgressData r = s.LoadLevelProgress(7);
    EXPECT_EQ(r.ToJson(), FRESH_7);
    EXPECT_EQ(Stored(7), FRESH_7);
    // Each load is a new object: changing one leaves the next load alone until it is saved.
    r.founded = 1;
    r.sequence[0] = 3;
    EXPECT_EQ(s.LoadLevelProgress(7).founded, 0);
    // The record carries its own id, which decides the key. One find and the sequence 3, 0, 0
    // agree, so the next load has nothing to mend.
    s.SaveLevelProgress(r);
    EXPECT_EQ(s.LoadLevelProgress(7), r);
}

TEST_F(GamePlayDataServiceTest, LevelZeroAlwaysStartsOver) {
    auto& s = Launch();
    LevelProgressData r = s.LoadLevelProgress(0);
    r.sequence = {4, 1, 0, 0};
    r.founded = 2;
    r.time = 17;
    s.SaveLevelProgress(r);
    // Loading level 0 clears the finds but keeps the time of 17, and the cleared record is saved
    // again, so the stored text matches what was returned.
    LevelProgressData loaded = s.LoadLevelProgress(0);
    EXPECT_EQ(loaded.founded, 0);
    EXPECT_EQ(loaded.sequence, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(loaded.time, 17);
    EXPECT_EQ(Stored(0), loaded.ToJson());
}

TEST_F(GamePlayDataServiceTest, CurrentRecordIsSharedChangedInPlaceAndSaved) {
    auto& s = Launch();
    s.SetLevelId(7);
    // Setting the id picks the level; this call makes its record the current one.
    s.LoadCurrentLevelProgress();
    LevelProgressData& current = s.CurrentLevelProgress();
    // The count before the increment is the index of the next free place, here 0.
    current.sequence[current.founded] = 2;
    ++current.founded;
    current.time = 41;
    // The service hands out its own record and no copy, so the changes above are what the save
    // below writes.
    EXPECT_EQ(&s.CurrentLevelProgress(), &current);
    s.SaveCurrentLevelProgress();
    EXPECT_EQ(Stored(7), current.ToJson());
    EXPECT_EQ(Store().GetInt("player_last_level"), 7);
}

TEST_F(GamePlayDataServiceTest, ResetKeepsTimeAndClearsFoundItemsAndHints) {
    auto& s = Launch();
    EXPECT_TRUE(Store().SetString("level_progress_data_7", EXAMPLE_7));
    s.SetLevelId(7);
    s.ResetLevelProgress(7);
    const char* const reset = R"({"id":7,"progress":[0,0,0],"sequence":[0,0,0],"itemsCount":3,"founded":0,)"
                              R"("isPreviewDirty":true,)"
                              R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":0})";
    EXPECT_EQ(Stored(7), reset);
    EXPECT_EQ(s.CurrentLevelProgress().ToJson(), reset);

    // Another level's reset does not touch the current record.
    EXPECT_TRUE(Store().SetString(
        "level_progress_data_2",
        R"({"id":2,"progress":[0,0,0,0,0],"sequence":[5,0,0,0,0],"itemsCount":5,"founded":1,)"
        R"("isPreviewDirty":false,"completedCount":1,"time":9,"lastFoundedTime":4,)"
        R"("hintShowUse":2})"));
    s.ResetLevelProgress(2);
    EXPECT_EQ(s.CurrentLevelProgress().id, 7);
    EXPECT_EQ(Stored(2),
              R"({"id":2,"progress":[0,0,0,0,0],"sequence":[0,0,0,0,0],"itemsCount":5,"founded":0,)"
              R"("isPreviewDirty":true,"completedCount":1,"time":9,"lastFoundedTime":4,"hintShowUse":0})");
}

TEST_F(GamePlayDataServiceTest, LevelNumberWrapsWhenALevelIsPicked) {
    std::vector<std::pair<std::int32_t, std::int32_t>> levels;
    for (int id = 101; id <= 120; ++id) {
        levels.emplace_back(id, 3);
    }
    _settings = MakeSettings(levels);
    auto& s = Launch();
    struct Case {
        std::int32_t number, id;
    };
    // With 20 levels the number counts round from 1: 21 becomes 1 and gives id 101, 40 becomes 20
    // and gives id 120, 45 becomes 5 and gives id 105.
    for (auto c : {Case{1, 101}, Case{20, 120}, Case{21, 101}, Case{40, 120}, Case{45, 105}}) {
        s.SetLevelNumber(c.number);
        EXPECT_EQ(Store().GetInt("player_level"), c.number);  // stored unwrapped
        // The service returns the number as stored; whoever picks a level has to wrap it first.
        const auto n = GamePlaySettings::WrapLevelNumber(s.LevelNumber(), s.Levels().size());
        EXPECT_EQ(_settings->GetLevelConfigByLevelNumber(n).id, c.id) << c.number;
    }
}

TEST_F(GamePlayDataServiceTest, GradientNumberReadsBackInsideTheList) {
    auto& s = Launch();
    EXPECT_EQ(s.GradientNumber(), 0);
    struct Case {
        std::int32_t stored, read;
    };
    for (auto c : {Case{3, 3}, Case{4, 0}, Case{5, 0}, Case{-1, 0}, Case{1, 1}}) {
        EXPECT_TRUE(Store().SetInt("player_gradient", c.stored));
        EXPECT_EQ(s.GradientNumber(), c.read) << c.stored;
    }
    // A completed level steps it by one: after the last gradient the next level uses the second.
    EXPECT_TRUE(Store().SetInt("player_gradient", 4));
    s.SetGradientNumber(s.GradientNumber() + 1);
    EXPECT_EQ(Store().GetInt("player_gradient"), 1);
    s.SetGradientNumber(9);
    EXPECT_EQ(Store().GetInt("player_gradient"), 9);  // stored unchanged
}

// The level number, the hint balance and the play time are read from the store, which is outside input:
// a negative or absurd value is repaired where it is read (stored, one warning naming its key), and the
// arithmetic the game does on them (one level more, a reward of hints, a second of play, a completion)
// cannot overflow.
TEST_F(GamePlayDataServiceTest, StoredNumbersOutOfRangeAreRepairedOnceAndCannotOverflow) {
    auto& s = Launch();
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MOST = IGamePlayDataService::MOST_STORED_NUMBER;
    struct Case {
        const char* key;
        std::int32_t stored;
        std::int32_t read;
        std::function<std::int32_t(GamePlayDataService&)> get;
    };
    const auto level = [](GamePlayDataService& d) { return d.LevelNumber(); };
    const auto hints = [](GamePlayDataService& d) { return d.HelpCount(); };
    const auto time = [](GamePlayDataService& d) { return d.Playtime(); };
    const Case cases[] = {
        {"player_level", 7, 7, level},   {"player_level", 0, 1, level},      {"player_level", -4, 1, level},
        {"player_level", MIN, 1, level}, {"player_level", MAX, MOST, level}, {"help_count", 3, 3, hints},
        {"help_count", -1, 0, hints},    {"help_count", MAX, MOST, hints},   {"playtime", 60, 60, time},
        {"playtime", -60, 0, time},      {"playtime", MAX, MOST, time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as " + std::to_string(c.stored));
        ASSERT_TRUE(Store().SetInt(c.key, c.stored));
        Logs().Clear();
        EXPECT_EQ(c.get(s), c.read);
        EXPECT_EQ(c.get(s), c.read);
        EXPECT_EQ(Store().GetInt(c.key, -7), c.read) << "the repair is stored";
        const auto warnings = Logs().Lines(engine::LogLevel::Warning);
        if (c.stored == c.read) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u) << "one warning";
            EXPECT_NE(warnings[0].find(std::string("'") + c.key + "'"), std::string::npos) << warnings[0];
        }
    }
    // Counting on from the limit stays within it, and a completion at the limit stores sound numbers.
    for (const char* key : {"player_level", "help_count", "level_completed_count"}) {
        ASSERT_TRUE(Store().SetInt(key, MAX));
    }
    ASSERT_TRUE(s.CompleteCurrentLevel(MAX));
    EXPECT_EQ(Store().GetInt("player_level"), MOST + 1);
    EXPECT_GE(Store().GetInt("help_count"), 0);
    EXPECT_LE(Store().GetInt("help_count"), MOST);
    EXPECT_GT(Store().GetInt("level_completed_count"), 0);
    s.AddCurrentLevelTime(MAX);
    s.AddCurrentLevelTime(MAX);
    EXPECT_EQ(s.CurrentLevelProgress().time, MAX);
}

TEST_F(GamePlayDataServiceTest, HelpCountStoresThenSignals) {
    auto& s = Launch();
    int& changed = Count<HelpCountChanged>();
    EXPECT_EQ(s.HelpCount(), 0);
    std::int32_t seen = -100;
    _broker->Subscribe<HelpCountChanged>(
        Action<HelpCountChanged>([&](const HelpCountChanged&) { seen = s.HelpCount(); }));
    s.SetHelpCount(5);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(seen, 5);
    s.SetHelpCount(-1);  // not clamped when set; read back (by the subscriber), it is repaired
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(Store().GetInt("help_count", -7), 0);
}

TEST_F(GamePlayDataServiceTest, StarsAreAddedToTheStoredBalanceAndNeverNegative) {
    auto& s = Launch();
    int& coins = Count<UpdateCoinsAmount>();
    EXPECT_TRUE(Store().SetInt("player_coins", 30));
    s.AddStars(-50, true);
    EXPECT_EQ(Store().GetInt("player_coins", -1), 0);
    EXPECT_EQ(coins, 1);
    s.AddStars(10, false);
    EXPECT_EQ(Store().GetInt("player_coins"), 10);
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(s.Stars(), 10);

    // Setting replaces the balance in memory only; reading goes back to the store.
    s.SetStars(500);
    EXPECT_EQ(Store().GetInt("player_coins"), 10);
    EXPECT_EQ(s.Stars(), 10);
    // The balance is added to the stored value, not to the one in memory.
    EXPECT_TRUE(Store().SetInt("player_coins", 7));
    s.AddStars(1, false);
    EXPECT_EQ(Store().GetInt("player_coins"), 8);

    // No overflow at either end.
    EXPECT_TRUE(Store().SetInt("player_coins", std::numeric_limits<std::int32_t>::max() - 1));
    s.AddStars(10, false);
    EXPECT_EQ(Store().GetInt("player_coins"), std::numeric_limits<std::int32_t>::max());
    s.AddStars(std::numeric_limits<std::int32_t>::min(), false);
    EXPECT_EQ(Store().GetInt("player_coins"), 0);
}

TEST_F(GamePlayDataServiceTest, PlainPropertiesAreNotStored) {
    auto& s = Launch();
    EXPECT_EQ(s.OpenTabReason(), "");
    s.SetOpenTabReason("change_tab");
    EXPECT_EQ(s.OpenTabReason(), "change_tab");
    s.SetCurrentLevelConfig(_settings->GetLevelConfigByLevelId(2));
    EXPECT_EQ(s.CurrentLevelConfig()->id, 2);
    // The contrast to the two values above: playtime goes to the store at once and outlives the
    // restart, while the reason and the level config start empty again.
    s.SetPlaytime(3600);
    EXPECT_EQ(Store().GetInt("playtime"), 3600);
    auto& next = Launch();
    EXPECT_EQ(next.OpenTabReason(), "");
    EXPECT_EQ(next.CurrentLevelConfig(), nullptr);
    EXPECT_EQ(next.Playtime(), 3600);
}

TEST_F(GamePlayDataServiceTest, EverythingStoredComesBackAfterARestart) {
    auto& s = Launch();
    s.SetLevelId(7);
    // Larger than the catalogue of four levels on purpose of the check below, where 25 has to come
    // back unwrapped.
    s.SetLevelNumber(25);
    s.SetGradientNumber(2);
    s.SetHelpCount(4);
    s.SetPlaytime(1234);
    s.AddStars(70, false);
    s.LoadCurrentLevelProgress();
    // Changes to the record stay in memory until the save below, unlike the setters above, which
    // store their value themselves. Together they make up exactly EXAMPLE_7.
    s.CurrentLevelProgress().sequence = {2, 3, 0};
    s.CurrentLevelProgress().founded = 2;
    s.CurrentLevelProgress().time = 41;
    s.CurrentLevelProgress().lastFoundedTime = 33;
    s.CurrentLevelProgress().hintShowUse = 1;
    s.SaveCurrentLevelProgress();

    auto& next = Launch();
    EXPECT_EQ(next.LevelId(), 7);
    EXPECT_EQ(next.CurrentLevelProgress().ToJson(), EXAMPLE_7);
    EXPECT_EQ(next.LevelNumber(), 25);
    EXPECT_EQ(next.GradientNumber(), 2);
    EXPECT_EQ(next.HelpCount(), 4);
    EXPECT_EQ(next.Playtime(), 1234);
    EXPECT_EQ(next.Stars(), 70);
}

TEST_F(GamePlayDataServiceTest, StoredTextThatIsNotAnObjectIsReplacedWithAWarning) {
    auto& s = Launch();
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"id":7,)", "it is not valid JSON"},
        {"[]", "it is not a JSON object"},
    };
    for (const auto& c : cases) {
        Logs().Clear();
        EXPECT_TRUE(Store().SetString("level_progress_data_7", c.text));
        LevelProgressData r = s.LoadLevelProgress(7);
        EXPECT_EQ(r.ToJson(), FRESH_7) << c.text;
        EXPECT_EQ(Stored(7), FRESH_7) << c.text;
        EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning),
                  std::vector<std::string>{
                      std::string("[GamePlayDataService] Stored progress 'level_progress_data_7' "
                                  "is not a progress record (") +
                      c.problem + "); a new record replaces it"});
    }
    // A value stored as another type reads as no text at all.
    Logs().Clear();
    EXPECT_TRUE(Store().SetInt("level_progress_data_7", 5));
    EXPECT_EQ(s.LoadLevelProgress(7).ToJson(), FRESH_7);
}

TEST_F(GamePlayDataServiceTest, StoredRecordThatIsNotWholeKeepsTheProgressItHolds) {
    auto& s = Launch();
    struct Case {
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":1,)"
         R"("completedCount":1,"time":300.0,"lastFoundedTime":33,"hintShowUse":1})",
         "[GamePlayDataService] Stored progress 'level_progress_data_7' was not whole; mended "
         "isPreviewDirty, "
         "time ('isPreviewDirty' 1 read as true; 'time' 300.0 read as 300); saved"},
        {R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":300,"lastFoundedTime":33,"hintShowUse":1})",
         "[GamePlayDataService] Stored progress 'level_progress_data_7' was not whole; mended founded "
         "(no 'founded'; founded 0 does not agree with 2 found items); saved"},
    };
    const char* const kept =
        R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":true,)"
        R"("completedCount":1,"time":300,"lastFoundedTime":33,"hintShowUse":1})";
    for (const auto& c : cases) {
        Logs().Clear();
        EXPECT_TRUE(Store().SetString("level_progress_data_7", c.text));
        EXPECT_EQ(s.LoadLevelProgress(7).ToJson(), kept) << c.text;
        EXPECT_EQ(Stored(7), kept) << c.text;
        EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning), std::vector<std::string>{c.warning});
        // Saved whole, so the next load is quiet.
        Logs().Clear();
        EXPECT_EQ(s.LoadLevelProgress(7).ToJson(), kept);
        EXPECT_TRUE(Logs().Lines(engine::LogLevel::Warning).empty());
    }
}

// A record whose item count is not its level's is played repaired but kept as stored (the level may be
// the one that is wrong): the player's finds are not trimmed away before they find again in that level.
// Other repairs are saved at once.
TEST_F(GamePlayDataServiceTest, StoredRecordThatDoesNotFitItsLevelIsRepairedAndSavedUnlessItsCountDiffers) {
    auto& s = Launch();
    struct Case {
        const char* text;
        const char* repaired;
        const char* problem;
        bool countDiffers = false;
    };
    const Case cases[] = {
        {R"({"id":7,"progress":[0,0],"sequence":[2,3],"itemsCount":2,"founded":2,"isPreviewDirty":false,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":false,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         "itemsCount 2 is not the level's 3; progress has 2 entries; sequence has 2 entries", true},
        // The next find writes at sequence[founded]: a count past the array would write outside it.
        {R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":3,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         EXAMPLE_7, "founded 3 does not agree with 2 found items"},
        {R"({"id":3,"progress":[0,0,0],"sequence":[2,2,7],"itemsCount":3,"founded":3,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         R"({"id":7,"progress":[0,0,0],"sequence":[2,0,0],"itemsCount":3,"founded":1,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         "id 3 is not the level's id 7; sequence holds ids outside 1..3; sequence repeats ids; founded 3 "
         "does "
         "not agree with 1 found items"},
    };
    for (const auto& c : cases) {
        Logs().Clear();
        EXPECT_TRUE(Store().SetString("level_progress_data_7", c.text));
        EXPECT_EQ(s.LoadLevelProgress(7).ToJson(), c.repaired);
        EXPECT_FALSE(Store().HasKey("level_progress_data_3"));
        if (c.countDiffers) {
            EXPECT_EQ(Stored(7), c.text) << "kept as stored";
            EXPECT_EQ(
                Logs().Lines(engine::LogLevel::Warning),
                std::vector<std::string>{std::string("[GamePlayDataService] Stored progress "
                                                     "'level_progress_data_7' holds 2 items but level 7 "
                                                     "has 3 (") +
                                         c.problem +
                                         "); played as the level is, and kept as stored "
                                         "until the next find"});
            // The next find in the level stores the record as it is played.
            s.SetLevelId(7);
            s.LoadCurrentLevelProgress();
            EXPECT_TRUE(s.RecordFind(1).stored);
            EXPECT_NE(Stored(7).find("\"itemsCount\":3"), std::string::npos) << Stored(7);
            continue;
        }
        EXPECT_EQ(Stored(7), c.repaired);
        EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning),
                  std::vector<std::string>{
                      std::string("[GamePlayDataService] Stored progress 'level_progress_data_7' "
                                  "did not fit level 7 (") +
                      c.problem + "); repaired"});
        // Once repaired, it loads quietly.
        Logs().Clear();
        EXPECT_EQ(s.LoadLevelProgress(7).ToJson(), c.repaired);
        EXPECT_TRUE(Logs().Lines(engine::LogLevel::Warning).empty());
    }
}

// Play changes the record only through the service: each find and hint is stored as it happens, and a
// find reports the seconds since the previous one for its event.
TEST_F(GamePlayDataServiceTest, FindsAndHintsAreStoredWhereTheRecordLives) {
    auto& s = Launch();
    s.SetLevelId(7);
    s.LoadCurrentLevelProgress();
    struct Step {
        std::int32_t secondsPlayed;  // added before the find
        std::int32_t itemId;
        std::int32_t expectedSincePrevious;
    };
    const Step steps[] = {{33, 2, 33}, {8, 3, 8}, {0, 1, 0}};
    for (const Step& step : steps) {
        s.AddCurrentLevelTime(step.secondsPlayed);
        const RecordedFind find = s.RecordFind(step.itemId);
        EXPECT_EQ(find.secondsSincePrevious, step.expectedSincePrevious) << "item " << step.itemId;
        EXPECT_TRUE(find.stored) << "item " << step.itemId;
    }
    s.RecordHintUse();
    EXPECT_TRUE(s.CurrentLevelProgress().IsCompleted());

    auto& next = Launch();
    const LevelProgressData& stored = next.CurrentLevelProgress();
    EXPECT_EQ(stored.sequence, (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_EQ(stored.founded, 3);
    EXPECT_EQ(stored.time, 41);
    EXPECT_EQ(stored.lastFoundedTime, 41);
    EXPECT_EQ(stored.hintShowUse, 1);
}

// A level whose compiled picture holds 16 cats while its settings record says 3: the count given before
// the record is loaded is the one read, played and completed with. What the player stored stays as stored
// until their next find there, whichever count it was stored with.
TEST_F(GamePlayDataServiceTest,
       ALevelWhoseCompiledCountDiffersIsPlayedAsCompiledAndItsRecordKeptUntilTheNextFind) {
    struct Case {
        const char* name;
        const char* stored;  // the record as an earlier run stored it
        std::int32_t founded;
        const char* warning;  // about the stored record; none when it fits the compiled level
    };
    const Case cases[] = {
        {"stored with the compiled count",
         R"({"id":7,"progress":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"sequence":[1,2,3,4,5,0,0,0,0,0,0,0,0,0,0,0],)"
         R"("itemsCount":16,"founded":5,"isPreviewDirty":true,"completedCount":1,"time":40,"lastFoundedTime":30,)"
         R"("hintShowUse":0})",
         5, nullptr},
        {"stored with the settings record's count", EXAMPLE_7, 2,
         "[GamePlayDataService] Stored progress 'level_progress_data_7' holds 3 items but level 7 has 16 "
         "(itemsCount 3 is not the level's 16; progress has 3 entries; sequence has 3 entries); played as "
         "the "
         "level is, and kept as stored until the next find"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        EXPECT_TRUE(Store().SetString("level_progress_data_7", c.stored));
        auto& s = Launch();
        Logs().Clear();
        s.SetLevelItemsCount(7, 16);
        s.SetLevelItemsCount(7, 16);  // the level started again: reported once
        EXPECT_EQ(s.LevelItemsCount(7), 16);
        EXPECT_EQ(s.LevelItemsCount(1), 3) << "other levels keep their record's count";
        s.SetLevelId(7);
        s.LoadCurrentLevelProgress();
        std::vector<std::string> warnings{
            "[GamePlayDataService] Level 7 (7_level7): its settings record names 3 items but its compiled "
            "level "
            "has 16; played as compiled"};
        if (c.warning != nullptr) {
            warnings.emplace_back(c.warning);
        }
        EXPECT_EQ(Logs().Lines(engine::LogLevel::Warning), warnings);
        EXPECT_EQ(s.CurrentLevelProgress().itemsCount, 16);
        EXPECT_EQ(s.CurrentLevelProgress().founded, c.founded) << "no find trimmed";
        EXPECT_EQ(Stored(7), c.stored) << "kept as stored until the next find";

        // Every compiled cat is found before the level is complete, each find stored as played.
        for (std::int32_t id = c.founded + 1; id <= 16; ++id) {
            EXPECT_FALSE(s.CurrentLevelProgress().IsCompleted()) << "before cat " << id;
            EXPECT_TRUE(s.RecordFind(id).stored);
            EXPECT_NE(Stored(7).find("\"itemsCount\":16"), std::string::npos) << Stored(7);
        }
        EXPECT_TRUE(s.CurrentLevelProgress().IsCompleted());
        EXPECT_TRUE(s.CompleteCurrentLevel(1));
        EXPECT_EQ(s.CurrentLevelProgress().itemsCount, 16) << "the level played again as compiled";
        EXPECT_EQ(s.CurrentLevelProgress().founded, 0);
        EXPECT_NE(Stored(7).find("\"sequence\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]"), std::string::npos)
            << Stored(7);
    }
}

// Plays the current level through: every item found, then the completion stored.
void PlayThrough(GamePlayDataService& s, std::int32_t levelNumber, std::int32_t levelId) {
    s.SetLevelNumber(levelNumber);
    s.SetLevelId(levelId);
    s.LoadCurrentLevelProgress();
    for (std::int32_t item = 1; item <= s.CurrentLevelProgress().itemsCount; ++item) {
        static_cast<void>(s.RecordFind(item));
    }
    ASSERT_TRUE(s.CurrentLevelProgress().IsCompleted());
    ASSERT_TRUE(s.CompleteCurrentLevel(1));
}

// A completed level leads on to the next level after it, in catalogue order and wrapping round, that is not
// completed; the number moves on so that it plays that level and the rounds already played are kept. The
// completion that leaves no level unfinished says so and leads to the first level of the next round; once
// every level is done, a replay leads to the next level in order.
TEST_F(GamePlayDataServiceTest, ACompletedLevelLeadsOnToTheNextUnfinishedOne) {
    _settings = MakeSettings({{1, 2}, {2, 3}, {3, 2}, {4, 1}, {5, 2}});
    struct Case {
        const char* name;
        std::vector<std::int32_t> completedBefore;  // by their marks, as earlier runs stored them
        std::int32_t levelNumber;                   // the number the level is played as
        std::int32_t levelId;
        std::int32_t nextNumber;
        std::int32_t nextLevelId;
        bool finishedCatalogue;
    };
    const Case cases[] = {
        {"none completed: the next in order", {}, 1, 1, 2, 2, false},
        {"the ones after it completed are passed over", {2, 3}, 1, 1, 4, 4, false},
        {"wrapping round past the end", {5, 1}, 4, 4, 7, 2, false},
        {"a level completed earlier, played again", {1, 2, 3}, 2, 2, 4, 4, false},
        {"a later round keeps its rounds", {}, 13, 3, 14, 4, false},
        {"the last one still to do: every level done, start again", {1, 2, 4, 5}, 3, 3, 6, 1, true},
        {"the last one to do is the first", {2, 3, 4, 5}, 1, 1, 6, 1, true},
        {"all done already: the next in order", {1, 2, 3, 4, 5}, 8, 3, 9, 4, false},
        {"all done already, at the end: wraps to the first", {1, 2, 3, 4, 5}, 10, 5, 11, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerStore::Install(nullptr);
        std::filesystem::remove_all(DataDir());
        Launch();
        for (std::int32_t id : c.completedBefore) {
            ASSERT_TRUE(Store().SetInt(CompletedLevels::Key(id), 1));
        }
        auto& s = Launch();
        EXPECT_FALSE(s.LastCompletion());
        PlayThrough(s, c.levelNumber, c.levelId);
        EXPECT_EQ(s.LevelNumber(), c.nextNumber);
        ASSERT_TRUE(s.LastCompletion());
        EXPECT_EQ(s.LastCompletion()->levelId, c.levelId);
        EXPECT_EQ(s.LastCompletion()->levelNumber, c.levelNumber) << "the number the finish dialog names";
        EXPECT_EQ(s.LastCompletion()->finishedCatalogue, c.finishedCatalogue);
        EXPECT_TRUE(s.IsLevelCompleted(c.levelId));

        // What is stored is the level number alone, as before: a new start plays the level it names.
        auto& after = Launch();
        EXPECT_EQ(after.LevelNumber(), c.nextNumber);
        const std::int32_t n = GamePlaySettings::WrapLevelNumber(after.LevelNumber(), after.Levels().size());
        EXPECT_EQ(_settings->GetLevelConfigByLevelNumber(n).id, c.nextLevelId);
        EXPECT_FALSE(after.LastCompletion()) << "a completion is told of in the run it happened in";
    }
}

// Playing on as the game offers, after two levels were played out of order from the lobby, visits each
// level still to do once; the last of them says the catalogue is done and leads to the first level, and a
// replay after that goes on in order. The lobby's search from the current level agrees.
TEST_F(GamePlayDataServiceTest, PlayingAsOfferedVisitsEveryLevelLeftOnceThenStartsAgain) {
    _settings = MakeSettings({{1, 2}, {2, 3}, {3, 2}, {4, 1}, {5, 2}});
    auto& s = Launch();
    PlayThrough(s, 2, 2);
    PlayThrough(s, 4, 4);
    EXPECT_EQ(s.NextUnfinishedLevelId(4, true), 5);
    EXPECT_EQ(s.NextUnfinishedLevelId(2, true), 3);
    EXPECT_EQ(s.NextUnfinishedLevelId(3, true), 3) << "an unfinished current level is the next";
    EXPECT_EQ(s.NextUnfinishedLevelId(3, false), 5);
    EXPECT_EQ(s.NextUnfinishedLevelId(99, true), 1) << "an unknown id searches from the first";
    const auto offered = [&] {
        return _settings->GetLevelConfigByLevelNumber(GamePlaySettings::WrapLevelNumber(s.LevelNumber(), 5))
            .id;
    };
    std::vector<std::int32_t> played;
    std::vector<bool> finished;
    for (int k = 0; k < 4; ++k) {
        played.push_back(offered());
        PlayThrough(s, s.LevelNumber(), played.back());
        finished.push_back(s.LastCompletion()->finishedCatalogue);
    }
    EXPECT_EQ(played, (std::vector<std::int32_t>{5, 1, 3, 1}));
    EXPECT_EQ(finished, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(offered(), 2);
    EXPECT_EQ(s.LevelNumber(), 12) << "5, 6, 8, then 11 (the next round's first), then 12";
    EXPECT_EQ(s.NextUnfinishedLevelId(1, true), std::nullopt);
}

// Asking whether a level is completed stores nothing for a level never opened; a record holding every item
// found (the lobby's developer command writes such records) counts as completed without a mark.
TEST_F(GamePlayDataServiceTest, CompletionIsReadFromTheMarkOrAWholeRecordAndAskingStoresNothing) {
    auto& s = Launch();
    EXPECT_FALSE(s.IsLevelCompleted(2));
    EXPECT_EQ(Stored(2), "") << "no record made by asking";
    LevelProgressData record = s.LoadLevelProgress(2);
    record.founded = record.itemsCount;
    for (std::int32_t i = 0; i < record.itemsCount; ++i) {
        record.sequence[static_cast<std::size_t>(i)] = i + 1;
    }
    ASSERT_TRUE(s.SaveLevelProgress(record));
    EXPECT_TRUE(s.IsLevelCompleted(2));
    EXPECT_FALSE(s.IsLevelCompleted(7));
    ASSERT_TRUE(Store().SetInt(CompletedLevels::Key(7), 1));
    EXPECT_TRUE(s.IsLevelCompleted(7));
    EXPECT_EQ(s.NextUnfinishedLevelId(1, false), 0) << "levels 2 and 7 are done; 0 is next in order";
}

}  // namespace
