#pragma once
// A persistent map from string keys to 32-bit ints, 32-bit floats or strings, kept in one SQLite file in
// the player's data folder. Every set is its own committed transaction (WAL, synchronous=NORMAL), so a
// process killed at any moment keeps every set that returned; Save() also survives a power cut.
// Only one instance may write a folder: the first takes an exclusive lock on a file beside the database,
// later ones (this process or another) open read-only, log an error and refuse every write. A folder this
// process may read but not write (another user's, a read-only mount) opens read-only the same way.
// A disk with no room at start opens an existing store read-only, with the player's progress, and this
// instance writes again (no restart) once a write or Save() finds room.
// In a browser (see web_storage.h) the folder is copied to IndexedDB after every committed set, the journal
// is a rollback journal deleted at each commit (a WAL would be copied whole every time), and the page's Web
// Lock stands in for the file lock, so a second tab opens read-only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/storage/sqlite_support.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class StoreState {
    Closed,     // never opened, or closed
    ReadWrite,  // this instance owns the folder
    ReadOnly,   // another instance owns the folder, it cannot be written or its disk is full; reads work,
                // writes are refused (until there is room, for a full disk)
    Failed,     // the database could not be opened; reads give defaults, writes are refused
};

const char* StoreStateName(StoreState state);

class KeyValueStore {
  public:
    static constexpr const char* DATABASE_FILE_NAME = "prefs.db";
    static constexpr const char* LOCK_FILE_NAME = "prefs.lock";

    // The program names its data folder; until it does, the executable's name is used. A name that is
    // empty, "." or "..", or holds a '/', is refused (logged) and the previous name stays.
    static bool SetDataFolderName(std::string_view name);
    static std::string DataFolderName();

    // $XDG_DATA_HOME/<name>, else $HOME/.local/share/<name> (HOME from the password database when unset),
    // else ./<name>; <name> is DataFolderName() unless given.
    static std::filesystem::path DefaultDataFolder();
    static std::filesystem::path DefaultDataFolder(std::string_view folderName);

    KeyValueStore() = default;
    // State() tells how it opened.
    explicit KeyValueStore(const std::filesystem::path& folder) { static_cast<void>(Open(folder)); }
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Creates the folder when needed. True when the store can be read (ReadWrite or ReadOnly).
    [[nodiscard]] bool Open(const std::filesystem::path& folder);
    void Close();

    StoreState State() const { return _state; }
    bool IsWritable() const { return _state == StoreState::ReadWrite; }
    const std::filesystem::path& Folder() const { return _folder; }
    std::filesystem::path DatabasePath() const { return _folder / DATABASE_FILE_NAME; }
    // The last failure in words, empty when none.
    const std::string& LastError() const { return _lastError; }

    bool HasKey(std::string_view key) const;
    // A key holding another type reads as the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each returns true once the value is committed (inside a batch: once it is part of the batch).
    [[nodiscard]] bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] bool SetFloat(std::string_view key, float value);
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value);
    [[nodiscard]] bool DeleteKey(std::string_view key);
    [[nodiscard]] bool DeleteAll();
    // Makes every committed set durable against power loss, not only against a process crash.
    [[nodiscard]] bool Save();

    // The sets, deletes between BeginBatch() and EndBatch() commit as one, all or nothing: a process
    // killed before EndBatch() returns keeps none of them, and so does a batch that could not begin or
    // whose write failed: from its first failure on, the batch is rolled back and its later writes are
    // refused, so nothing of it is ever stored one by one. Every BeginBatch(), true or false, is closed by
    // one EndBatch(). Reads inside see the batch's writes. Batches nest; the outermost EndBatch() commits.
    // A failed batch logs one error line, at its first failure; EndBatch() is then false.
    [[nodiscard]] bool BeginBatch();
    [[nodiscard]] bool EndBatch();
    bool InBatch() const { return _batchDepth > 0; }

  private:
    enum class ValueType : int { Int = 1, Float = 2, String = 3 };
    enum class OpenResult { Ok, Damaged, Failed };
    enum class OpenMode {
        ReadWrite,
        ReadOnly,
        Immutable,     // read-only, the file read as it is (no journal, no index)
        HeldReadOnly,  // writable, but only read, with the journal's index in memory (a full disk)
    };

    // Sets _lastError (and _lastCode) on failure and logs nothing: the caller decides what to tell.
    OpenResult OpenDatabase(OpenMode mode);
    // The folder or the database cannot be written: read the player's store without writing anything.
    bool OpenReadOnlyFallback(std::string why);
    // The disk is full: read the player's store, keep the folder's lock and wait for room.
    bool OpenFullDiskReadOnly(std::string why);
    // Opened read-only on a full disk: opens for writing again when there is room (at most once a second).
    bool TryResumeWrites();
    // A batch's first failure: rolls it back, refuses its later writes and logs `why` once.
    void FailBatch(const std::string& why);
    void RemoveDatabaseFiles();
    void ReleaseLock();
    // In a browser whose folder could not be kept in IndexedDB, says so once at open.
    void WarnIfNotPersistent() const;
    void CloseDatabase();
    bool MoveDamagedAside(const std::string& reason);
    bool Prepare(const char* sql, sqlite3_stmt** stmt);
    bool CheckWritable(std::string_view operation, std::string_view key);
    // Runs a bound write statement; logs failures with the operation and key.
    bool StepWrite(sqlite3_stmt* stmt, std::string_view operation, std::string_view key);
    // Binds the key, steps once; true with the statement positioned on the row when the key exists.
    bool Find(std::string_view key, ValueType& type) const;
    void Fail(const std::string& message) const;

    std::filesystem::path _folder;
    StoreState _state = StoreState::Closed;
    sqlite::FolderLock _lock;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    mutable std::string _lastError;
    int _lastCode = 0;   // SQLite's code of the last failed open step
    int _lastErrno = 0;  // and the system's error behind it
    bool _waitingForRoom = false;
    std::chrono::steady_clock::time_point _lastRoomCheck;
    int _batchDepth = 0;
    bool _batchFailed = false;
};

}  // namespace engine
