/*
 * Builds a runtime and a driver that refers to it; the driver goes first.
 */
#include "support/engine_fixture.h"

namespace testsupport {

EngineTest::EngineTest()
    : _runtime(std::make_unique<engine::Runtime>()),
      _driver(std::make_unique<engine::HeadlessDriver>(*_runtime)) {}

EngineTest::~EngineTest() {
    _driver.reset();
    _runtime.reset();
}

}  // namespace testsupport
