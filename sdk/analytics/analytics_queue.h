#pragma once
// The stand-in analytics SDKs' persistent queue. Reported events are committed to SQLite at once (one
// table per SDK in <data>/analytics/queue.db), so a process killed right after a report keeps it. A flush
// moves them, in report order, to the SDK's export file, which plays the vendor's servers:
//   <data>/analytics/appmetrica.jsonl, <data>/analytics/appsflyer.jsonl
// one JSON object a line: {"seq":N,"event":"find_item","params":{...}}; seq counts from 1 over the life of
// the data folder.
//
// Exactly once, across kills: a flush appends whole lines and syncs the file; only then are the exported
// rows deleted. Where it got to is read back from the file itself (its last line's seq, found by reading
// back from the end) when the queue opens, so a kill between the write and the delete neither repeats nor
// loses an event, and a line cut short by a kill is trimmed and written again from the queue. The last
// line is believed only when it fits the queue (a seq it gave, not behind the rows it holds, the very line
// of a row it holds, after the line before it); else the export goes on from the last line back there that
// fits, or from what the queue holds, with one warning. A queue file that is not a database is moved aside
// (queue.db.damaged-YYYYMMDD-HHMMSS) with one error line and a fresh queue starts.
//
// Flushes run on a worker thread of their own with their own, read-only use of the database (every few
// seconds, and when asked); the reporting connection is the only writer, so a report never waits for the
// worker: a frame pays for the insert of its own reports and for deleting one bounded batch of exported
// rows. In a browser there is no worker, with threads or without: a worker's file access there waits for
// the main thread, which must never wait for the worker. Without a worker a flush asked for exports one
// batch per SDK at once and one more with a later report (a tenth of a second apart) until it is done, so no
// call does more than a batch; and a report starts such a flush when the last one began an interval ago, as
// the worker's own flushes would. Only one instance exports a folder (a lock file beside the database); a
// second one still queues its reports, and the owner exports them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/storage/sqlite_support.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sdk::analytics {

enum class AnalyticsChannel { AppMetrica = 0, AppsFlyer = 1 };
constexpr int ANALYTICS_CHANNEL_COUNT = 2;

class AnalyticsQueue {
  public:
    static constexpr const char* FOLDER_NAME = "analytics";
    static constexpr const char* DATABASE_FILE_NAME = "queue.db";
    static constexpr const char* LOCK_FILE_NAME = "queue.lock";

    struct Options {
        double flushIntervalSeconds = 5;  // seconds between the worker's own flushes (or the reports')
        int batchSize = 256;              // rows read, written and deleted per step of a flush
        bool threaded = true;             // false: flushes run in the caller (always in a browser)
    };

    // The export file of a channel in a data folder.
    static std::filesystem::path ExportPath(const std::filesystem::path& dataFolder,
                                            AnalyticsChannel channel);
    static const char* ChannelName(AnalyticsChannel channel);

    // The process's queue, opened in the application's data folder on first use.
    static AnalyticsQueue& Shared();
    // Replaces the process's queue (tests, a program that opens another folder); nullptr closes it.
    static void InstallShared(std::unique_ptr<AnalyticsQueue> queue);

    explicit AnalyticsQueue(const std::filesystem::path& dataFolder);
    AnalyticsQueue(const std::filesystem::path& dataFolder, Options options);
    // Exports what is queued, then closes.
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    bool IsOpen() const { return _db != nullptr; }
    // This instance holds the folder's lock and writes the export files.
    bool IsExporter() const { return _exporting; }
    const std::filesystem::path& DataFolder() const { return _dataFolder; }

    // Commits one event; returns its seq, or 0 (with an error line) when it could not be stored.
    // `paramsJson` must be a JSON object's text (ParamsToJson).
    std::int64_t Enqueue(AnalyticsChannel channel, const std::string& eventName,
                         const std::string& paramsJson);
    // Asks for a flush and returns at once.
    void RequestFlush();
    // Exports everything queued before the call, then returns. False when this instance cannot export.
    bool FlushNow();
    // The seq of the last line in the channel's export file.
    std::int64_t LastExportedSeq(AnalyticsChannel channel) const;
    // Rows still waiting in this channel's table.
    std::int64_t PendingCount(AnalyticsChannel channel) const;

  private:
    // What the queue knows of a channel: the highest seq it ever gave and the lowest it still holds.
    struct QueueBounds {
        bool hasCounter = false;
        std::int64_t counter = 0;
        bool hasRows = false;
        std::int64_t first = 0;
    };

    bool Open();
    // SQLite's code; `quiet` leaves the failure's line to the caller.
    int OpenDatabase(sqlite3** db, bool forWorker, bool quiet);
    // The reporting connection with its tables and statements.
    int OpenQueue(bool quiet);
    void CloseQueue();
    void Close();
    void CloseExports();
    bool PrepareExports();
    // Where the export got to: its last line, believed only when it fits the queue; -1 when the file's
    // end is not ours (logged).
    std::int64_t ReadLastSeq(AnalyticsChannel channel, int fd, const QueueBounds& bounds);
    std::string MisfitOf(AnalyticsChannel channel, std::int64_t seq, const std::string& line,
                         const QueueBounds& bounds);
    void WorkerLoop();
    // Exports every channel, on the worker connection: everything, or at most `maxBatches` batches per
    // channel. True when rows may be left.
    bool ExportAll(int maxBatches = 0);
    bool ExportChannel(AnalyticsChannel channel, int maxBatches);
    void TrimExported();

    std::filesystem::path _dataFolder;
    std::filesystem::path _folder;
    Options _options;
    sqlite3* _db = nullptr;        // reports (the caller's thread)
    sqlite3* _workerDb = nullptr;  // flushes
    sqlite3_stmt* _insert[ANALYTICS_CHANNEL_COUNT] = {};
    sqlite3_stmt* _remove[ANALYTICS_CHANNEL_COUNT] = {};
    std::int64_t _deletedUpTo[ANALYTICS_CHANNEL_COUNT] = {};  // rows up to here are gone (reporting side)
    engine::sqlite::FolderLock _lock;
    std::string _openProblem;  // why the queue did not open, when a check found it
    bool _exporting = false;
    int _exportFd[ANALYTICS_CHANNEL_COUNT] = {-1, -1};
    std::atomic<std::int64_t> _lastExported[ANALYTICS_CHANNEL_COUNT] = {};
    bool _reportedWriteError = false;
    bool _flushPending = false;  // without a worker: a flush goes on with the next calls
    std::chrono::steady_clock::time_point _lastStep;
    std::chrono::steady_clock::time_point _lastFlush;  // without a worker: when the last flush began

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::uint64_t _requested = 0;  // flush tickets asked for
    std::uint64_t _completed = 0;  // flush tickets served
    bool _stopping = false;
    std::thread _worker;
    std::mutex _exportMutex;  // one export at a time (the worker, or a caller without threads)
};

}  // namespace sdk::analytics
