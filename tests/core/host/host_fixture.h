/*
 * Points the shared resources at a temporary folder for the length of a test, registers two scenes
 * and puts the global state back afterwards. A test writes its records first and then calls
 * Boot(), which installs the app's automatic start before booting the runtime.
 */
#pragma once
// A headless runtime plus a temporary assets folder holding the settings records a test writes.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"

namespace hosttest {

class HostTest : public testsupport::EngineTest {
  protected:
    HostTest() : _assets("peekaboo-assets") {
        _oldRoot = engine::Resources::Shared().Root();
        engine::Resources::Shared().SetRoot(_assets.Path());
        Rt().RegisterScene(0, "Preloader", nullptr);
        Rt().RegisterScene(1, "Game", nullptr);
    }
    ~HostTest() override {
        // The hook, the registry and the root are process-wide and would otherwise carry over into
        // the next test.
        engine::Runtime::RemoveStartupHook("App");
        Vant::Games::Core::App::SetServiceRegistry({});
        engine::Resources::Shared().SetRoot(_oldRoot);
    }
    void WriteAsset(const std::string& relative, const std::string& text) {
        auto p = _assets / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        // Drops what was cached earlier, so that the next load sees the new text.
        engine::Resources::Shared().ClearCache();
    }
    void WriteCoreSettings(const std::string& extraFields = "") {
        // The comma goes in only with extra fields: "Framerate":30 gives
        // {"class":"CoreSettings","Framerate":30}.
        WriteAsset("Settings/CoreSettings.json", std::string(R"({"class":"CoreSettings")") +
                                                     (extraFields.empty() ? "" : ",") + extraFields + "}");
    }
    void Boot(int scene = 0) {
        Vant::Games::Core::App::InstallAutoStart();
        Rt().Boot(scene);
    }

  private:
    testsupport::TempDir _assets;
    std::filesystem::path _oldRoot;
};

}  // namespace hosttest
