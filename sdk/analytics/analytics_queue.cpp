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
#include "engine/storage/sqlite_support.h"
#include "sdk/analytics/event_params.h"

namespace sdk::analytics {
namespace {

namespace fs = std::filesystem;
using engine::Format;
using engine::Log;

constexpr int BUSY_TIMEOUT = 200;  // milliseconds; only the worker's short deletes hold the write lock
constexpr std::size_t TAIL_CHUNK = 64 * 1024;
// No line we write comes near this; a last line longer than it is not ours, and reading back stops there.
constexpr off_t MAX_LINE = 1024 * 1024;
// Lines read back from the end, at most, for one that fits the queue.
constexpr int MAX_LINES_CHECKED = 256;
// A seq a fresh queue may take from an export: far beyond any real count, far below where numbering
// would run out.
constexpr std::int64_t MAX_BELIEVABLE_SEQ = std::int64_t{1} << 53;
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
    const char* row;
};

constexpr ChannelSql CHANNELS[ANALYTICS_CHANNEL_COUNT] = {
    {"appmetrica", "appmetrica.jsonl", "appmetrica_events",
     "CREATE TABLE IF NOT EXISTS appmetrica_events(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, params TEXT NOT NULL)",
     "INSERT INTO appmetrica_events(name, params) VALUES(?1, ?2)",
     "SELECT seq, name, params FROM appmetrica_events WHERE seq > ?1 ORDER BY seq LIMIT ?2",
     "DELETE FROM appmetrica_events WHERE seq <= ?1", "SELECT COUNT(*) FROM appmetrica_events WHERE seq > ?1",
     "SELECT MIN(seq) FROM appmetrica_events", "SELECT name, params FROM appmetrica_events WHERE seq = ?1"},
    {"appsflyer", "appsflyer.jsonl", "appsflyer_events",
     "CREATE TABLE IF NOT EXISTS appsflyer_events(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, params TEXT NOT NULL)",
     "INSERT INTO appsflyer_events(name, params) VALUES(?1, ?2)",
     "SELECT seq, name, params FROM appsflyer_events WHERE seq > ?1 ORDER BY seq LIMIT ?2",
     "DELETE FROM appsflyer_events WHERE seq <= ?1", "SELECT COUNT(*) FROM appsflyer_events WHERE seq > ?1",
     "SELECT MIN(seq) FROM appsflyer_events", "SELECT name, params FROM appsflyer_events WHERE seq = ?1"},
};

const ChannelSql& Sql(AnalyticsChannel channel) {
    return CHANNELS[static_cast<int>(channel)];
}

using engine::sqlite::Describe;
using engine::sqlite::Statement;

// One exported line, without its newline: what the flush writes and what the last line is checked against.
std::string ExportLine(std::int64_t seq, const std::string& name, std::string params) {
    if (params.empty()) {
        params = "{}";
    }
    return "{\"seq\":" + std::to_string(seq) + ",\"event\":" + JsonString(name) + ",\"params\":" + params +
           "}";
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return std::string(t ? reinterpret_cast<const char*>(t) : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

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

int AnalyticsQueue::OpenDatabase(sqlite3** db, bool forWorker, bool quiet) {
    fs::path path = _folder / DATABASE_FILE_NAME;
    int rc = sqlite3_open_v2(path.c_str(), db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (!quiet) {
            Log::Error(Format("AnalyticsQueue: cannot open '{0}': {1}", path.string(), Describe(*db)));
        }
        return rc;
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
    rc = sqlite3_exec(*db, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(*db);
        if (!quiet) {
            Log::Error(Format("AnalyticsQueue: cannot set up '{0}': {1}", path.string(), Describe(*db)));
        }
        return rc;
    }
    if (!forWorker && _lock.Held()) {
        // The exporter checkpoints after its flushes; a report must never pay for one.
        sqlite3_exec(*db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

int AnalyticsQueue::OpenQueue(bool quiet) {
    const fs::path path = _folder / DATABASE_FILE_NAME;
    int rc = OpenDatabase(&_db, false, quiet);
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (_lock.Held()) {
        // A quick check reads every page once: a queue is small, and a damaged one is better found now
        // than by losing every report of the run.
        Statement check(_db, "PRAGMA quick_check");
        rc = check.Ok() ? sqlite3_step(check.Get()) : sqlite3_extended_errcode(_db);
        if (rc == SQLITE_ROW && ColumnText(check.Get(), 0) != "ok") {
            _openProblem = "integrity check failed: " + ColumnText(check.Get(), 0);
            return SQLITE_CORRUPT;
        }
        if (rc != SQLITE_ROW) {
            rc = sqlite3_extended_errcode(_db);
            _openProblem = Describe(_db);
            if (!quiet) {
                Log::Error(Format("AnalyticsQueue: cannot check '{0}': {1}", path.string(), _openProblem));
            }
            return rc;
        }
    }
    for (const auto& c : CHANNELS) {
        if (sqlite3_exec(_db, c.create, nullptr, nullptr, nullptr) != SQLITE_OK) {
            rc = sqlite3_extended_errcode(_db);
            _openProblem = Describe(_db);
            if (!quiet) {
                Log::Error(Format("AnalyticsQueue: cannot create the table {0}: {1}", c.table, _openProblem));
            }
            return rc;
        }
    }
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        if (sqlite3_prepare_v3(_db, CHANNELS[i].insert, -1, SQLITE_PREPARE_PERSISTENT, &_insert[i],
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(_db, CHANNELS[i].remove, -1, SQLITE_PREPARE_PERSISTENT, &_remove[i],
                               nullptr) != SQLITE_OK) {
            rc = sqlite3_extended_errcode(_db);
            _openProblem = Describe(_db);
            if (!quiet) {
                Log::Error(
                    Format("AnalyticsQueue: cannot prepare the queue's statements: {0}", _openProblem));
            }
            return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        }
    }
    return SQLITE_OK;
}

void AnalyticsQueue::CloseQueue() {
    for (auto* list : {_insert, _remove}) {
        for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
            sqlite3_finalize(list[i]);
            list[i] = nullptr;
        }
    }
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
}

bool AnalyticsQueue::Open() {
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) {
        Log::Error(Format("AnalyticsQueue: cannot create '{0}': {1}; analytics events are not kept",
                          _folder.string(), ec.message()));
        return false;
    }
    if (_lock.Acquire(_folder / LOCK_FILE_NAME) != engine::sqlite::FolderLock::Result::Locked) {
        Log::Warning(
            Format("AnalyticsQueue: '{0}' is exported by another instance; this one only queues "
                   "its events for it",
                   _folder.string()));
    }
    // Only the folder's owner may move a damaged queue aside: another instance's queue is the owner's.
    _openProblem.clear();
    int rc = OpenQueue(_lock.Held());
    if (rc != SQLITE_OK && _lock.Held() && engine::sqlite::IsDamageCode(rc)) {
        const std::string reason = _openProblem.empty() ? Describe(_db, rc) : _openProblem;
        CloseQueue();
        const fs::path path = _folder / DATABASE_FILE_NAME;
        std::string error;
        const fs::path aside = engine::sqlite::MoveDamagedAside(path, error);
        if (aside.empty()) {
            Log::Error(
                Format("AnalyticsQueue: '{0}' is not a valid database ({1}) and could not be moved "
                       "aside: {2}; analytics events are not kept",
                       path.string(), reason, error));
            return false;
        }
        Log::Error(
            Format("AnalyticsQueue: '{0}' is not a valid database ({1}); moved it to '{2}' and "
                   "started a fresh queue",
                   path.string(), reason, aside.string()));
        rc = OpenQueue(false);
    } else if (rc != SQLITE_OK && _lock.Held()) {
        // Quiet the first time, in case the file was to be moved aside: say now what failed.
        Log::Error(Format("AnalyticsQueue: cannot open '{0}': {1}; analytics events are not kept",
                          (_folder / DATABASE_FILE_NAME).string(),
                          _openProblem.empty() ? Describe(_db, rc) : _openProblem));
    }
    if (rc != SQLITE_OK) {
        return false;
    }
    if (!_lock.Held()) {
        return true;
    }
    if (OpenDatabase(&_workerDb, true, false) != SQLITE_OK || !PrepareExports()) {
        // Reports are still kept; they wait in the queue for a run that can export them.
        CloseExports();
        Log::Error(Format("AnalyticsQueue: '{0}' cannot be exported now; events are kept in the queue",
                          _folder.string()));
        return true;
    }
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

// Reads a file's lines back from its end, one at a time, never more than a line's worth and a chunk: the
// time it takes does not depend on the file's size.
class LinesFromEnd {
  public:
    enum class Next { Line, Start, TooLong, ReadError };

    LinesFromEnd(int fd, off_t end) : _fd(fd), _end(end) {}

    // The line ending at the current end (which is just before a newline, or the file's end), without its
    // newline; `start` is where it begins. Then the end moves to before that line's own newline.
    Next Previous(std::string& line, off_t& start) {
        if (_end <= 0) {
            return Next::Start;
        }
        off_t pos = _end;
        start = 0;
        while (pos > 0) {
            const off_t from = std::max<off_t>(0, pos - static_cast<off_t>(TAIL_CHUNK));
            std::string chunk;
            if (!ReadAt(_fd, chunk, from, static_cast<std::size_t>(pos - from))) {
                return Next::ReadError;
            }
            const std::size_t newline = chunk.rfind('\n');
            if (newline != std::string::npos) {
                start = from + static_cast<off_t>(newline) + 1;
                break;
            }
            pos = from;
            if (_end - pos > MAX_LINE) {
                return Next::TooLong;
            }
        }
        if (_end - start > MAX_LINE) {
            return Next::TooLong;
        }
        if (!ReadAt(_fd, line, start, static_cast<std::size_t>(_end - start))) {
            return Next::ReadError;
        }
        _end = start - 1;  // before the newline that ends the line before, or -1 at the start
        return Next::Line;
    }

  private:
    int _fd;
    off_t _end;
};

// Opens the export files, trims a line a kill cut short, and reads where each export got to, checked
// against the queue. The queue's seq counter is kept past the file's last seq, so numbering never restarts
// while the file lives on.
bool AnalyticsQueue::PrepareExports() {
    for (int i = 0; i < ANALYTICS_CHANNEL_COUNT; ++i) {
        auto channel = static_cast<AnalyticsChannel>(i);
        fs::path path = ExportPath(_dataFolder, channel);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            Log::Error(Format("AnalyticsQueue: cannot open the export file '{0}': {1}", path.string(),
                              std::strerror(errno)));
            return false;
        }
        _exportFd[i] = fd;

        QueueBounds bounds;
        {
            Statement read(_workerDb, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
            if (read.Ok()) {
                sqlite3_bind_text(read.Get(), 1, CHANNELS[i].table, -1, SQLITE_STATIC);
                if (sqlite3_step(read.Get()) == SQLITE_ROW) {
                    bounds.counter = sqlite3_column_int64(read.Get(), 0);
                    bounds.hasCounter = true;
                }
            }
            Statement first(_workerDb, CHANNELS[i].first);
            if (first.Ok() && sqlite3_step(first.Get()) == SQLITE_ROW &&
                sqlite3_column_type(first.Get(), 0) != SQLITE_NULL) {
                bounds.first = sqlite3_column_int64(first.Get(), 0);
                bounds.hasRows = true;
            }
        }
        std::int64_t last = ReadLastSeq(channel, fd, bounds);
        if (last < 0) {
            return false;
        }
        _lastExported[i] = last;
        _deletedUpTo[i] = bounds.hasRows ? std::min<std::int64_t>(last, bounds.first - 1) : last;

        if (bounds.counter < last) {
            Statement write(_workerDb, bounds.hasCounter
                                           ? "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1"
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
        }
    }
    return true;
}

// Whether an exported line can be where the export got to, by what the queue knows: a seq it gave, not
// behind the rows it still holds, and, for a row it still holds, that row's own line. Empty when it fits;
// else why not.
std::string AnalyticsQueue::MisfitOf(AnalyticsChannel channel, std::int64_t seq, const std::string& line,
                                     const QueueBounds& bounds) {
    if (!bounds.hasCounter) {
        // A fresh queue (its file lost or moved aside): the export is all there is to number from.
        return seq <= MAX_BELIEVABLE_SEQ ? std::string() : "beyond any count of events";
    }
    if (seq > bounds.counter) {
        return Format("beyond the {0} events ever queued", bounds.counter);
    }
    if (!bounds.hasRows || seq < bounds.first) {
        return {};  // behind the queue: mended by the caller, nothing held is skipped
    }
    Statement row(_workerDb, Sql(channel).row);
    if (!row.Ok()) {
        return "the queue cannot be read: " + Describe(_workerDb);
    }
    sqlite3_bind_int64(row.Get(), 1, seq);
    if (sqlite3_step(row.Get()) != SQLITE_ROW) {
        return "no such event in the queue";
    }
    if (ExportLine(seq, ColumnText(row.Get(), 0), ColumnText(row.Get(), 1)) != line) {
        return "not the queued event of that seq";
    }
    return {};
}

std::int64_t AnalyticsQueue::ReadLastSeq(AnalyticsChannel channel, int fd, const QueueBounds& bounds) {
    const fs::path path = ExportPath(_dataFolder, channel);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Log::Error(Format("AnalyticsQueue: cannot read '{0}': {1}", path.string(), std::strerror(errno)));
        return -1;
    }
    const off_t size = st.st_size;
    auto notOurs = [&](const char* why) {
        // Refuse to guess, or events would be sent twice or skipped.
        Log::Error(
            Format("AnalyticsQueue: the last line of '{0}' is not an exported event ({1}); {2} events stay "
                   "queued until the file is fixed or moved away",
                   path.string(), why, ChannelName(channel)));
        return std::int64_t{-1};
    };
    off_t end = size;
    if (size > 0) {
        std::string lastByte;
        if (!ReadAt(fd, lastByte, size - 1, 1)) {
            Log::Error(Format("AnalyticsQueue: cannot read '{0}'", path.string()));
            return -1;
        }
        if (lastByte == "\n") {
            end = size - 1;
        } else {
            // A kill in the middle of a write leaves the start of one of our lines; its events are still
            // queued and go out again. Anything else at the end is not ours to cut.
            LinesFromEnd cut(fd, size);
            std::string fragment;
            off_t start = 0;
            const auto found = cut.Previous(fragment, start);
            if (found == LinesFromEnd::Next::ReadError) {
                Log::Error(Format("AnalyticsQueue: cannot read '{0}'", path.string()));
                return -1;
            }
            if (found != LinesFromEnd::Next::Line) {
                return notOurs("it has no end within a megabyte");
            }
            if (fragment.rfind("{\"seq\":", 0) != 0) {
                return notOurs("it does not end in a newline");
            }
            if (::ftruncate(fd, start) != 0) {
                Log::Error(Format("AnalyticsQueue: cannot trim the cut last line of '{0}': {1}",
                                  path.string(), std::strerror(errno)));
                return -1;
            }
            Log::Warning(Format("AnalyticsQueue: '{0}' ended in a cut line ({1} bytes); it is written again",
                                path.string(), size - start));
            end = start - 1;
        }
    }
    // Where the queue says the export got to when no line can be believed: the rows it holds are not in
    // the file, the ones it let go were.
    const std::int64_t fromQueue =
        bounds.hasRows ? bounds.first - 1 : (bounds.hasCounter ? bounds.counter : std::int64_t{0});
    LinesFromEnd lines(fd, end);
    std::string line;
    std::string earlier;
    off_t start = 0;
    auto found = lines.Previous(line, start);
    if (found == LinesFromEnd::Next::Start) {
        if (fromQueue > 0) {
            Log::Warning(
                Format("AnalyticsQueue: the last line of '{0}' is gone (the file is empty) but the "
                       "queue let {1} events go; the export goes on after seq {1}",
                       path.string(), fromQueue));
        }
        return fromQueue;
    }
    if (found == LinesFromEnd::Next::TooLong) {
        return notOurs("it is longer than a megabyte");
    }
    if (found == LinesFromEnd::Next::ReadError) {
        Log::Error(Format("AnalyticsQueue: cannot read '{0}'", path.string()));
        return -1;
    }
    std::int64_t seq = SeqOfLine(line);
    if (seq < 0) {
        return notOurs("it is not a line of ours");
    }
    const std::int64_t lastSeq = seq;
    std::string firstMisfit;
    for (int checked = 1;; ++checked) {
        std::int64_t earlierSeq = -1;
        found = lines.Previous(earlier, start);
        if (found == LinesFromEnd::Next::Line) {
            earlierSeq = SeqOfLine(earlier);
        }
        std::string misfit = MisfitOf(channel, seq, line, bounds);
        if (misfit.empty() && earlierSeq >= seq) {
            misfit = Format("after a line of seq {0}", earlierSeq);
        }
        if (misfit.empty()) {
            std::int64_t upTo = seq;
            if (bounds.hasCounter && seq < fromQueue) {
                upTo = fromQueue;
                misfit = Format("behind the {0} events the queue let go", fromQueue);
            }
            if (checked > 1 || upTo != seq) {
                Log::Warning(
                    Format("AnalyticsQueue: the last line of '{0}' (seq {1}) does not fit the "
                           "queue ({2}); the export goes on after seq {3}",
                           path.string(), lastSeq, firstMisfit.empty() ? misfit : firstMisfit, upTo));
            }
            return upTo;
        }
        if (firstMisfit.empty()) {
            firstMisfit = misfit;
        }
        if (earlierSeq < 0 || checked >= MAX_LINES_CHECKED) {
            // No line back there fits: the rows the queue holds are what is not exported.
            Log::Warning(
                Format("AnalyticsQueue: the last line of '{0}' (seq {1}) does not fit the queue "
                       "({2}); the export goes on after seq {3}",
                       path.string(), lastSeq, firstMisfit, fromQueue));
            return fromQueue;
        }
        line.swap(earlier);
        seq = earlierSeq;
    }
}

void AnalyticsQueue::Close() {
    CloseQueue();
    CloseExports();
    _lock.Release();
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
            lines += ExportLine(seq, ColumnText(select.Get(), 1), ColumnText(select.Get(), 2)) + "\n";
            batchLast = seq;
            ++rows;
        }
        sqlite3_reset(select.Get());
        if (rc != SQLITE_DONE) {
            Log::Error(
                Format("AnalyticsQueue: reading the {0} queue failed: {1}", sql.name, Describe(_workerDb)));
            return false;
        }
        if (rows > 0) {
            int fd = _exportFd[index];
            struct stat st {};
            off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
            if (!WriteAll(fd, lines) || ::fdatasync(fd) != 0) {
                // Take back a part-written batch, so the file ends on a whole line; the rows stay queued.
                int err = errno;
                if (before >= 0 && ::ftruncate(fd, before) != 0) {
                    err = errno;
                }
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
        if (rows < _options.batchSize) {
            return false;
        }
        if (maxBatches > 0 && batch >= maxBatches) {
            return true;
        }
    }
}

}  // namespace sdk::analytics
