/*
 * Keeps analytics events in an SQLite table per channel and moves them, in seq order, to an
 * append-only JSON-lines file per channel. Enqueue inserts a row on the reporting connection;
 * ExportAll reads rows on a second connection, appends them to the file, syncs it and only then
 * advances _lastExported. TrimExported later deletes rows up to that mark, so an event is in the
 * table until its line is on disk. A file lock picks the one instance that exports a folder.
 * Exports run on a worker thread, or in small steps inside the reporting calls when there is none.
 */
#include "sdk/analytics/analytics_queue.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "sdk/analytics/event_params.h"

namespace sdk::analytics {
namespace {

namespace fs = std::filesystem;
using engine::Format;
using engine::Log;

constexpr int BUSY_TIMEOUT = 200;  // milliseconds; only the worker's short deletes hold the write lock
// ReadLastSeq reads the export file backwards in pieces of this size, so a long file costs little
// at startup.
constexpr std::size_t TAIL_CHUNK = 64 * 1024;
// Exported rows deleted per report at most: small, so that a report stays cheap while a backlog goes out.
constexpr std::int64_t TRIM_BATCH = 64;
// Without a worker, the steps of a flush are at least this far apart (seconds), so reports in a burst do
// not each pay for one.
constexpr double STEP_SPACING = 0.1;

// Each channel's statements, written out in full: table names are fixed, every value is bound.
struct ChannelSql {
    const char* name;
    const char* exportFile;
    const char* table;
    const char* create;
    const char* insert;
    const char* select;
    const char* remove;
    const char* count;
    const char* first;
};

// Sql() indexes this array with the enum's value, so the entries must stand in the enum's order.
// AUTOINCREMENT matters: a seq is not reused after its row is deleted, and the export position is
// nothing but the last seq written. With plain row ids an emptied table would number from 1 again,
// below that position.
constexpr ChannelSql CHANNELS[ANALYTICS_CHANNEL_COUNT] = {
    {"appmetrica", "appmetrica.jsonl", "appmetrica_events",
     "CREATE TABLE IF NOT EXISTS appmetrica_events(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, params TEXT NOT NULL)",
     "INSERT INTO appmetrica_events(name, params) VALUES(?1, ?2)",
     "SELECT seq, name, params FROM appmetrica_events WHERE seq > ?1 ORDER BY seq LIMIT ?2",
     "DELETE FROM appmetrica_events WHERE seq <= ?1", "SELECT COUNT(*) FROM appmetrica_events WHERE seq > ?1",
     "SELECT MIN(seq) FROM appmetrica_events"},
    {"appsflyer", "appsflyer.jsonl", "appsflyer_events",
     "CREATE TABLE IF NOT EXISTS appsflyer_events(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, params TEXT NOT NULL)",
     "INSERT INTO appsflyer_events(name, params) VALUES(?1, ?2)",
     "SELECT seq, name, params FROM appsflyer_events WHERE seq > ?1 ORDER BY seq LIMIT ?2",
     "DELETE FROM appsflyer_events WHERE seq <= ?1", "SELECT COUNT(*) FROM appsflyer_events WHERE seq > ?1",
     "SELECT MIN(seq) FROM appsflyer_events"},
};

const ChannelSql& Sql(AnalyticsChannel channel) {
    return CHANNELS[static_cast<int>(channel)];
}

// Must be called before another call on the same connection, since SQLite keeps only the latest
// error.
std::string Describe(sqlite3* db) {
    return db ? Format("{0} (code {1})", sqlite3_errmsg(db), sqlite3_extended_errcode(db)) : "no database";
}

// A statement finalized when the scope ends.
class Statement {
  public:
    // A failed prepare leaves _stmt null, which sqlite3_finalize accepts, so the destructor needs
    // no check. Callers must test Ok() before they step.
    Statement(sqlite3* db, const char* sql) {
        _ok = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return _ok; }
    sqlite3_stmt* Get() const { return _stmt; }

  private:
    sqlite3_stmt* _stmt = nullptr;
    bool _ok = false;
};

// write() may take only part of the data: of 100 bytes it may accept 60, and the loop then offers
// the other 40. On false, errno still holds the cause and part of the data may already be in the
// file, which ExportChannel has to take back.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Fills `out` with exactly `size` bytes or returns false; reaching the end of the file early
// counts as a failure. pread leaves the descriptor's own position alone.
bool ReadAt(int fd, std::string& out, off_t offset, std::size_t size) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, out.data() + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The seq of one exported line, or -1 when the line is not one of ours.
std::int64_t SeqOfLine(std::string_view line) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so ends as -1 too.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_object()) {
        return -1;
    }
    auto it = parsed.find("seq");
    if (it == parsed.end() || !it->is_number_integer()) {
        return -1;
    }
    return it->get<std::int64_t>();
}

// The one slot that Shared and InstallShared both use; as a function's static it is built on first
// use, whatever the order of static initialization.
std::unique_ptr<AnalyticsQueue>& SharedSlot() {
    static std::unique_ptr<AnalyticsQueue> queue;
    return queue;
}

}  // namespace

fs::path AnalyticsQueue::ExportPath(const fs::path& dataFolder, AnalyticsChannel channel) {
    return dataFolder / FOLDER_NAME / Sql(channel).exportFile;
}

const char* AnalyticsQueue::ChannelName(AnalyticsChannel channel) {
    return Sql(channel).name;
}

AnalyticsQueue& AnalyticsQueue::Shared() {
    auto& slot = SharedSlot();
    if (!slot) {
        slot = std::make_unique<AnalyticsQueue>(engine::Application::DataFolder());
    }
    return *slot;
}

// The replaced queue is destroyed here, which runs its last export and joins its worker. A queue
// built for the same folder while the old one still lives finds the lock taken and therefore only
// queues.
void AnalyticsQueue::InstallShared(std::unique_ptr<AnalyticsQueue> queue) {
    SharedSlot() = std::move(queue);
}

AnalyticsQueue::AnalyticsQueue(const fs::path& dataFolder) : AnalyticsQueue(dataFolder, Options{}) {}

AnalyticsQueue::AnalyticsQueue(const fs::path& dataFolder, Options options)
    : _dataFolder(dataFolder), _folder(dataFolder / FOLDER_NAME), _options(options) {
#ifdef __EMSCRIPTEN__
    _options.threaded = false;
#endif
    _lastFlush = std::chrono::steady_clock::now();
    // ExportChannel stops when a read returns fewer rows than batchSize. With 0, the read would
    // return 0 rows, 0 < 0 is false, and the loop would never end.
    if (_options.batchSize < 1) {
        _options.batchSize = 1;
    }
    // A failed open leaves a usable object without a database: Enqueue logs and returns 0, and
    // PendingCount returns 0.
    if (!Open()) {
        Close();
        return;
    }
    if (IsExporter() && _options.threaded) {
        _worker = std::thread([this] { WorkerLoop(); });
    }
}

// The worker must be joined before Close, because it uses _workerDb and the export files. Once it
// sees _stopping it makes one more export pass, so events queued before destruction still get
// their chance to go out.
AnalyticsQueue::~AnalyticsQueue() {
    if (_worker.joinable()) {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _worker.join();
    } else if (IsExporter()) {
        ExportAll();
    }
    // Exported rows left behind are cleared by the next run (the export file says they went out).
    Close();
}

// Opens one connection to the shared database file. NOMUTEX means SQLite does not guard the
// connection itself, so each may be used by one thread at a time: _db belongs to the reporting
// side and _workerDb is used for exports under _exportMutex. On failure *db may still hold a
// handle, which the caller releases through Close or CloseExports.
bool AnalyticsQueue::OpenDatabase(sqlite3** db, bool forWorker) {
    fs::path path = _folder / DATABASE_FILE_NAME;
    int rc = sqlite3_open_v2(path.c_str(), db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error(Format("AnalyticsQueue: cannot open '{0}': {1}", path.string(), Describe(*db)));
        return false;
    }
    sqlite3_extended_result_codes(*db, 1);
    sqlite3_busy_timeout(*db, BUSY_TIMEOUT);
#ifdef __EMSCRIPTEN__
    // A browser has no worker to read beside the reports, and the whole data folder is copied to the page's
    // storage after each of the player's saves: a rollback journal keeps that copy to the changed database
    // pages instead of a log that grows until the next export.
    const char* setup = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;";
#else
    // WAL lets the worker read while reports are inserted; NORMAL keeps every commit across a process kill.
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
#endif
    if (sqlite3_exec(*db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::Error(Format("AnalyticsQueue: cannot set up '{0}': {1}", path.string(), Describe(*db)));
        return false;
    }
    // Relies on Open taking the lock before it opens the database. An instance without the lock
    // keeps SQLite's automatic checkpoints.
    if (!forWorker && _lockFd >= 0) {
        // The exporter checkpoints after its flushes; a report must never pay for one.
        sqlite3_exec(*db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    }
    return true;
}

// Returns false only when events cannot be queued at all. A missing lock or a failed export setup
// still gives true, with _exporting left false.
bool AnalyticsQueue::Open() {
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) {
        Log::Error(Format("AnalyticsQueue: cannot create '{0}': {1}; analytics events are not kept",
                          _folder.string(), ec.message()));
        return false;
    }
    fs::path lockPath = _folder / LOCK_FILE_NAME;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The lock lives as long as the descriptor, and the kernel drops it when the process dies, so
    // a lock file left on disk blocks nobody. LOCK_NB makes a second instance go on at once
    // instead of waiting for the first to quit.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        _lockFd = fd;
    } else {
        if (fd >= 0) {
            ::close(fd);
        }
        Log::Warning(
            Format("AnalyticsQueue: '{0}' is exported by another instance; this one only queues "
                   "its events for it",
                   _folder.string()));
    }
    if (!OpenDatabase(&_db, false)) {
        return false;
    }
    // The tables must exist before the statements below are prepared, because SQLite resolves
    // table names at prepare time.
    for (const auto& c : CHANNELS) {
        if (sqlite3_exec(_db, c.create, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Log::Error(Format("AnalyticsQueue: cannot create the table {0}: {1}", c.table, Describe(_db)));
            return false;
        }
    }
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        if (sqlite3_prepare_v3(_db, CHANNELS[i].insert, -1, SQLITE_PREPARE_PERSISTENT, &_insert[i],
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(_db, CHANNELS[i].remove, -1, SQLITE_PREPARE_PERSISTENT, &_remove[i],
                               nullptr) != SQLITE_OK) {
            Log::Error(Format("AnalyticsQueue: cannot prepare the queue's statements: {0}", Describe(_db)));
            return false;
        }
    }
    if (_lockFd < 0) {
        return true;
    }
    // On failure _lockFd stays held, so no other instance takes over the export while this one is
    // open.
    if (!OpenDatabase(&_workerDb, true) || !PrepareExports()) {
        // Reports are still kept; they wait in the queue for a run that can export them.
        CloseExports();
        Log::Error(Format("AnalyticsQueue: '{0}' cannot be exported now; events are kept in the queue",
                          _folder.string()));
        return true;
    }
    // Set last, once both export files are open and their positions are known, because
    // TrimExported deletes rows on the strength of it.
    _exporting = true;
    return true;
}

// May be called on a half-finished setup and more than once: each handle is tested and then
// cleared. Close relies on this after a failed PrepareExports.
void AnalyticsQueue::CloseExports() {
    _exporting = false;
    if (_workerDb) {
        sqlite3_close(_workerDb);
        _workerDb = nullptr;
    }
    for (int& fd : _exportFd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

// Opens the export files, trims a line a kill cut short, and reads where each export got to. The queue's
// seq counter is kept past the file's last seq, so numbering never restarts while the file lives on.
bool AnalyticsQueue::PrepareExports() {
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        auto channel = static_cast<AnalyticsChannel>(i);
        fs::path path = ExportPath(_dataFolder, channel);
        // O_APPEND puts each write at the current end of the file, so after a truncation the next
        // batch starts right behind the last whole line.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            Log::Error(Format("AnalyticsQueue: cannot open the export file '{0}': {1}", path.string(),
                              std::strerror(errno)));
            return false;
        }
        // Stored before the checks that follow, so that CloseExports closes it if one of them
        // fails.
        _exportFd[i] = fd;
        std::int64_t last = ReadLastSeq(channel, fd);
        // An empty file gives 0; a negative value is a failure, and it stops the export of every
        // channel, not just this one.
        if (last < 0) {
            return false;
        }
        _lastExported[i] = last;
        _deletedUpTo[i] = last;
        {
            Statement first(_workerDb, CHANNELS[i].first);
            if (first.Ok() && sqlite3_step(first.Get()) == SQLITE_ROW &&
                sqlite3_column_type(first.Get(), 0) != SQLITE_NULL) {
                // Rows may outlive their export when the last run ended before trimming. If the
                // file ends at 500 and the oldest row is 301, this becomes 300 and trimming starts
                // at 301. If the oldest is 501, it stays 500 and nothing is deleted. An empty
                // table gives NULL and leaves it at `last`.
                _deletedUpTo[i] = std::min<std::int64_t>(last, sqlite3_column_int64(first.Get(), 0) - 1);
            }
        }

        // SQLite keeps the highest seq handed out per AUTOINCREMENT table in sqlite_sequence; the
        // table's row there appears with its first insert, hence the separate hasCounter.
        std::int64_t counter = 0;
        bool hasCounter = false;
        {
            Statement read(_workerDb, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
            if (read.Ok()) {
                sqlite3_bind_text(read.Get(), 1, CHANNELS[i].table, -1, SQLITE_STATIC);
                if (sqlite3_step(read.Get()) == SQLITE_ROW) {
                    counter = sqlite3_column_int64(read.Get(), 0);
                    hasCounter = true;
                }
            }
        }
        // Happens when the database was lost but the export file survived. With a file ending at
        // 500 and a new database, events would be numbered from 1; the export reads only seq > 500
        // and trimming deletes seq <= 500, so they would vanish unsent. Moving the counter to 500
        // makes the next event 501.
        if (counter < last) {
            Statement write(_workerDb, hasCounter ? "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1"
                                                  : "INSERT INTO sqlite_sequence(name, seq) VALUES(?1, ?2)");
            bool ok = write.Ok();
            if (ok) {
                sqlite3_bind_text(write.Get(), 1, CHANNELS[i].table, -1, SQLITE_STATIC);
                sqlite3_bind_int64(write.Get(), 2, last);
                ok = sqlite3_step(write.Get()) == SQLITE_DONE;
            }
            if (!ok) {
                Log::Error(Format("AnalyticsQueue: cannot move the {0} counter past {1}: {2}",
                                  CHANNELS[i].name, last, Describe(_workerDb)));
                return false;
            }
            if (hasCounter || counter > 0) {
                Log::Warning(
                    Format("AnalyticsQueue: the {0} queue counted to {1} but its export holds seq {2}; "
                           "numbering goes on from the export",
                           CHANNELS[i].name, counter, last));
            }
        }
    }
    return true;
}

// Returns the seq of the last whole line, 0 when there is none, or -1 on failure. It may shorten
// the file to remove a cut line. The file rather than the database is the record of what went out,
// so a kill between the write and the row deletion does not export events twice.
std::int64_t AnalyticsQueue::ReadLastSeq(AnalyticsChannel channel, int fd) {
    const fs::path path = ExportPath(_dataFolder, channel);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Log::Error(Format("AnalyticsQueue: cannot read '{0}': {1}", path.string(), std::strerror(errno)));
        return -1;
    }
    off_t size = st.st_size;
    // Walk back from the end until the text holds the start of the last complete line.
    std::string tail;
    off_t tailStart = size;
    std::size_t lastNewline = std::string::npos;
    std::size_t lineStart = std::string::npos;
    while (tailStart > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(tailStart, TAIL_CHUNK));
        std::string piece;
        if (!ReadAt(fd, piece, tailStart - static_cast<off_t>(chunk), chunk)) {
            Log::Error(Format("AnalyticsQueue: cannot read '{0}'", path.string()));
            return -1;
        }
        tailStart -= static_cast<off_t>(chunk);
        tail = piece + tail;
        lastNewline = tail.rfind('\n');
        if (lastNewline != std::string::npos) {
            // For "A\nB\n" the last newline is at 3 and the one before at 1, so the line is "B".
            // The test for 0 is needed because 0 - 1 wraps round to npos, and rfind would then
            // find the same newline again.
            lineStart = lastNewline == 0 ? std::string::npos : tail.rfind('\n', lastNewline - 1);
            if (lineStart != std::string::npos || tailStart == 0) {
                break;
            }
        }
    }
    // `keep` turns a position in `tail` into a file offset. For a file of 100000 bytes, one chunk
    // makes tailStart 34464; a last newline at 60000 in the tail gives 34464 + 60000 + 1 = 94465
    // bytes kept and 5535 cut. Without any newline the whole file is cut and the export starts
    // from 0.
    if (size > 0 && (tail.empty() || tail.back() != '\n')) {
        // A kill in the middle of a write: the cut line's events are still queued and go out again.
        off_t keep = lastNewline == std::string::npos ? 0 : tailStart + static_cast<off_t>(lastNewline) + 1;
        if (::ftruncate(fd, keep) != 0) {
            Log::Error(Format("AnalyticsQueue: cannot trim the cut last line of '{0}': {1}", path.string(),
                              std::strerror(errno)));
            return -1;
        }
        Log::Warning(Format("AnalyticsQueue: '{0}' ended in a cut line ({1} bytes); it is written again",
                            path.string(), size - keep));
        if (lastNewline == std::string::npos) {
            return 0;
        }
        // lineStart lies before lastNewline, so it stays valid after this cut.
        tail.resize(lastNewline + 1);
    }
    if (lastNewline == std::string::npos) {
        return 0;
    }
    std::size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::int64_t seq = SeqOfLine(std::string_view(tail).substr(begin, lastNewline - begin));
    if (seq < 0) {
        // Not our line: refuse to guess, or events would be sent twice or skipped.
        Log::Error(
            Format("AnalyticsQueue: the last line of '{0}' is not an exported event; {1} events stay "
                   "queued until the file is fixed or moved away",
                   path.string(), ChannelName(channel)));
        return -1;
    }
    return seq;
}

// Statements go first, since sqlite3_close refuses a connection that still has some. The lock goes
// last, so another instance can start exporting only after this one has closed its files and
// connections.
void AnalyticsQueue::Close() {
    for (auto*& stmt : _insert) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    for (auto*& stmt : _remove) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
    CloseExports();
    if (_lockFd >= 0) {
        ::close(_lockFd);
        _lockFd = -1;
    }
}

// Returns the new row's seq, or 0 when the event was not stored; seqs start at 1, so 0 is never a
// real one. Each call also deletes a bounded batch of exported rows and, without a worker, may
// export a batch.
std::int64_t AnalyticsQueue::Enqueue(AnalyticsChannel channel, const std::string& eventName,
                                     const std::string& paramsJson) {
    TrimExported();
    sqlite3_stmt* stmt = _db ? _insert[static_cast<int>(channel)] : nullptr;
    if (!stmt) {
        Log::Error(Format("AnalyticsQueue: no queue open; the {0} event '{1}' is lost", ChannelName(channel),
                          eventName));
        return 0;
    }
    sqlite3_bind_text(stmt, 1, eventName.data(), static_cast<int>(eventName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, paramsJson.data(), static_cast<int>(paramsJson.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    std::int64_t seq = rc == SQLITE_DONE ? sqlite3_last_insert_rowid(_db) : 0;
    if (rc != SQLITE_DONE) {
        Log::Error(Format("AnalyticsQueue: the {0} event '{1}' could not be queued: {2}",
                          ChannelName(channel), eventName, Describe(_db)));
    }
    // Needed after a failure as well: a statement that has been stepped cannot be bound again
    // until it is reset.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Stands in for the worker's timer. With a batch size of 100 and 250 events waiting, the flush
    // takes three steps of 100, 100 and 50, at least 0.1 seconds apart; the short third batch
    // makes ExportAll return false and clears _flushPending. Steps happen only when events are
    // reported.
    if (!_options.threaded && IsExporter()) {
        const auto now = std::chrono::steady_clock::now();
        if (!_flushPending &&
            now - _lastFlush >= std::chrono::duration<double>(_options.flushIntervalSeconds)) {
            _flushPending = true;  // the flush a worker would have made by now
            _lastFlush = now;
        }
        if (_flushPending && now - _lastStep >= std::chrono::duration<double>(STEP_SPACING)) {
            _lastStep = now;
            _flushPending = ExportAll(1);
        }
    }
    return seq;
}

// Returns without waiting when there is a worker. Requests that arrive during one export are all
// met by the next pass.
void AnalyticsQueue::RequestFlush() {
    if (!IsExporter()) {
        return;
    }
    if (!_options.threaded) {
        // No worker: one batch per channel now, the rest with the next reports (a bounded step each).
        _lastStep = _lastFlush = std::chrono::steady_clock::now();
        _flushPending = ExportAll(1);
        TrimExported();
        return;
    }
    {
        std::lock_guard lock(_mutex);
        ++_requested;
    }
    _wake.notify_one();
}

// Blocks until an export pass that began after this call has ended, then deletes the exported
// rows. True means the pass ran, not that each event got out: after a write error the rows are
// still counted by PendingCount.
bool AnalyticsQueue::FlushNow() {
    if (!IsExporter()) {
        return false;
    }
    if (!_options.threaded) {
        ExportAll();
        _flushPending = false;
    } else {
        std::unique_lock lock(_mutex);
        // If the worker is busy with ticket 4, this request becomes 5. Finishing 4 does not
        // release the wait, because that pass may have read the table before the caller's last
        // event; the next pass takes 5.
        std::uint64_t ticket = ++_requested;
        _wake.notify_one();
        _done.wait(lock, [&] { return _completed >= ticket; });
    }
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        std::int64_t before = -1;
        // With rows deleted up to 300 and exported up to 500, the rounds reach 364, 428, 492 and
        // 500.
        while (_deletedUpTo[i] < _lastExported[i] && _deletedUpTo[i] != before) {
            before = _deletedUpTo[i];
            TrimExported();  // stops when a delete fails (it is logged) instead of trying for ever
        }
    }
    return true;
}

std::int64_t AnalyticsQueue::LastExportedSeq(AnalyticsChannel channel) const {
    return _lastExported[static_cast<int>(channel)];
}

// Counts from the export position rather than the whole table, since exported rows linger until
// they are trimmed. A failed query gives 0, the same as an empty queue.
std::int64_t AnalyticsQueue::PendingCount(AnalyticsChannel channel) const {
    if (!_db) {
        return 0;
    }
    Statement count(_db, Sql(channel).count);
    if (count.Ok()) {
        sqlite3_bind_int64(count.Get(), 1, _lastExported[static_cast<int>(channel)]);
    }
    if (!count.Ok() || sqlite3_step(count.Get()) != SQLITE_ROW) {
        return 0;
    }
    return sqlite3_column_int64(count.Get(), 0);
}

void AnalyticsQueue::WorkerLoop() {
    std::unique_lock lock(_mutex);
    const auto interval = std::chrono::duration<double>(_options.flushIntervalSeconds);
    for (;;) {
        // Returns on a request, on stopping, or when the interval runs out, and each of these
        // leads to an export. The predicate also catches a request or stop made while the worker
        // was exporting, when nobody was waiting for the notification.
        _wake.wait_for(lock, interval, [&] { return _stopping || _requested > _completed; });
        // Both values are taken before the lock is released. A stop or request that arrives during
        // the export is left for another pass, so the final export begins after _stopping was set.
        // Reports are not held up by _mutex while the files are written.
        bool stopping = _stopping;
        std::uint64_t ticket = _requested;
        lock.unlock();
        ExportAll();
        lock.lock();
        _completed = ticket;
        _done.notify_all();
        if (stopping) {
            return;
        }
    }
}

// Exports each channel in turn, at most maxBatches batches each; zero or less means no limit. True
// means a channel stopped at that limit and may have more. A failed channel returns false, so a
// stepped flush waits for the next interval instead of retrying at once.
bool AnalyticsQueue::ExportAll(int maxBatches) {
    std::lock_guard exporting(_exportMutex);
    if (!_workerDb) {
        return false;
    }
    bool more = false;
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        // The call stands left of || on purpose: the other way round, a first channel with more to
        // send would keep the second from being exported.
        more = ExportChannel(static_cast<AnalyticsChannel>(i), maxBatches) || more;
    }
    // A passive checkpoint never holds up the reporting connection; it keeps the journal short, the
    // deletes of exported rows included. Stepped exports checkpoint once, at their end.
    if (!more) {
        sqlite3_wal_checkpoint_v2(_workerDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return more;
}

// Exported rows leave the queue from the reporting connection, a bounded batch at a time: it is the only
// one that writes, so a report never waits for the worker's lock.
void AnalyticsQueue::TrimExported() {
    if (!_db || !_exporting) {
        return;
    }
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        // Read once, so the test and the limit below agree even if the worker moves the position
        // in between.
        const std::int64_t exported = _lastExported[i];
        if (exported <= _deletedUpTo[i]) {
            continue;
        }
        // Never passes the export position: with 500 exported and 300 deleted the limit is 364,
        // with 490 deleted it is 500. A failed delete leaves _deletedUpTo alone, so the next call
        // tries the same range again.
        const std::int64_t upTo = std::min<std::int64_t>(exported, _deletedUpTo[i] + TRIM_BATCH);
        sqlite3_stmt* remove = _remove[i];
        sqlite3_bind_int64(remove, 1, upTo);
        if (sqlite3_step(remove) == SQLITE_DONE) {
            _deletedUpTo[i] = upTo;
        } else {
            Log::Error(Format("AnalyticsQueue: cannot clear exported {0} rows: {1}", CHANNELS[i].name,
                              Describe(_db)));
        }
        sqlite3_reset(remove);
    }
}

// Each batch is read, written, synced and only then counted as exported. A kill at any point
// leaves either rows still queued or lines that ReadLastSeq finds at the next start.
bool AnalyticsQueue::ExportChannel(AnalyticsChannel channel, int maxBatches) {
    const int index = static_cast<int>(channel);
    const ChannelSql& sql = Sql(channel);
    Statement select(_workerDb, sql.select);
    if (!select.Ok()) {
        Log::Error(Format("AnalyticsQueue: cannot read the {0} queue: {1}", sql.name, Describe(_workerDb)));
        return false;
    }
    for (int batch = 1;; ++batch) {
        const std::int64_t last = _lastExported[index];
        sqlite3_bind_int64(select.Get(), 1, last);
        sqlite3_bind_int(select.Get(), 2, _options.batchSize);
        std::string lines;
        std::int64_t batchLast = last;
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
            std::int64_t seq = sqlite3_column_int64(select.Get(), 0);
            auto text = [&](int column) {
                // The text is fetched before its byte count, because the fetch may convert the
                // value and change its length.
                const unsigned char* t = sqlite3_column_text(select.Get(), column);
                return std::string(t ? reinterpret_cast<const char*>(t) : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(select.Get(), column)));
            };
            std::string params = text(2);
            if (params.empty()) {
                params = "{}";
            }
            // The event name is encoded, but params goes in as it is, so it must be valid JSON
            // without raw line breaks: ReadLastSeq takes each newline as the end of an event. A
            // row gives, for example, {"seq":7,"event":"start","params":{}}.
            lines += "{\"seq\":" + std::to_string(seq) + ",\"event\":" + JsonString(text(1)) +
                     ",\"params\":" + params + "}\n";
            batchLast = seq;
            ++rows;
        }
        sqlite3_reset(select.Get());
        // Rows read before the error are dropped unwritten, and the position stays put, so they
        // are read again next time.
        if (rc != SQLITE_DONE) {
            Log::Error(
                Format("AnalyticsQueue: reading the {0} queue failed: {1}", sql.name, Describe(_workerDb)));
            return false;
        }
        if (rows > 0) {
            int fd = _exportFd[index];
            struct stat st {};
            // The size to return to if the write fails; -1 when it cannot be read, and then
            // nothing is truncated.
            off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
            // The sync must succeed before _lastExported moves, because TrimExported may delete
            // the rows as soon as it does.
            if (!WriteAll(fd, lines) || ::fdatasync(fd) != 0) {
                // Take back a part-written batch, so the file ends on a whole line; the rows stay queued.
                int err = errno;
                if (before >= 0 && ::ftruncate(fd, before) != 0) {
                    err = errno;
                }
                // Failed writes are retried at each flush, so the error is logged once and again
                // only after a write has succeeded in between.
                if (!_reportedWriteError) {
                    _reportedWriteError = true;
                    Log::Error(Format("AnalyticsQueue: writing '{0}' failed: {1}; the events stay queued",
                                      ExportPath(_dataFolder, channel).string(), std::strerror(err)));
                }
                return false;  // the next flush tries again
            }
            _reportedWriteError = false;
            _lastExported[index] = batchLast;
        }
        // A short batch means the queue was drained. With exactly 200 rows and a batch size of
        // 100, a third read finds 0 rows and ends the loop; under a limit of one batch, the caller
        // gets true and learns this on a later step.
        if (rows < _options.batchSize) {
            return false;
        }
        if (maxBatches > 0 && batch >= maxBatches) {
            return true;
        }
    }
}

}  // namespace sdk::analytics
