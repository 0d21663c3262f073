/*
 * Checks two storage services over a real store on disk: one passes typed values through, and the
 * other builds the player's counters and flags on top of it. The fixture creates, maps, injects
 * and runs them itself, without a host. Tests write through a service and read the store directly,
 * or the reverse, which pins down the stored form as well as the value returned. Restart()
 * replaces the store object but keeps the services, so they must reach the current store each time
 * they use it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "core/signals_broker.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_keys.h"
#include "core/storage/player_prefs_service.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/player_store.h"
#include "support/engine_fixture.h"

namespace Vant::Games::Core::Services {
namespace {

using engine::KeyValueStore;
using engine::PlayerStore;

// The services as the host makes them: components of "App", injected from the map, initialised and run,
// over a real store in the test's data folder.
class PlayerStorageTest : public testsupport::EngineTest {
  protected:
    // The order matters: the store is opened before the services that use it are made, and the map
    // is filled before the injector resolves from it.
    PlayerStorageTest() {
        OpenStore();
        auto& app = engine::SceneObject::Create("App");
        _prefs = &app.AddComponent<PlayerPrefsService>();
        _data = &app.AddComponent<PlayerDataService>();
        GenerateInjectionsMap({_prefs, _data}, {}, _map);
        Injector injector(_map.Resolver());
        // Gives _data its IPlayerPrefsService from the map; without this its properties throw, as
        // the last test shows.
        injector.Inject(_data, true);
        // _prefs comes first, so it is already running when the service that reads through it is
        // initialised.
        for (Service* s : std::vector<Service*>{_prefs, _data}) {
            s->Initialize(&_broker);
            s->Run();
        }
    }
    // The store is installed globally, so it is removed here and does not carry over into the next
    // test.
    ~PlayerStorageTest() override { PlayerStore::Install(nullptr); }

    void OpenStore() { PlayerStore::Install(std::make_unique<KeyValueStore>(DataDir())); }
    // A new launch: the store object is closed and a new one opens the same folder.
    void Restart() {
        // Closes the old store first. OpenStore() builds the new object before Install receives
        // it, so without this line two stores would be open on the same folder for a moment.
        PlayerStore::Install(nullptr);
        OpenStore();
    }
    KeyValueStore& Store() { return PlayerStore::Get(); }

    SignalsBroker _broker;
    InjectionMap _map;
    PlayerPrefsService* _prefs = nullptr;
    PlayerDataService* _data = nullptr;
};

TEST_F(PlayerStorageTest, ServicesAreMappedUnderTheirInterfacesAndRun) {
    // The casts convert to the interface pointer, whose address may differ from that of the whole
    // object, so like is compared with like.
    EXPECT_EQ(_map.Get<IPlayerPrefsService>(), static_cast<IPlayerPrefsService*>(_prefs));
    EXPECT_EQ(_map.Get<IPlayerDataService>(), static_cast<IPlayerDataService*>(_data));
    EXPECT_EQ(_prefs->GetStatus(), ServiceStatus::Running);
    EXPECT_EQ(_data->GetStatus(), ServiceStatus::Running);
    EXPECT_EQ(_prefs->ClassName(), "Vant.Games.Core.Services.PlayerPrefsService");
    EXPECT_EQ(_data->ClassName(), "Vant.Games.Core.Services.PlayerDataService");
}

TEST_F(PlayerStorageTest, PrefsPassValuesToTheStoreOneToOne) {
    // For a missing key each getter returns the caller's default.
    EXPECT_FALSE(_prefs->HasKey("k"));
    EXPECT_EQ(_prefs->GetInt("k", 7), 7);
    EXPECT_EQ(_prefs->GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(_prefs->GetString("k", "none"), "none");

    _prefs->SetInt("i", -12);
    _prefs->SetFloat("f", 0.25f);
    _prefs->SetString("s", R"({"a":1})");
    _prefs->SetBool("b", true);
    EXPECT_TRUE(_prefs->HasKey("i"));
    EXPECT_EQ(Store().GetInt("i"), -12);
    EXPECT_EQ(Store().GetFloat("f"), 0.25f);
    EXPECT_EQ(Store().GetString("s"), R"({"a":1})");
    // A bool is stored as the integer 1 or 0.
    EXPECT_EQ(Store().GetInt("b"), 1);
    EXPECT_EQ(_prefs->GetInt("i", 0), -12);
    EXPECT_EQ(_prefs->GetFloat("f", 0), 0.25f);
    EXPECT_EQ(_prefs->GetString("s", ""), R"({"a":1})");
    _prefs->SetBool("b", false);
    // The default of 9 shows that false is written as a real 0 and that the entry is not removed.
    EXPECT_EQ(Store().GetInt("b", 9), 0);
}

TEST_F(PlayerStorageTest, GetBoolIsTheStoredIntegerNotZero) {
    EXPECT_TRUE(Store().SetInt("zero", 0));
    EXPECT_TRUE(Store().SetInt("five", 5));
    EXPECT_TRUE(Store().SetInt("minus", -1));
    // Text is not converted: the key exists, but GetBool treats it like a missing one and returns
    // the default, as the two "text" cases expect.
    EXPECT_TRUE(Store().SetString("text", "1"));
    struct Case {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // For "zero", "five" and "minus" the default is the opposite of the expected result, so a
    // returned default cannot pass for the stored value. For example, "minus" holds -1, which is
    // not zero, and must read true although its default is false.
    const Case cases[] = {
        {"missing", true, true}, {"missing", false, false}, {"zero", true, false},  {"five", false, true},
        {"minus", false, true},  {"text", true, true},      {"text", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_prefs->GetBool(c.key, c.defaultValue), c.expected)
            << c.key << " default " << c.defaultValue;
    }
}

TEST_F(PlayerStorageTest, FirstLaunchIsStoredInverted) {
    EXPECT_TRUE(_data->IsFirstLaunch());
    // Reading the property must not create the entry.
    EXPECT_FALSE(Store().HasKey(PlayerPrefsKeys::IS_FIRST_LAUNCH));

    _data->SetIsFirstLaunch(false);
    // The entry records that a first launch has taken place: setting false writes 1, and setting
    // true writes 0. A store without the key therefore counts as a first launch.
    EXPECT_EQ(Store().GetInt("is_first_launch", -1), 1);
    EXPECT_FALSE(_data->IsFirstLaunch());
    Restart();
    EXPECT_FALSE(_data->IsFirstLaunch());

    _data->SetIsFirstLaunch(true);
    EXPECT_EQ(Store().GetInt("is_first_launch", -1), 0);
    EXPECT_TRUE(_data->IsFirstLaunch());
}

TEST_F(PlayerStorageTest, EachPropertyIsOneStoreEntryWithItsDefault) {
    struct IntProperty {
        const char* key;
        std::function<std::int32_t()> get;
        std::function<void(std::int32_t)> set;
    };
    // The keys are spelled out and not taken from PlayerPrefsKeys, so a changed constant fails
    // here. Under a changed key, values already stored would no longer be found.
    const IntProperty ints[] = {
        {"first_launch_timestamp", [&] { return _data->FirstLaunchTimeStamp(); },
         [&](std::int32_t v) { _data->SetFirstLaunchTimeStamp(v); }},
        {"sessions_count", [&] { return _data->SessionsCount(); },
         [&](std::int32_t v) { _data->SetSessionsCount(v); }},
        {"level_count", [&] { return _data->LevelStartedCount(); },
         [&](std::int32_t v) { _data->SetLevelStartedCount(v); }},
        {"level_completed_count", [&] { return _data->LevelCompletedCount(); },
         [&](std::int32_t v) { _data->SetLevelCompletedCount(v); }},
    };
    for (const auto& p : ints) {
        EXPECT_EQ(p.get(), 0) << p.key;
        // Counts are range-checked where they are read (a time stamp may be any positive number).
        const std::int32_t value = p.key == std::string("first_launch_timestamp") ? 1700000000 : 1700000;
        p.set(value);
        EXPECT_EQ(Store().GetInt(p.key), value) << p.key;
        EXPECT_EQ(p.get(), value) << p.key;
    }

    struct BoolProperty {
        const char* key;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    const BoolProperty bools[] = {
        {"is_tutorial_completed", [&] { return _data->IsTutorialComplete(); },
         [&](bool v) { _data->SetIsTutorialComplete(v); }},
        {"is_gdpr_applied", [&] { return _data->IsGdprApplied(); },
         [&](bool v) { _data->SetIsGdprApplied(v); }},
    };
    for (const auto& p : bools) {
        EXPECT_FALSE(p.get()) << p.key;
        p.set(true);
        // The default of -1 tells a missing entry apart from a stored 0.
        EXPECT_EQ(Store().GetInt(p.key, -1), 1) << p.key;
        EXPECT_TRUE(p.get()) << p.key;
        EXPECT_TRUE(Store().SetInt(p.key, 3));  // any non-zero integer reads as true
        EXPECT_TRUE(p.get()) << p.key;
    }
}

TEST_F(PlayerStorageTest, CompletedCountSubscribersHearTheNewValueBeforeItIsStored) {
    // Set before anyone subscribes, so it adds no call and leaves an old value of 4 for the first
    // handler to see.
    _data->SetLevelCompletedCount(4);
    std::vector<std::string> calls;
    // Both delegates are kept in variables, since Unsubscribe needs the one that was subscribed.
    // This handler reads the property back while the event is being raised.
    auto first = engine::Delegate<void(std::int32_t)>([&](std::int32_t v) {
        calls.push_back("first " + std::to_string(v) + " stored " +
                        std::to_string(_data->LevelCompletedCount()));
    });
    auto second = engine::Delegate<void(std::int32_t)>(
        [&](std::int32_t v) { calls.push_back("second " + std::to_string(v)); });
    _data->OnLevelCompletedCountChanged().Subscribe(first);
    _data->OnLevelCompletedCountChanged().Subscribe(second);

    _data->SetLevelCompletedCount(5);
    _data->SetLevelCompletedCount(5);  // the same value raises again
    // In the first call the handler gets 5 while the store still holds 4; in the second both are
    // 5. Subscribers run in the order they subscribed.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first 5 stored 4", "second 5", "first 5 stored 5", "second 5"}));
    EXPECT_EQ(_data->LevelCompletedCount(), 5);

    calls.clear();
    _data->OnLevelCompletedCountChanged().Unsubscribe(first);
    _data->SetLevelCompletedCount(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 6"}));
}

TEST_F(PlayerStorageTest, ACompletedCountSubscriberThatFailsDoesNotLoseTheCount) {
    _data->SetLevelCompletedCount(4);
    auto failing = engine::Delegate<void(std::int32_t)>(
        [](std::int32_t) { throw std::runtime_error("listener failed"); });
    _data->OnLevelCompletedCountChanged().Subscribe(failing);
    // The event is raised before the value is stored, so a throwing listener could prevent the
    // write. The setter must pass the exception on to its caller and still store 5.
    EXPECT_THROW(_data->SetLevelCompletedCount(5), std::runtime_error);
    EXPECT_EQ(_data->LevelCompletedCount(), 5);
}

// A count read from the store is outside input: a hand-edited file, another build, a value at a limit.
// Each is range-checked where it is read: a negative or absurd one is repaired (stored again) with one
// warning naming its key, and one more than the largest value read cannot overflow.
TEST_F(PlayerStorageTest, StoredCountsOutOfRangeAreRepairedOnceWithAWarning) {
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    struct Getter {
        const char* key;
        // Takes the service as a parameter, so the lambdas in the table need no captures.
        std::function<std::int32_t(PlayerDataService&)> read;
    };
    const Getter getters[] = {
        {PlayerPrefsKeys::SESSIONS_COUNT, [](PlayerDataService& d) { return d.SessionsCount(); }},
        {PlayerPrefsKeys::LEVEL_COMPLETED_COUNT,
         [](PlayerDataService& d) { return d.LevelCompletedCount(); }},
        {PlayerPrefsKeys::LEVEL_COUNT, [](PlayerDataService& d) { return d.LevelStartedCount(); }},
        {PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP,
         [](PlayerDataService& d) { return d.FirstLaunchTimeStamp(); }},
    };
    struct Case {
        std::int32_t stored;
        std::int32_t read;  // -1: the stored value as it is
        bool repaired;
    };
    // -1 and the smallest integer are both repaired to 0. For the largest integer, -2 stands for a
    // repaired value that is not fixed here; only its bounds are checked below.
    const Case cases[] = {{5, -1, false}, {0, -1, false}, {-1, 0, true}, {MIN, 0, true}, {MAX, -2, true}};
    for (const Getter& g : getters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(g.key) + " stored as " + std::to_string(c.stored));
            const bool timestamp = std::string(g.key) == PlayerPrefsKeys::FIRST_LAUNCH_TIMESTAMP;
            // Written straight to the store, past the setters, as an outside change would be.
            ASSERT_TRUE(Store().SetInt(g.key, c.stored));
            // Drops the lines of earlier cases, so the warning count below belongs to this case
            // alone.
            Logs().Clear();
            const std::int32_t got = g.read(*_data);
            // The exemption covers only the upper end: a negative time stamp is still repaired to
            // 0.
            const bool repaired = c.repaired && !(timestamp && c.stored == MAX);  // a time stamp may be any
            if (!repaired) {
                EXPECT_EQ(got, c.stored);
                EXPECT_TRUE(Logs().Lines(engine::LogLevel::Warning).empty());
                continue;
            }
            if (c.read >= 0) {
                EXPECT_EQ(got, c.read);
            } else {
                EXPECT_GE(got, 0);
                // MAX / 2 is 1073741823, so a repaired count can still be raised about a thousand
                // million times before it reaches the limit.
                EXPECT_LT(got, MAX / 2) << "room to count on without overflow";
            }
            // The repaired value is never negative, so the default of -7 cannot match it if the
            // entry is missing.
            EXPECT_EQ(Store().GetInt(g.key, -7), got) << "the repair is stored";
            // This second read comes before the warnings are counted, so a single warning also
            // proves that the repaired value is not reported again.
            EXPECT_EQ(g.read(*_data), got);
            const auto warnings = Logs().Lines(engine::LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u) << "one warning";
            // The quotes are part of the search, so the whole key must be named and not just a
            // part of a longer one.
            EXPECT_NE(warnings[0].find(std::string("'") + g.key + "'"), std::string::npos) << warnings[0];
        }
    }
}

TEST_F(PlayerStorageTest, ValuesSurviveANewStoreOnTheSameFolder) {
    _data->SetIsFirstLaunch(false);
    _data->SetSessionsCount(3);
    _data->SetIsGdprApplied(true);
    _prefs->SetFloat("volume", 0.75f);
    _prefs->SetString("game_options", R"({"music":false})");
    // Read back within the run without Save().
    EXPECT_EQ(_data->SessionsCount(), 3);

    // No Save() has been called so far: closing the store object must be enough for the values to
    // be found in the folder.
    Restart();
    EXPECT_FALSE(_data->IsFirstLaunch());
    EXPECT_EQ(_data->SessionsCount(), 3);
    EXPECT_TRUE(_data->IsGdprApplied());
    EXPECT_EQ(_prefs->GetFloat("volume", 0), 0.75f);
    EXPECT_EQ(_prefs->GetString("game_options", ""), R"({"music":false})");

    _prefs->Save();
    // Written after Save(), and must survive the next restart as well.
    _data->SetSessionsCount(4);
    Restart();
    EXPECT_EQ(_data->SessionsCount(), 4);
}

TEST_F(PlayerStorageTest, DataServiceWithoutPrefsSaysSo) {
    // Added outside the fixture's injection, so this instance has no IPlayerPrefsService.
    auto& other = engine::SceneObject::Create("Other").AddComponent<PlayerDataService>();
    // Caught by hand because the message is checked too; an exception of another type would leave
    // the test and fail it.
    try {
        other.SessionsCount();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "PlayerDataService is used before its IPlayerPrefsService was injected");
    }
}

}  // namespace
}  // namespace Vant::Games::Core::Services
