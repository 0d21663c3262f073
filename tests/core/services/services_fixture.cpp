/*
 * Prepares the global state that the service tests share and puts it back afterwards. The
 * constructor resets the engine, installs a store and a fake network, writes default settings and
 * a small text table, and registers the services; a derived constructor or a test may then
 * overwrite records before Start boots the host. The destructor clears the globals again, so that
 * nothing carries over into the next test.
 */
#include "core/services/services_fixture.h"

#include <stdexcept>

namespace servicestest {

using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Services;

namespace {
// Refers to the test's network instead of copying the flag, so a test can change the answer while
// a probe is running. The network has to outlive the probe.
class FakeProbe final : public IConnectionProbe {
  public:
    explicit FakeProbe(FakeNetwork& network) : _network(network) {}
    bool HasAnswered() override { return _network.answers; }

  private:
    FakeNetwork& _network;
};
}  // namespace

ConnectionProbeFactory FakeNetwork::Factory() {
    // Captures this, so the network must stay where it is while the factory is installed. Both
    // lists grow together: entry i of each describes the same probe.
    return [this](const std::string& address, float) -> std::unique_ptr<IConnectionProbe> {
        starts.push_back(engine::Runtime::Current().GetClock().GameTime());
        addresses.push_back(address);
        return std::make_unique<FakeProbe>(*this);
    };
}

ServicesTest::ServicesTest() {
    // Comes before the overrides, which it would otherwise wipe out.
    engine::Application::ResetToDefaults();
    engine::Application::SetLanguageOverride("English");
    engine::Application::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Application::SetURLLaunchEnabled(false);
    engine::PlayerStore::Install(std::make_unique<engine::KeyValueStore>(DataDir()));
    sdk::haptics::Haptics::Reset();
    sdk::haptics::Haptics::SetDevice(nullptr);
    InternetStatusService::SetProbeFactory(_network.Factory());
    // Writes each record with nothing but its class name, so a service runs on its defaults unless
    // a test writes fields of its own.
    for (const char* record : {"GameOptionsDataSettings", "LocaleSettings", "SceneLoaderSettings",
                               "InternetStatusSettings", "RateUsSettings"}) {
        WriteRecord(record);
    }
    WriteCoreSettings(
        R"("CoreSettingsList":["Settings/GameOptionsDataSettings","Settings/LocaleSettings",)"
        R"("Settings/SceneLoaderSettings","Settings/InternetStatusSettings","Settings/RateUsSettings"])");
    WriteTable("EN", R"([{"id":"hello","text":"Hello"}])");
    App::SetServiceRegistry({
        ServiceRegistration::Of<GameOptionsDataService>("GameOptionsDataService"),
        ServiceRegistration::Of<LocaleService>("LocaleService"),
        ServiceRegistration::Of<SceneLoaderService>("SceneLoaderService"),
        ServiceRegistration::Of<InternetStatusService>("InternetStatusService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
        ServiceRegistration::Of<RateUsService>("RateUsService"),
        ServiceRegistration::Of<DelayedCallService>("DelayedCallService"),
        ServiceRegistration::Of<VibrationService>("VibrationService"),
    });
}

ServicesTest::~ServicesTest() {
    // The factory points into _network, which is destroyed after this body has run, so it is
    // removed while its target still exists.
    InternetStatusService::SetProbeFactory({});
    sdk::haptics::Haptics::Reset();
    engine::PlayerStore::Install(nullptr);
    engine::Application::ResetToDefaults();
}

void ServicesTest::WriteRecord(const std::string& className, const std::string& fields) {
    // The comma is added only when there are fields: class X with "a":1 gives {"class":"X","a":1},
    // and without fields {"class":"X"}.
    WriteAsset("Settings/" + className + ".json",
               "{\"class\":\"" + className + "\"" + (fields.empty() ? "" : "," + fields) + "}");
}

void ServicesTest::Start() {
    Boot();
    StepFrame();
    if (!App::Initialized()) {
        // Throws because a fatal assertion in a helper would return from the helper alone and let
        // the test run on.
        throw std::logic_error("the host did not finish its start-up in the first frame");
    }
}

void ServicesTest::ReopenStore() {
    // Lets go of the old store first. In a single call the new store would be built, and would
    // read the folder, while the old one was still installed.
    engine::PlayerStore::Install(nullptr);
    engine::PlayerStore::Install(std::make_unique<engine::KeyValueStore>(DataDir()));
}

std::vector<std::string> ServicesTest::LinesWith(const std::string& part) {
    std::vector<std::string> out;
    for (const auto& line : Logs().Lines()) {
        if (line.find(part) != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace servicestest
