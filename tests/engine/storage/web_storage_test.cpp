#include "engine/storage/web_storage.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/log.h"
#include "engine/storage/key_value_store.h"
#include "support/test_env.h"

namespace engine {
namespace {

// On the desktop the folder is on disk: a program that mounts before opening (as it must in a browser)
// goes on at once, in the same call, and the store behaves exactly as without the mount.
TEST(WebStorageTest, DesktopMountGoesOnAtOnceAndTheStoreIsUnchanged) {
    testsupport::TempDir scratch("webstorage");
    auto log = std::make_shared<CaptureLogSink>();
    Log::AddSink(log);
    std::unique_ptr<KeyValueStore> store;
    bool called = false;
    WebStorage::Mount((scratch / "data").string(), [&](bool ok) {
        called = true;
        EXPECT_TRUE(ok);
        store = std::make_unique<KeyValueStore>(scratch / "data");
    });
    ASSERT_TRUE(called);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->State(), StoreState::ReadWrite);
    EXPECT_TRUE(WebStorage::IsPersistent(scratch / "data"));
    EXPECT_TRUE(store->SetInt("level_count", 3));
    WebStorage::Persist();  // nothing to copy on the desktop
    EXPECT_TRUE(store->Save());
    for (const auto& line : log->Lines()) {
        EXPECT_EQ(line.find("not persistent"), std::string::npos) << line;
    }

    // The file lock still decides who writes.
    KeyValueStore second(scratch / "data");
    EXPECT_EQ(second.State(), StoreState::ReadOnly);
    EXPECT_EQ(second.GetInt("level_count"), 3);
    Log::RemoveSink(log);
}

}  // namespace
}  // namespace engine
