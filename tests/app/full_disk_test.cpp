// The game played on a nearly full disk: the data folder is a small file system of its own (tmpfs, mounted
// for each run) with a few KiB to nothing left, from a store where all but four of level 1's cats are found.
// The script finds those four, completes the level, starts the next and uses a hint there. After every run
// the analytics export is checked against the store as the run left it: no "find_item" for a find that is
// not stored, no "level_finish" win for a completion that is not stored, nothing exported twice, and the
// store passes SQLite's integrity check. Needs root (it mounts); skipped otherwise.
//
//   PEEKABOO_FULL_DISK_RUNS      runs (default 16; the campaign runs 120)
//   PEEKABOO_FULL_DISK_PARALLEL  games run side by side (default 4)
//   PEEKABOO_FULL_DISK_VERBOSE   one line a run

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "game_session.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using apptest::ExportedEvent;
using apptest::GameSession;

const std::vector<std::string> kSmallWindow{"--size", "136x240"};
// KiB left free on the data folder's file system when a run starts.
constexpr int kFreeKiB[] = {0, 16, 48, 72, 88, 96, 104, 128, 160, 256};

int EnvInt(const char* name, int fallback) {
    const char* wanted = std::getenv(name);
    return wanted != nullptr ? std::max(1, std::atoi(wanted)) : fallback;
}

// A tmpfs over `where` for as long as the object lives.
class SmallDisk {
  public:
    SmallDisk(const fs::path& where, int kib) : _where(where) {
        fs::create_directories(where);
        const std::string options = "size=" + std::to_string(kib) + "k";
        _mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (_mounted) {
            ::umount2(_where.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return _mounted; }

    // Fills the disk until `kib` are left; the filler is removed by Free().
    bool LeaveFree(int kib) {
        struct statvfs st {};
        if (::statvfs(_where.c_str(), &st) != 0) {
            return false;
        }
        const long long avail = static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
        long long fill = avail - static_cast<long long>(kib) * 1024;
        // Close-on-exec: a game started meanwhile by another run's thread must not keep this file (and so
        // its room) open after it is removed.
        const int fd = ::open((_where / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return false;
        }
        const std::string block(4096, '\0');
        for (; fill >= 4096; fill -= 4096) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                break;
            }
        }
        ::close(fd);
        return true;
    }
    void Free() {
        std::error_code ec;
        fs::remove(_where / "filler", ec);
    }

  private:
    fs::path _where;
    bool _mounted = false;
};

// SQLite's own words for what stops the integrity check, for the report of a run that failed it.
std::string WhyNotChecked(const fs::path& db) {
    sqlite3* raw = nullptr;
    std::string why;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = std::string("open: ") + sqlite3_errmsg(raw);
    } else if (sqlite3_exec(raw, "PRAGMA integrity_check", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = std::string("check: ") + sqlite3_errmsg(raw) + " (code " +
              std::to_string(sqlite3_extended_errcode(raw)) + ")";
    }
    sqlite3_close(raw);
    return why;
}

struct Outcome {
    std::string error;                // the run could not be checked, or the game crashed
    std::vector<std::string> claims;  // events for something the store does not hold
    std::vector<std::string> twice;   // something exported twice
    int exportedFinds = 0, storedFinds = 0, exportedWins = 0, storedWins = 0;
    bool refusedWrites = false, openedReadOnly = false;
    std::string integrity;
};

TEST(FullDiskTest, NoEventIsExportedForAFindOrAWinThatIsNotStored) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    testsupport::TempDir root("peekaboo-full-disk");
    {
        SmallDisk probe(root / "probe", 64);
        if (!probe.Mounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
    }
    GameSession first(root / "template");
    auto survey = first.Survey(GameSession::FirstLaunch());
    ASSERT_FALSE(survey.empty());
    std::vector<std::string> names;
    for (const auto& item : survey.front()) {
        names.push_back(item.name);
    }
    auto plan = GameSession::PlanTaps(survey);
    ASSERT_EQ(plan.size(), names.size());
    constexpr std::size_t kLeft = 4;
    auto placeIndex = [&](const std::string& name) {
        const auto& tour = GameSession::Tour();
        return std::find(tour.begin(), tour.end(), plan.at(name)) - tour.begin();
    };
    std::vector<std::string> byPlace = names;
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](const std::string& a, const std::string& b) {
        return placeIndex(a) < placeIndex(b);
    });
    const std::vector<std::string> left(byPlace.begin(), byPlace.begin() + kLeft);
    const std::vector<std::string> foundBefore(byPlace.begin() + kLeft, byPlace.end());
    ASSERT_EQ(first
                  .Play(std::string(GameSession::LaterLaunch()) + GameSession::TapScript(plan, foundBefore) +
                        "quit\n")
                  .exitStatus,
              0);
    std::string taps;
    for (std::ptrdiff_t k = 0; k <= placeIndex(left.back()); ++k) {
        const GameSession::Place p = GameSession::Tour()[static_cast<std::size_t>(k)];
        taps += GameSession::MoveTo(p);
        for (const std::string& n : left) {
            if (plan.at(n) == p) {
                taps += "tap-item " + n + "\nwait 0.15\n";
            }
        }
    }
    // On a full disk the dialogs may come or not (a completion not stored is played again): the script
    // taps what is there and goes on.
    const std::string script = std::string(GameSession::LaterLaunch()) + taps +
                               "wait 1.5\ntap-node GoButton\nwait 2\ntap-node MaybeLaterButton\nwait 1\n"
                               "tap-node HelpButton\nwait 2.5\nquit\n";
    const std::size_t templateEvents = first.Events().size();

    const int runs = EnvInt("PEEKABOO_FULL_DISK_RUNS", 16);
    const int parallel = EnvInt("PEEKABOO_FULL_DISK_PARALLEL", 4);
    const bool verbose = std::getenv("PEEKABOO_FULL_DISK_VERBOSE") != nullptr;
    std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
    std::atomic<int> next{0};
    std::mutex printing;

    auto runOne = [&](int i) {
        Outcome o;
        const int freeKiB = kFreeKiB[static_cast<std::size_t>(i) % std::size(kFreeKiB)];
        const fs::path folder = root / ("run-" + std::to_string(i));
        // Room for the template's files and the filler; the filler leaves `freeKiB`.
        SmallDisk disk(folder / "data", 4096);
        if (!disk.Mounted()) {
            o.error = "cannot mount";
            return o;
        }
        fs::copy(root / "template" / "data", folder / "data", fs::copy_options::recursive);
        GameSession session(folder);
        session.SetExtraArgs(kSmallWindow);
        if (!disk.LeaveFree(freeKiB)) {
            o.error = "cannot fill the disk";
            return o;
        }
        const auto played = session.Play(script, 120);
        if (played.signal != 0) {
            o.error = "the game ended with signal " + std::to_string(played.signal) + ": " + played.err;
            return o;
        }
        o.refusedWrites = played.err.find("KeyValueStore: could not") != std::string::npos ||
                          played.err.find("KeyValueStore: refused") != std::string::npos;
        o.openedReadOnly = played.err.find("the disk is full") != std::string::npos;
        // What the run left, read with room to read it.
        disk.Free();
        o.integrity = session.IntegrityCheck();
        if (o.integrity != "ok") {
            std::string files;
            for (const auto& entry : fs::directory_iterator(folder / "data")) {
                files += " " + entry.path().filename().string();
            }
            o.error = "the store after the run: " + o.integrity + ", " +
                      WhyNotChecked(folder / "data" / "prefs.db") + " (files:" + files +
                      "); the run's log:\n" + played.err;
        }
        std::set<int> stored;
        if (auto record = session.StoredProgress(1)) {
            for (int id : (*record)["sequence"]) {
                if (id != 0) {
                    stored.insert(id);
                }
            }
        }
        const int level = std::atoi(session.Stored("player_level").value_or("1").c_str());
        const int completed = std::atoi(session.Stored("level_completed_count").value_or("0").c_str());
        const bool levelStoredComplete = level >= 2 && completed >= 1;
        o.storedFinds = levelStoredComplete
                            ? static_cast<int>(kLeft)
                            : static_cast<int>(stored.size()) - static_cast<int>(foundBefore.size());
        o.storedWins = levelStoredComplete ? 1 : 0;
        // The next start, with room, exports what the run had queued.
        auto after = session.Play(std::string(GameSession::LaterLaunch()) + "quit\n", 60);
        if (after.signal != 0) {
            o.error = "the next start ended with signal " + std::to_string(after.signal);
            return o;
        }
        auto events = session.Events();
        std::set<int> seqs;
        for (const auto& e : events) {
            if (!seqs.insert(e.seq).second) {
                o.twice.push_back("seq " + std::to_string(e.seq));
            }
        }
        // The run's events: after the template's, before the next start's start-up (a run on a disk with no
        // room may have queued none).
        std::size_t nextStart = events.size();
        for (std::size_t k = templateEvents; k < events.size(); ++k) {
            if (events[k].event == "technical" && events[k].params["step_name"] == "01_StartGameLoader") {
                nextStart = k;
            }
        }
        std::set<std::string> exportedNames;
        for (std::size_t k = templateEvents; k < nextStart; ++k) {
            const ExportedEvent& e = events[k];
            if (e.event == "find_item" && e.params["level_number"] == 1) {
                ++o.exportedFinds;
                const std::string name = e.params["item_id"].get<std::string>();
                if (!exportedNames.insert(name).second) {
                    o.twice.push_back("find_item " + name);
                }
                const auto at = std::find(names.begin(), names.end(), name);
                const int id = at == names.end() ? -1 : static_cast<int>(at - names.begin()) + 1;
                if (!levelStoredComplete && stored.count(id) == 0) {
                    o.claims.push_back("find_item " + name + " (not in the stored record)");
                }
            } else if (e.event == "level_finish" && e.params["result"] == "win" &&
                       e.params["level_number"] == 1) {
                ++o.exportedWins;
                if (o.exportedWins > 1) {
                    o.twice.push_back("level_finish win");
                }
                if (!levelStoredComplete) {
                    o.claims.push_back("level_finish win (level " + std::to_string(level) + ", completed " +
                                       std::to_string(completed) + " stored)");
                }
            }
        }
        return o;
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < parallel; ++j) {
        threads.emplace_back([&] {
            for (int i; (i = next++) < runs;) {
                outcomes[static_cast<std::size_t>(i)] = runOne(i);
                if (verbose) {
                    const Outcome& o = outcomes[static_cast<std::size_t>(i)];
                    std::lock_guard lock(printing);
                    std::printf(
                        "run %d (%d KiB free): finds %d exported / %d stored, wins %d / %d, %zu claims, "
                        "%zu twice%s%s%s %s\n",
                        i, kFreeKiB[static_cast<std::size_t>(i) % std::size(kFreeKiB)], o.exportedFinds,
                        o.storedFinds, o.exportedWins, o.storedWins, o.claims.size(), o.twice.size(),
                        o.refusedWrites ? ", writes refused" : "",
                        o.openedReadOnly ? ", opened read-only" : "",
                        o.error.empty() ? "" : " ERROR:", o.error.c_str());
                    std::fflush(stdout);
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    int finds = 0, storedFinds = 0, wins = 0, storedWins = 0, claims = 0, twice = 0, refused = 0,
        readOnly = 0;
    for (int i = 0; i < runs; ++i) {
        const Outcome& o = outcomes[static_cast<std::size_t>(i)];
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.integrity, "ok");
        for (const auto& c : o.claims) {
            ADD_FAILURE() << "run " << i << " exported " << c;
        }
        for (const auto& c : o.twice) {
            ADD_FAILURE() << "run " << i << " exported twice: " << c;
        }
        finds += o.exportedFinds;
        storedFinds += o.storedFinds;
        wins += o.exportedWins;
        storedWins += o.storedWins;
        claims += static_cast<int>(o.claims.size());
        twice += static_cast<int>(o.twice.size());
        refused += o.refusedWrites ? 1 : 0;
        readOnly += o.openedReadOnly ? 1 : 0;
    }
    std::printf(
        "full disk campaign: %d runs, %d exported finds (%d stored), %d exported wins (%d stored), "
        "%d events for something unstored, %d exported twice, %d runs with refused writes, %d opened "
        "read-only\n",
        runs, finds, storedFinds, wins, storedWins, claims, twice, refused, readOnly);
}

}  // namespace
