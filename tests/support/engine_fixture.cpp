#include "support/engine_fixture.h"

#include <unistd.h>

#include <random>

namespace testsupport {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto p = base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directories(p, ec)) {
            return p;
        }
    }
    return base;
}

EngineTest::EngineTest()
    : _dataDir(MakeTempDir("peekaboo-test")),
      _runtime(std::make_unique<engine::Runtime>()),
      _driver(std::make_unique<engine::HeadlessDriver>(*_runtime)) {}

EngineTest::~EngineTest() {
    _driver.reset();
    _runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
}

}  // namespace testsupport
