/*
 * Checks a key-value store kept in SQLite against real files: round trips, damaged databases, a
 * second instance, killed processes, full disks and folders without write rights. The fixture
 * gives a test a folder and a log capture; several tests fill a store in an inner scope, let it
 * close there, then open another on the same folder to see what reached the disk. Conditions that
 * must not stick to the test process, such as a file size limit, a changed user or a sudden death,
 * are set up in a forked child. The child hands back an exit code or text through a pipe and the
 * parent asserts on it, since a gtest failure recorded in a child is lost with it. Scope order
 * matters throughout: while one store has the folder open, another on it is read-only.
 */
#include "engine/storage/key_value_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "support/test_env.h"

namespace engine {
namespace {

// In quotes, as the store names paths in its log lines (built step by step: g++ 12 warns falsely on a
// chain of + here at -O2).
std::string Quoted(const std::filesystem::path& p) {
    std::string out = "'";
    // Taken as a plain string because streaming a path would add double quotes of its own, which
    // would not match the single quotes in the log lines.
    out += p.string();
    out += '\'';
    return out;
}

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

class KeyValueStoreTest : public ::testing::Test {
  protected:
    // Reads all bytes unchanged, NULs included. A file that cannot be opened gives an empty
    // string, so callers compare the content or check its size.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole content. The stream closes at the end of the function, so the bytes are
    // in the file before a store opens it.
    static void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Looks at the folder itself, not at subfolders, and returns paths in no particular order. The
    // list is complete before it is returned, so a caller may remove the files while looping over
    // it.
    std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_dir)) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test: 'prefs' matches prefs.db and prefs.lock but not old-prefs.db.
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    testsupport::TempDir _scratch{"kvstore"};
    // Initialised from _scratch, so it must stay declared after it: members are built in the order
    // of declaration.
    const fs::path _dir = _scratch.Path();
    ScopedLogCapture _log;
};

// Writes edge values of each type, then reads them through a second store, so that a value held
// only in the memory of the first would be noticed.
TEST_F(KeyValueStoreTest, EachTypeRoundTripsThroughTheFile) {
    // The length is given because the constructor that takes just a literal would stop at the NUL
    // and leave 'a'.
    const std::string withNul("a\0b", 3);
    // Pasted into an SQL text, this would close the string and drop the table. It is used as a key
    // and as a value, and both must come back as plain data.
    const std::string injection = "x'); DROP TABLE prefs; --";
    // Larger than the biggest page SQLite allows (65536 bytes), so the value has to be spread over
    // several pages.
    const std::string big(200000, 'z');
    struct IntCase {
        std::string key;
        std::int32_t value;
    };
    struct FloatCase {
        std::string key;
        float value;
    };
    struct StringCase {
        std::string key;
        std::string value;
    };
    // The two limits would show a narrowing or sign error on the way through the database, and the
    // empty string must work as a key like any other.
    const IntCase ints[] = {{"zero", 0},
                            {"minus", -1},
                            {"min", std::numeric_limits<std::int32_t>::min()},
                            {"max", std::numeric_limits<std::int32_t>::max()},
                            {"", 7},
                            {injection, 8}};
    // These are compared for exact equality below, so a trip through rounded decimal text or a
    // flush of the smallest denormal to zero would fail. NaN has its own test, as it does not
    // equal itself.
    const FloatCase floats[] = {{"tenth", 0.1f},
                                {"huge", -3.4e38f},
                                {"tiny", std::numeric_limits<float>::denorm_min()},
                                {"inf", std::numeric_limits<float>::infinity()}};
    const StringCase strings[] = {{"empty", ""},
                                  {"unicode", "Котики 🐱"},
                                  {"nul", withNul},
                                  {"injection", injection},
                                  {withNul, "key with nul"},
                                  {"big", big}};
    {
        KeyValueStore store(_dir);
        ASSERT_EQ(store.State(), StoreState::ReadWrite);
        for (const auto& c : ints) {
            EXPECT_TRUE(store.SetInt(c.key, c.value)) << c.key;
        }
        for (const auto& c : floats) {
            EXPECT_TRUE(store.SetFloat(c.key, c.value)) << c.key;
        }
        for (const auto& c : strings) {
            EXPECT_TRUE(store.SetString(c.key, c.value)) << c.key;
        }
        // Read back from the open store and, below, from a new one on the same folder.
        for (const auto& c : ints) {
            EXPECT_EQ(store.GetInt(c.key, 99), c.value) << c.key;
        }
    }
    // The first store was closed by the end of its scope; otherwise this one would find the folder
    // taken and open read-only.
    KeyValueStore store(_dir);
    for (const auto& c : ints) {
        EXPECT_TRUE(store.HasKey(c.key)) << c.key;
        // The default 99 is none of the stored values, so a missing entry cannot pass for a found
        // one. The float and string defaults below are chosen the same way.
        EXPECT_EQ(store.GetInt(c.key, 99), c.value) << c.key;
    }
    for (const auto& c : floats) {
        EXPECT_EQ(store.GetFloat(c.key, 99.0f), c.value) << c.key;
    }
    for (const auto& c : strings) {
        EXPECT_EQ(store.GetString(c.key, "default"), c.value) << c.key;
    }
    EXPECT_FALSE(store.HasKey("a"));  // the key with a NUL is not its prefix
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty());
}

// Reads do not convert: an entry of another type counts as missing and yields the caller's
// default.
TEST_F(KeyValueStoreTest, ReadsOfAnotherTypeOrMissingKeyGiveTheDefault) {
    KeyValueStore store(_dir);
    EXPECT_TRUE(store.SetInt("int", 5));
    EXPECT_TRUE(store.SetFloat("float", 2.5f));
    // Text that looks like a number is the tempting case: GetInt must give -1 here, not 5.
    EXPECT_TRUE(store.SetString("string", "5"));
    EXPECT_EQ(store.GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetInt("float", -1), -1);
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetInt("string", -1), -1);
    EXPECT_EQ(store.GetFloat("string", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("missing", 42), 42);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");

    // A set of another type replaces the entry and its type.
    EXPECT_TRUE(store.SetString("int", "now text"));
    EXPECT_EQ(store.GetInt("int", -1), -1);
    EXPECT_EQ(store.GetString("int"), "now text");
}

TEST_F(KeyValueStoreTest, DeleteRemovesEntriesAndSurvivesRestart) {
    {
        KeyValueStore store(_dir);
        EXPECT_TRUE(store.SetInt("a", 1));
        EXPECT_TRUE(store.SetInt("b", 2));
        EXPECT_TRUE(store.SetInt("c", 3));
        EXPECT_TRUE(store.DeleteKey("a"));
        // Deleting a key that is not there succeeds, because the wanted state already holds; false
        // is kept for a delete that could not be done.
        EXPECT_TRUE(store.DeleteKey("not there"));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_TRUE(store.Save());
    }
    {
        KeyValueStore store(_dir);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        EXPECT_TRUE(store.DeleteAll());
        // Written after DeleteAll to show that the store still takes entries and that the clearing
        // does not swallow later ones on reopening.
        EXPECT_TRUE(store.SetInt("after", 4));
    }
    KeyValueStore store(_dir);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 4);
}

TEST_F(KeyValueStoreTest, SaveSucceedsWhileAReaderHoldsAnOldSnapshot) {
    KeyValueStore store(_dir);
    EXPECT_TRUE(store.SetInt("a", 1));
    // An outside reader (the sqlite3 command, a backup) in the middle of a read transaction keeps the
    // checkpoint from finishing; Save must still flush and say so truthfully.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.DatabasePath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // BEGIN alone takes no snapshot in SQLite; the SELECT is what starts the read and pins the
    // state in which a is 1.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(store.SetInt("a", 2));
    EXPECT_TRUE(store.Save());
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty());
    store.Close();
    // The value is read after both the reader and the first store are gone, so it comes from what
    // the files hold. The temporary store lives until the end of this statement.
    EXPECT_EQ(KeyValueStore(_dir).GetInt("a"), 2);
}

TEST_F(KeyValueStoreTest, NaNIsRefusedAndKeepsTheOldValue) {
    KeyValueStore store(_dir);
    EXPECT_TRUE(store.SetFloat("f", 1.5f));
    // SQLite turns a bound NaN into NULL, which would no longer be a float entry. The set is
    // refused before it can replace 1.5.
    EXPECT_FALSE(store.SetFloat("f", std::nanf("")));
    EXPECT_EQ(store.GetFloat("f"), 1.5f);
    EXPECT_TRUE(_log.Contains("KeyValueStore: refused to store NaN under 'f'"));
}

// Feeds the store four kinds of unusable file. Each must be renamed with its bytes intact,
// reported in one error line that names both paths, and replaced by an empty store that works.
TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsFresh) {
    // A file whose header is valid but whose pages are gone, made from a real store.
    std::string realDb;
    {
        KeyValueStore store(_dir);
        for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(store.SetString("key" + std::to_string(i), std::string(100, 'v')));
        }
        // Closing folds the journal into prefs.db, so the bytes read next hold the whole database
        // and not just an early part of it.
        store.Close();
        realDb = ReadFile(_dir / KeyValueStore::DATABASE_FILE_NAME);
        // The longest cut below keeps 4096 + 100 = 4196 bytes. A database of more than 8192 bytes
        // makes sure that this really takes pages away.
        ASSERT_GT(realDb.size(), 8192u);
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An SQLite header is 100 bytes long, so 40 bytes end inside it, while 4196 bytes keep it
    // whole and let it promise pages that are not there.
    const Case cases[] = {
        {"garbage", std::string(4096, '\x5a')},
        {"text", "this is a settings file, not a database\n"},
        {"truncated header", realDb.substr(0, 40)},
        {"truncated pages", realDb.substr(0, 4096 + 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dbPath = _dir / KeyValueStore::DATABASE_FILE_NAME;
        // Clears the database, the lock file and the copy moved aside in the pass before, so that
        // exactly one damaged copy is found below. The stores of that pass are already destroyed
        // here.
        for (const auto& old : FilesStartingWith("prefs")) {
            fs::remove(old);
        }
        WriteFile(dbPath, c.bytes);
        _log.Clear();

        KeyValueStore store(_dir);
        EXPECT_EQ(store.State(), StoreState::ReadWrite);
        auto aside = FilesStartingWith(std::string(KeyValueStore::DATABASE_FILE_NAME) + ".damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.bytes);  // the player's bytes are kept, not overwritten
        auto errors = _log.Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The line must name the file that was damaged and the place it went to, so that a person
        // can find the old data.
        EXPECT_NE(errors[0].find(Quoted(dbPath)), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(Quoted(aside[0])), std::string::npos) << errors[0];

        EXPECT_FALSE(store.HasKey("key1"));
        EXPECT_TRUE(store.SetInt("fresh", 1));
        store.Close();
        KeyValueStore reopened(_dir);
        EXPECT_EQ(reopened.GetInt("fresh"), 1);
        // The log was last cleared before the first open, so a count of one means that neither the
        // new writes nor the reopening added an error.
        EXPECT_TRUE(_log.Lines(LogLevel::Error).size() == 1u) << "reopening the fresh store must be quiet";
    }
}

// The file is a sound SQLite database with a table of the expected name but other columns. A check
// of the file's integrity would pass it, so the store has to look at the layout as well.
TEST_F(KeyValueStoreTest, ForeignTableLayoutIsTreatedAsDamaged) {
    fs::path dbPath = _dir / KeyValueStore::DATABASE_FILE_NAME;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT); INSERT INTO prefs VALUES('x');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    KeyValueStore store(_dir);
    EXPECT_EQ(store.State(), StoreState::ReadWrite);
    EXPECT_EQ(FilesStartingWith("prefs.db.damaged-").size(), 1u);
    EXPECT_TRUE(store.SetInt("k", 1));
    EXPECT_EQ(store.GetInt("k"), 1);
}

// Follows one folder through its owners: the first store writes, a second in the same process and
// a third in another process may only read, and ownership passes on when the first is closed.
TEST_F(KeyValueStoreTest, SecondInstanceIsReadOnlyAndNeverWrites) {
    KeyValueStore first(_dir);
    ASSERT_EQ(first.State(), StoreState::ReadWrite);
    EXPECT_TRUE(first.SetInt("shared", 1));
    _log.Clear();

    // Opened in the same process on purpose: plain POSIX record locks do not conflict within one
    // process, so they alone would let this one in as a writer.
    KeyValueStore second(_dir);
    EXPECT_EQ(second.State(), StoreState::ReadOnly);
    EXPECT_FALSE(second.IsWritable());
    // The full text is compared, so a change to the wording in the store has to be made here too.
    EXPECT_TRUE(_log.Contains("KeyValueStore: the store in '" + _dir.string() +
                              "' is already open in another instance (lock '" +
                              (_dir / KeyValueStore::LOCK_FILE_NAME).string() +
                              "'); this instance is read-only and will not write"));
    EXPECT_EQ(second.GetInt("shared"), 1);
    EXPECT_FALSE(second.SetInt("shared", 2));
    EXPECT_FALSE(second.SetString("other", "x"));
    EXPECT_FALSE(second.DeleteKey("shared"));
    EXPECT_FALSE(second.DeleteAll());
    EXPECT_EQ(first.GetInt("shared"), 1);
    EXPECT_FALSE(first.HasKey("other"));

    // The owner keeps writing and the reader sees it.
    EXPECT_TRUE(first.SetInt("shared", 3));
    // A read-only instance reads the owner's current data; a copy taken when it opened would still
    // give 1 here.
    EXPECT_EQ(second.GetInt("shared"), 3);

    // Another process is refused just the same.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore other(_dir);
        bool ok = other.State() == StoreState::ReadOnly && !other.SetInt("shared", 9) &&
                  other.GetInt("shared") == 3;
        // _exit skips destructors, so the child does not close the first and second stores it
        // inherited from the parent, nor run gtest's own clean-up.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(first.GetInt("shared"), 3);

    // Once the owner is gone, a new instance owns the folder.
    second.Close();
    first.Close();
    KeyValueStore third(_dir);
    EXPECT_EQ(third.State(), StoreState::ReadWrite);
    EXPECT_EQ(third.GetInt("shared"), 3);
}

// A child stores numbered rounds without end and reports each through a pipe once its sets have
// returned. The parent kills it in the middle and demands every reported round from the files.
TEST_F(KeyValueStoreTest, EverySetThatReturnedSurvivesSigkill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        KeyValueStore store(_dir);
        if (store.State() != StoreState::ReadWrite) {
            // Codes 3, 4 and 5 tell a store that did not open for writing, a refused set and a
            // failed report apart; the parent prints the code if the child ends by itself.
            _exit(3);
        }
        for (std::int32_t i = 0;; ++i) {
            bool ok = store.SetInt("int" + std::to_string(i), i) && store.SetInt("counter", i) &&
                      store.SetString("text" + std::to_string(i), std::string(50 + i % 200, 'a' + i % 26));
            if (!ok) {
                _exit(4);
            }
            // Sent only after all three sets returned true, so a number in the pipe vouches for
            // the whole round. A write this small to a pipe is atomic, so the kill cannot leave
            // half a number.
            if (write(fds[1], &i, sizeof i) != sizeof i) {
                _exit(5);
            }
        }
    }
    // The parent must drop its own write end, or the reading loop after the kill would wait for
    // ever for an end of file.
    close(fds[1]);
    std::vector<std::int32_t> acked;
    std::int32_t value = 0;
    // Waits until the child is well under way. If the child ends early, read returns 0 and the
    // loop stops instead of hanging.
    while (acked.size() < 300 && read(fds[0], &value, sizeof value) == sizeof value) {
        acked.push_back(value);
    }
    kill(child, SIGKILL);
    // Everything written to the pipe before the kill was also stored before it.
    while (read(fds[0], &value, sizeof value) == sizeof value) {
        acked.push_back(value);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(acked.size(), 300u);

    // Opened after waitpid, when the killed process and its lock are gone; the leftover lock file
    // itself must not keep the new store from writing.
    KeyValueStore store(_dir);
    ASSERT_EQ(store.State(), StoreState::ReadWrite);
    for (std::int32_t i : acked) {
        ASSERT_EQ(store.GetInt("int" + std::to_string(i), -1), i);
        ASSERT_EQ(store.GetString("text" + std::to_string(i)), std::string(50 + i % 200, 'a' + i % 26));
    }
    // The counter may be ahead of the last report: killed after storing counter 413 but before
    // reporting it, the child leaves 412 as the last number in the pipe.
    EXPECT_GE(store.GetInt("counter", -1), acked.back());
    EXPECT_TRUE(_log.Lines(LogLevel::Error).empty());
}

TEST_F(KeyValueStoreTest, FullDiskIsLoggedAndKeepsWhatWasStored) {
    {
        KeyValueStore store(_dir);
        EXPECT_TRUE(store.SetString("before", "kept"));
        EXPECT_TRUE(store.Save());
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit makes every write past it fail as a full disk would.
        signal(SIGXFSZ, SIG_IGN);
        KeyValueStore store(_dir);
        // Starts after the store has opened, so the first error line caught belongs to the set
        // that failed.
        ScopedLogCapture capture;
        rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool failed = false;
        // 32 values of 8192 bytes already make up the limit of 262144, so 200 rounds are more than
        // enough. The loop stops at the first refusal, which keeps the log down to that failure.
        for (int i = 0; i < 200 && !failed; ++i) {
            failed = !store.SetString("big" + std::to_string(i), std::string(8192, 'x'));
        }
        bool logged = !capture.Lines(LogLevel::Error).empty() &&
                      capture.Lines(LogLevel::Error)[0].rfind("KeyValueStore: could not store 'big", 0) == 0;
        bool readable = store.GetString("before") == "kept";
        // Leaves without closing the store, so the parent opens the files as the failure left
        // them. The limit ends with the child, which is why the parent can write again.
        _exit(failed && logged && readable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the store crashed on a full disk";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    KeyValueStore store(_dir);
    EXPECT_EQ(store.GetString("before"), "kept");
    EXPECT_TRUE(store.SetInt("after", 1));
}

TEST_F(KeyValueStoreTest, UnusableFolderFailsQuietlyWithDefaults) {
    WriteFile(_dir / "plain-file", "x");
    // A folder below a plain file cannot be made by anyone, root included, so this needs no change
    // of permissions. Reads must then give defaults and writes return false.
    KeyValueStore store(_dir / "plain-file" / "sub");
    EXPECT_EQ(store.State(), StoreState::Failed);
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_EQ(store.GetInt("k", 5), 5);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(_log.Lines(LogLevel::Error).empty());
}

// What loses its write rights: with Folder the lock file cannot be opened for writing either; with
// DatabaseOnly it can, and the store must notice the database itself.
enum class Unwritable { Folder, DatabaseOnly };

// Runs `check` in a child process (which may change what the process may do without touching the test's)
// and returns what it returned, or how the child ended when it did not return.
std::string ReportFromChild(const std::function<std::string()>& check) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::string result = check();
        const ssize_t written = write(fds[1], result.data(), result.size());
        // A result that was not written whole ends in code 3, so the parent reports a failure
        // rather than passing on cut-off text.
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
    }
    // Without this the parent would hold the pipe open itself, and the loop below would not reach
    // its end.
    close(fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Waits only after reading to the end. The other way round, a child with more text than the
    // pipe holds would block in write while the parent blocked here.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The raw wait status goes into the text, so the caller's comparison shows it; on Linux
        // exit code 3 appears as 3 * 256 = 768.
        return "the check in a child process ended with status " + std::to_string(status);
    }
    return result;
}

// Runs `check` where the store can be read but not written, and returns what it returned: the whole
// folder, or only prefs.db in a folder that can be written. As a normal user the files lose their write
// bits; as root (whom permission bits do not stop) `check` runs in a child process that has become an
// unprivileged user, for whom the files are another user's, as on a shared machine.
std::string WithStoreReadOnly(const fs::path& dir, Unwritable what,
                              const std::function<std::string()>& check) {
    constexpr auto WRITE = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::path db = dir / KeyValueStore::DATABASE_FILE_NAME;
    if (geteuid() != 0) {
        std::vector<std::pair<fs::path, fs::perms>> saved;
        // Notes the old permissions before taking the write bits away, for example 0644 to 0444;
        // read and search bits stay, so the files can still be opened.
        auto lock = [&saved, WRITE](const fs::path& path) {
            saved.emplace_back(path, fs::status(path).permissions());
            fs::permissions(path, WRITE, fs::perm_options::remove);
        };
        if (what == Unwritable::Folder) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                lock(entry.path());
            }
            lock(dir);
        } else {
            lock(db);
        }
        std::string result = check();
        // Gives back exactly the noted permissions, so the owner can write again and the temporary
        // folder can be removed.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            fs::permissions(it->first, it->second);
        }
        return result;
    }
    // The unprivileged user may read the folder (mkdtemp made it private), and for DatabaseOnly write it
    // and every file in it but the database.
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    // 0755 lets others enter and read but create nothing; 0777 also lets them create the journal
    // and lock files beside the database.
    fs::permissions(dir, what == Unwritable::Folder ? readable : fs::perms::all);
    if (what == Unwritable::DatabaseOnly) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path() != db) {
                fs::permissions(entry.path(), fs::perms::all);
            }
        }
    }
    std::string result = ReportFromChild([&check]() -> std::string {
        constexpr uid_t NOBODY = 65534;
        // The order matters: dropping the groups and changing the group id need root, so the user
        // id goes last. For root this gives up every way back, hence the child process.
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
            return "cannot become another user";
        }
        return check();
    });
    // Back to 0700, as mkdtemp makes a folder, so it is private again for the next case.
    fs::permissions(dir, fs::perms::owner_all);
    return result;
}

TEST_F(KeyValueStoreTest, FolderThatCannotBeWrittenOpensReadOnlyWithTheStoredProgress) {
    {
        KeyValueStore store(_dir);
        EXPECT_TRUE(store.SetInt("player_level", 12));
        EXPECT_TRUE(store.SetString("level_progress_data_7", "{}"));
        EXPECT_TRUE(store.Save());
    }
    // A game that ended without closing the store leaves a set in the journal only.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore store(_dir);
        // _exit skips the destructor that would close the store and fold the journal in, so the
        // set stays in prefs.db-wal.
        _exit(store.SetInt("in_journal", 5) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The first case is worthless without a leftover journal, so its presence is asserted and not
    // assumed.
    ASSERT_TRUE(fs::exists(_dir / "prefs.db-wal"));

    struct Case {
        const char* name;
        bool withJournal;
        Unwritable what;
    };
    // The order is fixed: the first case needs the journal left by the child, and the second folds
    // it in for good.
    for (const Case& c : {Case{"journal left by a crash", true, Unwritable::Folder},
                          Case{"closed cleanly", false, Unwritable::Folder},
                          Case{"only the database is read-only", false, Unwritable::DatabaseOnly}}) {
        if (!c.withJournal) {
            KeyValueStore store(_dir);  // folds the journal in and removes it
            ASSERT_EQ(store.State(), StoreState::ReadWrite);
        }
        const std::string dir = _dir.string();
        const std::string report = WithStoreReadOnly(_dir, c.what, [dir] {
            // Captured inside the check because that may run in another process, whose log lines
            // reach the test only as part of the returned text.
            ScopedLogCapture capture;
            KeyValueStore store(dir);
            // Taken before any other call, so that the lines logged while opening can be told from
            // those of the refused set.
            const std::vector<std::string> atOpen = capture.Lines(LogLevel::Error);
            std::string out = std::string(StoreStateName(store.State())) +
                              " level=" + std::to_string(store.GetInt("player_level")) +
                              " journal=" + std::to_string(store.GetInt("in_journal")) +
                              " record=" + store.GetString("level_progress_data_7") +
                              " set=" + (store.SetInt("player_level", 13) ? "stored" : "refused") +
                              " save=" + (store.Save() ? "ok" : "failed") + "\n";
            for (const auto& line : atOpen) {
                out += "open: " + line + "\n";
            }
            const auto all = capture.Lines(LogLevel::Error);
            for (std::size_t i = atOpen.size(); i < all.size(); ++i) {
                out += "later: " + all[i] + "\n";
            }
            return out;
        });
        // A failure text from the child has no line break; find then gives npos and the whole text
        // goes into the comparison.
        const std::string summary = report.substr(0, report.find('\n'));
        // The journal value is 5 in all three cases, whether it still lies in the journal or in
        // the database. Save returns true on a ReadOnly store, unlike on a Failed one.
        EXPECT_EQ(summary, "ReadOnly level=12 journal=5 record={} set=refused save=ok") << c.name << "\n"
                                                                                        << report;
        const std::string opened = "open: KeyValueStore: the store in '" + dir + "' cannot be written (";
        const std::string notSaved = "); the player's progress is read from '" +
                                     (_dir / "prefs.db").string() + "' but will not be saved\n";
        // The opening error must come right after the summary. If both searches found nothing,
        // npos + 1 would wrap to 0 and still differ, so the check cannot pass by accident.
        EXPECT_EQ(report.find(opened), report.find('\n') + 1) << report;
        EXPECT_NE(report.find(notSaved), std::string::npos) << report;
        // The line says why: the lock file for a folder that cannot be written, else the database.
        const std::string why =
            c.what == Unwritable::Folder
                ? "cannot be written (cannot open the lock file '" + dir + "/prefs.lock': "
                : "cannot be written ('" + dir + "/prefs.db' cannot be written)";
        EXPECT_NE(report.find(why), std::string::npos) << report;
        // Starting one character past the first 'open: ' makes the search find a second one, if
        // there is any.
        EXPECT_EQ(report.find("open: ", report.find(opened) + 1), std::string::npos) << "one line at open\n"
                                                                                     << report;
        EXPECT_NE(report.find("later: KeyValueStore: refused to store 'player_level': the store in '" + dir +
                              "' is ReadOnly\n"),
                  std::string::npos)
            << report;
    }
    // Nothing was changed: the owner still opens it and finds the same values.
    KeyValueStore store(_dir);
    EXPECT_EQ(store.State(), StoreState::ReadWrite);
    EXPECT_EQ(store.GetInt("player_level"), 12);
    EXPECT_EQ(store.GetInt("in_journal"), 5);
}

TEST_F(KeyValueStoreTest, FolderThatCannotBeWrittenAndHoldsNoDatabaseFails) {
    const std::string dir = _dir.string();
    const std::string report = WithStoreReadOnly(_dir, Unwritable::Folder, [dir] {
        ScopedLogCapture capture;
        KeyValueStore store(dir);
        return std::string(StoreStateName(store.State())) + " " + std::to_string(store.GetInt("k", 4)) + " " +
               (capture.Lines(LogLevel::Error).empty() ? "quiet" : "logged");
    });
    // Without a database there is no progress to show, so the state is Failed and not ReadOnly,
    // and the read gives its default of 4.
    EXPECT_EQ(report, "Failed 4 logged");
    EXPECT_FALSE(fs::exists(_dir / "prefs.db"));
}

// A disk with no room at start: the database cannot even get the index it reads a journal through, which
// SQLite reports as an I/O error. The player's progress is shown all the same (read-only, with the line of a
// folder that cannot be written), and writing resumes in the same run once there is room again.
TEST_F(KeyValueStoreTest, AFullDiskAtStartOpensTheStoreReadOnlyAndWritesResumeWhenThereIsRoom) {
    {
        KeyValueStore store(_dir);
        ASSERT_TRUE(store.SetInt("player_level", 12));
        ASSERT_TRUE(store.SetString("level_progress_data_7", "{}"));
    }  // closed cleanly: no journal or index is left, so the next open must make them
    const std::string dir = _dir.string();
    const std::string report = ReportFromChild([dir] {
        // Files may not grow: a full disk, as the writes of a full file system fail.
        signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is 0; the hard one stays open so that the same process can raise the
        // limit again later. It applies to regular files, so the report still gets through the
        // pipe.
        rlimit full{0, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
        ScopedLogCapture capture;
        KeyValueStore store(dir);
        std::string out = std::string(StoreStateName(store.State())) +
                          " level=" + std::to_string(store.GetInt("player_level")) +
                          " record=" + store.GetString("level_progress_data_7") +
                          " set=" + (store.SetInt("player_level", 13) ? "stored" : "refused");
        for (const auto& line : capture.Lines(LogLevel::Error)) {
            out += "\nerror: " + line;
        }
        // Forgets the errors of the full disk, so that the lines gathered below belong to the time
        // after there is room.
        capture.Clear();
        rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        sleep(1);  // the store looks again at most once a second while the disk stays as it was
        // Kept in a statement of its own: the operands of + may be evaluated in any order, and the
        // state and level below must be read after the set.
        const bool stored = store.SetInt("player_level", 14);
        out += std::string("\nwith room: set=") + (stored ? "stored" : "refused") + " " +
               StoreStateName(store.State()) + " level=" + std::to_string(store.GetInt("player_level"));
        for (const auto& line : capture.Lines(LogLevel::Error)) {
            out += "\nerror: " + line;
        }
        for (const auto& line : capture.Lines(LogLevel::Info)) {
            out += "\ninfo: " + line;
        }
        return out;
    });
    const auto lines = [&report] {
        std::vector<std::string> out;
        std::size_t start = 0;
        // Cuts at each line break; the last piece has none after it and is added below the loop,
        // so 'a', break, 'b' gives two lines.
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
            out.push_back(report.substr(start, end - start));
        }
        out.push_back(report.substr(start));
        return out;
    }();
    ASSERT_GE(lines.size(), 4u) << report;
    EXPECT_EQ(lines[0], "ReadOnly level=12 record={} set=refused") << report;
    EXPECT_EQ(
        lines[1].rfind("error: KeyValueStore: the store in " + Quoted(_dir) + " cannot be written (", 0), 0u)
        << report;
    EXPECT_NE(lines[1].find("the disk is full"), std::string::npos) << report;
    EXPECT_NE(lines[1].find("); the player's progress is read from " + Quoted(_dir / "prefs.db") +
                            " but will not be saved"),
              std::string::npos)
        << report;
    EXPECT_EQ(lines[2],
              "error: KeyValueStore: refused to store 'player_level': the store in '" + dir + "' is ReadOnly")
        << report;
    EXPECT_EQ(lines[3], "with room: set=stored ReadWrite level=14") << report;
    // Searches from the second part on: once writing works again, no error may follow.
    EXPECT_EQ(report.find("error: ", report.find("with room")), std::string::npos) << report;
    EXPECT_NE(report.find("info: KeyValueStore: there is room again in " + Quoted(_dir) +
                          "; the store is written again"),
              std::string::npos)
        << report;
    KeyValueStore store(_dir);
    EXPECT_EQ(store.State(), StoreState::ReadWrite);
    // 14 was set after room came back; 13 was refused while the disk was full and must not appear.
    EXPECT_EQ(store.GetInt("player_level"), 14);
    EXPECT_EQ(store.GetString("level_progress_data_7"), "{}");
}

TEST_F(KeyValueStoreTest, FailedSetUpOfAFreshFolderLeavesNoEmptyDatabase) {
    const fs::path fresh = _dir / "fresh";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No byte can be written, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
        ScopedLogCapture capture;
        // The size limit does not stop the creation of a folder or of an empty file, so the store
        // gets as far as making files and must clear them away when set-up fails.
        KeyValueStore store(fresh);
        _exit(store.State() == StoreState::Failed && !capture.Lines(LogLevel::Error).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // SQLite accepts a file of zero bytes as a valid empty database, so one left behind would not
    // look like a failed set-up. The lock file is not in the list and may stay.
    for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm", "prefs.db-journal"}) {
        EXPECT_FALSE(fs::exists(fresh / name)) << name;
    }
    // The next start, with room, sets the store up as usual.
    KeyValueStore store(fresh);
    EXPECT_EQ(store.State(), StoreState::ReadWrite);
    EXPECT_TRUE(store.SetInt("k", 1));
}

TEST(KeyValueStoreFolder, DefaultFollowsTheDataHomeRules) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string want;
    };
    // Only an absolute XDG_DATA_HOME counts; unset, empty or relative, it gives way to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/somegame"},
        {std::nullopt, "/home/p", "/home/p/.local/share/somegame"},
        {"", "/home/p", "/home/p/.local/share/somegame"},
        {"relative/dir", "/home/p", "/home/p/.local/share/somegame"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::DefaultDataFolder("somegame"), fs::path(c.want)) << c.want;
    }
}

TEST(KeyValueStoreFolder, TheProgramNamesItsFolder) {
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    // The name is shared by the whole process, so it is kept here and put back at the end;
    // otherwise later tests would run with 'somegame'.
    const std::string before = KeyValueStore::DataFolderName();
    // Until the program names it, the folder carries the executable's name.
    EXPECT_EQ(KeyValueStore::DefaultDataFolder(), fs::path("/data") / before);
    EXPECT_FALSE(before.empty());

    ASSERT_TRUE(KeyValueStore::SetDataFolderName("somegame"));
    EXPECT_EQ(KeyValueStore::DefaultDataFolder(), fs::path("/data/somegame"));
    ScopedLogCapture log;
    // None of these names a single folder below /data: the empty name and '.' mean /data itself,
    // '..' its parent, 'a/b' two levels, and joining '/abs' to a path replaces the path.
    for (const char* bad : {"", ".", "..", "a/b", "/abs"}) {
        EXPECT_FALSE(KeyValueStore::SetDataFolderName(bad)) << bad;
        EXPECT_EQ(KeyValueStore::DefaultDataFolder(), fs::path("/data/somegame")) << bad;
    }
    // One error line for each of the five refused names.
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 5u);
    KeyValueStore::SetDataFolderName(before);
}

}  // namespace
}  // namespace engine
