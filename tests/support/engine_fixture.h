/*
 * Lets a test body drive an engine of its own: it steps frames through the driver, which works on
 * the same runtime whose clock GameTime reads.
 */
#pragma once
// A fresh headless runtime per test: controlled clock, frame stepping, log capture, a temp data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backends/headless/headless_driver.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "support/test_env.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;

    engine::Runtime& Rt() { return *_runtime; }
    engine::HeadlessDriver& Driver() { return *_driver; }
    engine::ScopedLogCapture& Logs() { return _logs; }
    const std::filesystem::path& DataDir() const { return _dataDir.Path(); }
    void StepFrames(std::uint64_t n) { _driver->StepFrames(n); }
    void StepFrame() { _driver->StepFrame(); }
    double GameTime() const { return _runtime->GetClock().GameTime(); }

  private:
    // Declared ahead of the runtime, so the log capture and the folder exist before it is built
    // and are destroyed after it.
    engine::ScopedLogCapture _logs;
    TempDir _dataDir;
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<engine::HeadlessDriver> _driver;
};

}  // namespace testsupport
