// The store under I/O faults: a SQLite VFS that fails a chosen write, sync or lock with SQLITE_IOERR or
// SQLITE_FULL. A failed set or save must say so (false and an error line), lose nothing committed before,
// leave the store working, and the next set must save.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/storage/key_value_store.h"
#include "support/fault_vfs.h"
#include "support/test_env.h"

namespace engine {
namespace {

using testsupport::FaultOp;
using testsupport::FaultVfs;

std::string IntegrityCheck(const std::filesystem::path& db) {
    sqlite3* raw = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            raw, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(raw);
    return result;
}

struct FaultCase {
    const char* name;
    FaultOp op;
    int code;
    const char* file;  // suffix of the file that fails; empty is any
    bool onSave;       // the fault hits Save() rather than a set
};

class KeyValueStoreFaultTest : public ::testing::TestWithParam<FaultCase> {
  protected:
    testsupport::TempDir _dir{"kvstore-fault"};
};

TEST_P(KeyValueStoreFaultTest, AFailedWriteIsReportedLosesNothingAndTheNextOneSaves) {
    const FaultCase& c = GetParam();
    ScopedLogCapture log;
    {
        FaultVfs vfs;
        KeyValueStore store(_dir.Path());
        ASSERT_TRUE(store.IsWritable());
        ASSERT_TRUE(store.SetInt("coins", 40));
        ASSERT_TRUE(store.SetString("level.1", "{\"founded\":2}"));
        ASSERT_TRUE(store.SetFloat("volume", 0.75f));
        log.Clear();

        vfs.Arm(c.op, 1, c.code, c.file);
        if (c.onSave) {
            ASSERT_TRUE(store.SetInt("coins", 41));  // committed to the journal, not yet flushed
            EXPECT_FALSE(store.Save());
            EXPECT_EQ(store.GetInt("coins"), 41);
        } else {
            EXPECT_FALSE(store.SetInt("coins", 41));
            EXPECT_EQ(store.GetInt("coins"), 40) << "a failed set leaves the value before it";
        }
        EXPECT_EQ(vfs.Injected(), 1);
        EXPECT_FALSE(vfs.Armed());
        ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u) << "one error line says what failed";
        EXPECT_NE(log.Lines(LogLevel::Error)[0].find(c.onSave ? "saving" : "could not store 'coins'"),
                  std::string::npos)
            << log.Lines(LogLevel::Error)[0];

        EXPECT_EQ(store.State(), StoreState::ReadWrite) << "the store keeps running";
        EXPECT_EQ(store.GetString("level.1"), "{\"founded\":2}");
        EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.75f);
        EXPECT_TRUE(store.SetInt("coins", 42)) << "the next set saves";
        EXPECT_TRUE(store.SetInt("hints", 5));
        EXPECT_TRUE(store.Save());
    }
    KeyValueStore reopened(_dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), 42);
    EXPECT_EQ(reopened.GetInt("hints"), 5);
    EXPECT_EQ(reopened.GetString("level.1"), "{\"founded\":2}");
    EXPECT_FLOAT_EQ(reopened.GetFloat("volume"), 0.75f);
    reopened.Close();
    EXPECT_EQ(IntegrityCheck(_dir / KeyValueStore::DATABASE_FILE_NAME), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeyValueStoreFaultTest,
    ::testing::Values(FaultCase{"JournalWriteIoErr", FaultOp::Write, SQLITE_IOERR, "-wal", false},
                      FaultCase{"JournalWriteFull", FaultOp::Write, SQLITE_FULL, "-wal", false},
                      FaultCase{"LockIoErr", FaultOp::Lock, SQLITE_IOERR, "", false},
                      FaultCase{"SaveSyncIoErr", FaultOp::Sync, SQLITE_IOERR, "", true},
                      FaultCase{"SaveSyncFull", FaultOp::Sync, SQLITE_FULL, "", true},
                      FaultCase{"SaveDatabaseWriteFull", FaultOp::Write, SQLITE_FULL, "prefs.db", true}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// Many faults at random moments of a burst of sets and saves: every acknowledged set is read back, during
// the burst and after reopening; every refused one left the value before it; the file stays sound.
// A batch is all or nothing: ended, all of it is stored; closed before its end (a killed process) or with a
// write that fails at its commit, none of it, and the store goes on working.
TEST(KeyValueStoreBatch, CommitsWholeOrNotAtAll) {
    testsupport::TempDir dir("kvstore-batch");
    ScopedLogCapture log;
    {
        KeyValueStore store(dir.Path());
        ASSERT_TRUE(store.SetInt("kept", 1));
        ASSERT_TRUE(store.BeginBatch());
        ASSERT_TRUE(store.SetInt("a", 1));
        ASSERT_TRUE(store.BeginBatch());  // nested: only the outer end commits
        ASSERT_TRUE(store.SetString("b", "two"));
        ASSERT_TRUE(store.EndBatch());
        EXPECT_EQ(store.GetString("b"), "two");  // seen inside the batch
        store.Close();                           // before the outer end
    }
    {
        KeyValueStore store(dir.Path());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("kept"), 1);
        ASSERT_TRUE(store.BeginBatch());
        ASSERT_TRUE(store.SetInt("a", 1));
        ASSERT_TRUE(store.SetString("b", "two"));
        EXPECT_TRUE(store.EndBatch());
        EXPECT_FALSE(store.EndBatch()) << "no batch is open";
    }
    {
        KeyValueStore store(dir.Path());
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetString("b"), "two");
    }
    for (const auto& [op, code] : std::vector<std::pair<FaultOp, int>>{
             {FaultOp::Write, SQLITE_IOERR}, {FaultOp::Write, SQLITE_FULL}, {FaultOp::Lock, SQLITE_IOERR}}) {
        SCOPED_TRACE(std::string(testsupport::FaultOpName(op)) + " fails with " + sqlite3_errstr(code));
        log.Clear();
        {
            FaultVfs vfs;
            KeyValueStore store(dir.Path());
            ASSERT_TRUE(store.BeginBatch());
            vfs.Arm(op, 1, code);
            // The fault lands at the commit (or, were it sooner, on a write, which fails the batch as well).
            static_cast<void>(store.SetInt("a", 10));
            static_cast<void>(store.SetString("b", "twenty"));
            EXPECT_FALSE(store.EndBatch());
            EXPECT_EQ(vfs.Injected(), 1);
            EXPECT_FALSE(log.Lines(LogLevel::Error).empty());
            EXPECT_EQ(store.GetInt("a"), 1);
            EXPECT_EQ(store.GetString("b"), "two");
            EXPECT_TRUE(store.SetInt("after", 3)) << "the store goes on working";
        }
        KeyValueStore store(dir.Path());
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetString("b"), "two");
        EXPECT_EQ(store.GetInt("after"), 3);
        EXPECT_EQ(IntegrityCheck(store.DatabasePath()), "ok");
    }
}

// A batch the disk refuses at any point is all or nothing, and says so once: a begin that fails fails the
// whole batch (nothing is written one by one), a fault inside (a value large enough to spill to the
// journal mid-batch, which makes SQLite roll the transaction back itself) rolls back what came before it,
// and every later write of that batch is refused instead of committing on its own.
TEST(KeyValueStoreBatch, AFaultAnywhereKeepsNoneOfTheBatchAndIsReportedOnce) {
    struct Case {
        const char* name;
        FaultOp op;
        int code;
        const char* file;
        bool atBegin;  // the fault hits BeginBatch; else the second write of the batch
    };
    const std::string big(12 * 1024 * 1024, 'x');  // spills out of the page cache
    for (const Case& c :
         {Case{"begin's lock fails", FaultOp::Lock, SQLITE_IOERR, "", true},
          Case{"a journal write inside is full", FaultOp::Write, SQLITE_FULL, "-wal", false},
          Case{"a journal write inside fails", FaultOp::Write, SQLITE_IOERR, "-wal", false}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("kvstore-batch-fault");
        ScopedLogCapture log;
        {
            KeyValueStore store(dir.Path());
            ASSERT_TRUE(store.SetInt("a", 1));
            ASSERT_TRUE(store.SetString("b", "two"));
        }
        {
            FaultVfs vfs;
            KeyValueStore store(dir.Path());
            log.Clear();
            if (c.atBegin) {
                vfs.Arm(c.op, 1, c.code, c.file);
                EXPECT_FALSE(store.BeginBatch());
                EXPECT_FALSE(store.SetInt("a", 10)) << "a write of a batch that did not begin is refused";
            } else {
                ASSERT_TRUE(store.BeginBatch());
                ASSERT_TRUE(store.SetInt("a", 10));
                vfs.Arm(c.op, 1, c.code, c.file);
                EXPECT_FALSE(store.SetString("big", big));
            }
            EXPECT_EQ(vfs.Injected(), 1);
            vfs.Disarm();
            EXPECT_FALSE(store.SetString("b", "twenty")) << "later writes of the batch are refused";
            EXPECT_FALSE(store.BeginBatch()) << "a nested begin inside a failed batch fails too";
            EXPECT_FALSE(store.SetInt("c", 3));
            EXPECT_FALSE(store.EndBatch());
            EXPECT_FALSE(store.EndBatch()) << "the failed batch is over";
            EXPECT_EQ(store.GetInt("a"), 1) << "nothing of the batch is seen";
            EXPECT_EQ(store.GetString("b"), "two");
            EXPECT_FALSE(store.HasKey("big"));
            EXPECT_FALSE(store.HasKey("c"));
            const auto errors = log.Lines(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u) << "the caller is told once";
            EXPECT_NE(errors[0].find("none of the batch is stored"), std::string::npos) << errors[0];

            EXPECT_TRUE(store.SetInt("after", 4)) << "the store goes on working";
            ASSERT_TRUE(store.BeginBatch());
            ASSERT_TRUE(store.SetInt("a", 5));
            EXPECT_TRUE(store.EndBatch()) << "the next batch is stored";
        }
        KeyValueStore store(dir.Path());
        EXPECT_EQ(store.GetInt("a"), 5);
        EXPECT_EQ(store.GetString("b"), "two");
        EXPECT_FALSE(store.HasKey("big"));
        EXPECT_FALSE(store.HasKey("c"));
        EXPECT_EQ(store.GetInt("after"), 4);
        store.Close();
        EXPECT_EQ(IntegrityCheck(dir / KeyValueStore::DATABASE_FILE_NAME), "ok");
    }
}

TEST(KeyValueStoreFaultCampaign, EveryAcknowledgedSetSurvivesRandomFaults) {
    constexpr int kOperations = 600;
    testsupport::TempDir dir{"kvstore-fault-campaign"};
    ScopedLogCapture log;
    std::map<std::string, std::int32_t> committed;
    std::mt19937 random(17);
    int injected = 0, refused = 0, survived = 0;
    {
        FaultVfs vfs;
        KeyValueStore store(dir.Path());
        ASSERT_TRUE(store.IsWritable());
        const FaultOp ops[] = {FaultOp::Write, FaultOp::Sync, FaultOp::Lock};
        const int codes[] = {SQLITE_IOERR, SQLITE_FULL};
        for (int i = 0; i < kOperations; ++i) {
            vfs.Arm(ops[random() % 3], 1 + static_cast<int>(random() % 2), codes[random() % 2]);
            const int before = vfs.Injected();
            const std::string key = "key." + std::to_string(random() % 24);
            const auto value = static_cast<std::int32_t>(random());
            const bool save = random() % 8 == 0;
            const bool ok = save ? store.Save() : store.SetInt(key, value);
            const bool faulted = vfs.Injected() != before;
            vfs.Disarm();
            injected += faulted ? 1 : 0;
            if (!ok) {
                ++refused;
                ASSERT_TRUE(faulted) << "only an injected fault makes a write fail (operation " << i << ")";
            } else if (faulted) {
                ++survived;  // SQLite got past it without losing the write
            }
            ASSERT_EQ(store.State(), StoreState::ReadWrite);
            if (ok && !save) {
                ASSERT_EQ(store.GetInt(key, value + 1), value) << "an acknowledged set reads back";
                committed[key] = value;
            }
            for (const auto& [k, v] : committed) {
                ASSERT_EQ(store.GetInt(k, v + 1), v) << k << " after operation " << i;
            }
        }
        ASSERT_TRUE(store.Save());
    }
    EXPECT_GT(injected, kOperations / 4);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), static_cast<std::size_t>(refused));
    KeyValueStore reopened(dir.Path());
    for (const auto& [k, v] : committed) {
        EXPECT_EQ(reopened.GetInt(k, v + 1), v) << k;
    }
    reopened.Close();
    EXPECT_EQ(IntegrityCheck(dir / KeyValueStore::DATABASE_FILE_NAME), "ok");
    ::testing::Test::RecordProperty("faults_injected", injected);
    ::testing::Test::RecordProperty("writes_refused", refused);
    ::testing::Test::RecordProperty("faults_absorbed", survived);
    std::printf(
        "fault campaign: %d faults injected, %d writes refused and reported, %d absorbed, %zu keys "
        "intact\n",
        injected, refused, survived, committed.size());
}

}  // namespace
}  // namespace engine
