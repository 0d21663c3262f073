// A find saved while the disk fails: the game's data service writes the level's record through the
// preferences service to the store; with a SQLite VFS that fails the write, the failure is an error line,
// the finds saved before stay, the game keeps running and the next find saves.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "core/signals_broker.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/player_store.h"
#include "game/game_play_data_service.h"
#include "game/player_prefs_keys.h"
#include "support/engine_fixture.h"
#include "support/fault_vfs.h"

namespace {

using engine::KeyValueStore;
using engine::LogLevel;
using engine::PlayerStore;
using testsupport::FaultOp;
using testsupport::FaultVfs;
using Vant::Games::Core::GenerateInjectionsMap;
using Vant::Games::Core::InjectionMap;
using Vant::Games::Core::Injector;
using Vant::Games::Core::SignalsBroker;
using Vant::Games::Core::Services::PlayerDataService;
using Vant::Games::Core::Services::PlayerPrefsService;

// The catalogue is a single level with id 3 and four items, so four calls of Find() complete it. A
// test may end a launch itself, and then it must set _app to null.
class GamePlayDataServiceFaultTest : public testsupport::EngineTest {
  protected:
    GamePlayDataServiceFaultTest() : _settings(std::make_shared<GamePlaySettings>()) {
        auto level = std::make_shared<LevelConfig>();
        level->id = 3;
        level->name = "kitchen";
        level->itemsCount = 4;
        _settings->levelsAll.push_back(level);
        _settings->gradientsAll.push_back(std::make_shared<LevelGradientConfig>());
    }
    // The services live on the app object and write to the store, so the object goes first. A null
    // _app means the test has already destroyed it.
    ~GamePlayDataServiceFaultTest() override {
        if (_app) {
            engine::SceneObject::Destroy(_app);
        }
        PlayerStore::Install(nullptr);
    }

    // A process start: a new store object on the test's data folder and new services over it.
    GamePlayDataService& Launch() {
        if (_app) {
            engine::SceneObject::Destroy(_app);
        }
        // The old store is dropped first; otherwise the new one would be opened on the same folder
        // while the old one is still installed.
        PlayerStore::Install(nullptr);
        PlayerStore::Install(std::make_unique<KeyValueStore>(DataDir()));
        _broker = std::make_unique<SignalsBroker>();
        _app = &engine::SceneObject::Create("App");
        auto* prefs = &_app->AddComponent<PlayerPrefsService>();
        auto* data = &_app->AddComponent<PlayerDataService>();
        auto* service = &_app->AddComponent<GamePlayDataService>();
        // The map of the last launch points at services that are destroyed by now, so it starts
        // empty.
        _map = InjectionMap();
        GenerateInjectionsMap({prefs, data, service}, {_settings.get()}, _map);
        Injector injector(_map.Resolver());
        // Every service is injected and initialized before the first one runs. The order goes from
        // the preferences up to the game service, which saves through them.
        for (Vant::Games::Core::Service* s : std::vector<Vant::Games::Core::Service*>{prefs, data, service}) {
            injector.Inject(s, true);
            s->Initialize(_broker.get());
        }
        prefs->Run();
        data->Run();
        service->Run();
        return *service;
    }

    // Records a find as play does: the item goes to sequence[founded], then the count goes up,
    // then the record is saved. The second find thus lands at index 1. The level must have a place
    // left, or the index would pass the end of the array.
    static void Find(GamePlayDataService& s, std::int32_t item) {
        LevelProgressData& r = s.CurrentLevelProgress();
        r.sequence[static_cast<std::size_t>(r.founded)] = item;
        ++r.founded;
        s.SaveCurrentLevelProgress();
    }

    // Kept here because the injection map is given just the raw pointer.
    std::shared_ptr<GamePlaySettings> _settings;
    std::unique_ptr<SignalsBroker> _broker;
    InjectionMap _map;
    engine::SceneObject* _app = nullptr;
};

TEST_F(GamePlayDataServiceFaultTest, AFindTheDiskRefusesIsReportedAndTheNextFindSaves) {
    const std::string key = PlayerPrefsKeys::LevelProgressKey(3);
    // Each case starts from an empty data folder, so the finds of one case cannot reach the next.
    for (const auto& [op, code] : std::vector<std::pair<FaultOp, int>>{
             {FaultOp::Write, SQLITE_IOERR}, {FaultOp::Write, SQLITE_FULL}, {FaultOp::Lock, SQLITE_IOERR}}) {
        SCOPED_TRACE(std::string(testsupport::FaultOpName(op)) + " fails with " + sqlite3_errstr(code));
        // The store is closed before its folder is deleted.
        PlayerStore::Install(nullptr);
        std::filesystem::remove_all(DataDir());
        std::string savedBefore;
        {
            // The VFS is made before Launch() opens the store and outlives it, as the block
            // destroys it last.
            FaultVfs vfs;
            auto& s = Launch();
            s.SetLevelId(3);
            s.LoadCurrentLevelProgress();
            Find(s, 2);
            savedBefore = PlayerStore::Get().GetString(key);
            ASSERT_NE(savedBefore.find("\"founded\":1"), std::string::npos) << savedBefore;
            // Clears the lines of the launch and the first find, so the count below covers the
            // refused find alone.
            Logs().Clear();

            // The fault hits the first such operation from here on and is then used up, which is
            // why the find after this one can succeed.
            vfs.Arm(op, 1, code);
            Find(s, 4);
            EXPECT_EQ(vfs.Injected(), 1);
            const auto errors = Logs().Lines(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u) << "the failed find is reported";
            EXPECT_NE(errors[0].find("could not store '" + key + "'"), std::string::npos) << errors[0];
            // Memory and store differ now: the record in memory has two finds, the stored text
            // still has one.
            EXPECT_EQ(PlayerStore::Get().GetString(key), savedBefore) << "the find before is kept";
            EXPECT_EQ(s.CurrentLevelProgress().founded, 2) << "the game plays on with both finds";

            // The whole record is written each time, so this save brings the store level with
            // memory without any retry of the refused one.
            Find(s, 1);  // the next find saves the whole record, the refused find with it
            EXPECT_EQ(Logs().Lines(LogLevel::Error).size(), 1u);
            // The store closes while its VFS is still there.
            engine::SceneObject::Destroy(_app);
            // Keeps Launch() and the destructor from destroying the object a second time.
            _app = nullptr;
            PlayerStore::Install(nullptr);
        }
        // This launch runs after the fault VFS is gone and reads what really reached the disk.
        auto& again = Launch();
        LevelProgressData r = again.LoadLevelProgress(3);
        EXPECT_EQ(r.founded, 3);
        // The finds stand in the order they were made; the 0 is the place of the item not found
        // yet.
        EXPECT_EQ(r.sequence, (std::vector<std::int32_t>{2, 4, 1, 0}));
        engine::SceneObject::Destroy(_app);
        _app = nullptr;
    }
}

// A completion the disk refuses part way stores none of it: the finds stay, the level is not counted done.
TEST_F(GamePlayDataServiceFaultTest, ACompletionTheDiskRefusesStoresNoneOfIt) {
    for (const auto& [nth, code] : std::vector<std::pair<int, int>>{{1, SQLITE_IOERR}, {1, SQLITE_FULL}}) {
        SCOPED_TRACE(std::string("write ") + std::to_string(nth) + " fails with " + sqlite3_errstr(code));
        PlayerStore::Install(nullptr);
        std::filesystem::remove_all(DataDir());
        {
            FaultVfs vfs;
            auto& s = Launch();
            s.SetLevelId(3);
            s.LoadCurrentLevelProgress();
            s.SetHelpCount(5);
            // Four finds for four items, which is what makes the record count as completed.
            for (std::int32_t item : {2, 4, 1, 3}) {
                Find(s, item);
            }
            ASSERT_TRUE(s.CurrentLevelProgress().IsCompleted());
            Logs().Clear();
            vfs.Arm(FaultOp::Write, nth, code);
            // The refusal comes back as a false result as well as an error line, so the caller can
            // tell that nothing was stored.
            EXPECT_FALSE(s.CompleteCurrentLevel(1));
            EXPECT_EQ(vfs.Injected(), 1);
            EXPECT_FALSE(Logs().Lines(LogLevel::Error).empty());
            engine::SceneObject::Destroy(_app);
            _app = nullptr;
            PlayerStore::Install(nullptr);
        }
        // A new start sees the state from before the completion: four finds, level number 1, help
        // count 5 and no completed level.
        auto& again = Launch();
        EXPECT_EQ(again.LoadLevelProgress(3).founded, 4) << "the finds stay";
        EXPECT_EQ(again.LevelNumber(), 1);
        EXPECT_EQ(again.HelpCount(), 5);
        EXPECT_EQ(PlayerStore::Get().GetInt("level_completed_count", 0), 0);
        // Without a fault the whole completion is stored.
        again.SetLevelId(3);
        // Completion works on the current record, so the stored one with its four finds is made
        // current first.
        again.LoadCurrentLevelProgress();
        EXPECT_TRUE(again.CompleteCurrentLevel(1));
        // The same call now changes four stored things together: the finds go back to 0, the level
        // number goes to 2, the help count to 6 and the completed count to 1.
        EXPECT_EQ(again.LoadLevelProgress(3).founded, 0);
        EXPECT_EQ(again.LevelNumber(), 2);
        EXPECT_EQ(again.HelpCount(), 6);
        EXPECT_EQ(PlayerStore::Get().GetInt("level_completed_count", 0), 1);
        engine::SceneObject::Destroy(_app);
        _app = nullptr;
    }
}

}  // namespace
