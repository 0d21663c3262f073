#pragma once
// The platform services as the game runs them: the real host started by the engine with its fixed
// registry order, over a real store in the test's data folder, settings records and text tables in the
// test's own assets folder, the main loop stepped with a controlled clock.

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/services/delayed_calls/delayed_call_service.h"
#include "core/services/game_options/game_options_data_service.h"
#include "core/services/internet_status/internet_status_service.h"
#include "core/services/locale/locale_service.h"
#include "core/services/rate_us/rate_us_service.h"
#include "core/services/scene_loader/scene_loader_service.h"
#include "core/services/vibration/vibration_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "engine/app/application.h"
#include "engine/storage/player_store.h"
#include "sdk/haptics/haptics.h"

namespace servicestest {

// A probe that answers when the test says so.
class FakeNetwork {
  public:
    bool answers = true;
    std::vector<double> starts;  // game clock at each probe start
    std::vector<std::string> addresses;

    Vant::Games::Core::Services::ConnectionProbeFactory Factory();
};

class ServicesTest : public hosttest::HostTest {
  protected:
    ServicesTest();
    ~ServicesTest() override;

    // Settings records: each call replaces the record's text before Start.
    void WriteRecord(const std::string& className, const std::string& fields = "");
    void WriteTable(const std::string& code, const std::string& json) {
        WriteAsset("Localization/text_" + code + ".json", json);
    }
    // Boots the host and runs its first frame, in which every service runs.
    void Start();
    // A new process start over the same data folder.
    void ReopenStore();

    template <typename T>
    T& Get() {
        for (auto* s : Vant::Games::Core::App::Instance()->Services()) {
            if (auto* t = dynamic_cast<T*>(s)) {
                return *t;
            }
        }
        throw std::logic_error("service not in the registry");
    }
    engine::KeyValueStore& Store() { return engine::PlayerStore::Get(); }
    std::vector<std::string> LinesWith(const std::string& part);

    FakeNetwork _network;
};

}  // namespace servicestest
