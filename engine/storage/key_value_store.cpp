#include "engine/storage/key_value_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/base/enum_names.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/storage/sqlite_support.h"
#include "engine/storage/web_storage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeout = 250;  // milliseconds; only readers of a read-only instance can hold us up

// A string_view of an empty string may carry a null pointer, which SQLite would bind as NULL.
const char* TextOrEmpty(std::string_view text) {
    return text.data() ? text.data() : "";
}

using sqlite::Describe;
using sqlite::IsDamageCode;
using sqlite::IsDiskFullCode;
using sqlite::IsUnwritableCode;
using sqlite::StatementReset;

// A file: URI for the path, every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path, const char* query) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 0xf];
        }
    }
    return uri + "?" + query;
}

// Runs a statement and returns the text of the first column of its first row.
int QueryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        result.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

}  // namespace

const char* StoreStateName(StoreState state) {
    static constexpr EnumName<StoreState> NAMES[] = {{StoreState::Closed, "Closed"},
                                                     {StoreState::ReadWrite, "ReadWrite"},
                                                     {StoreState::ReadOnly, "ReadOnly"},
                                                     {StoreState::Failed, "Failed"}};
    return NameOf(state, NAMES);
}

namespace {
std::string& DataFolderNameSlot() {
    static std::string name;
    return name;
}
}  // namespace

bool KeyValueStore::SetDataFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        Log::Error(Format("KeyValueStore: '{0}' cannot name a data folder; keeping '{1}'", std::string(name),
                          DataFolderName()));
        return false;
    }
    DataFolderNameSlot() = std::string(name);
    return true;
}

std::string KeyValueStore::DataFolderName() {
    const std::string& name = DataFolderNameSlot();
    if (!name.empty()) {
        return name;
    }
    // glibc keeps the executable's base name; it is never empty for a program started normally.
    const char* program = program_invocation_short_name;
    return program && *program ? program : "app";
}

fs::path KeyValueStore::DefaultDataFolder() {
    return DefaultDataFolder(DataFolderName());
}

fs::path KeyValueStore::DefaultDataFolder(std::string_view folderName) {
    const fs::path name(folderName);
    // Relative values are to be ignored by the XDG rules.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / name;
    }
    const char* home = std::getenv("HOME");
    std::string homeText = home ? home : "";
    if (homeText.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir) {
            homeText = found->pw_dir;
        }
    }
    if (homeText.empty()) {
        return name;
    }
    return fs::path(homeText) / ".local" / "share" / name;
}

KeyValueStore::~KeyValueStore() {
    Close();
}

void KeyValueStore::Fail(const std::string& message) const {
    _lastError = message;
    Log::Error(message);
}

bool KeyValueStore::Open(const fs::path& folder) {
    Close();
    _folder = folder;
    _lastError.clear();
    _state = StoreState::Failed;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Fail(
            Format("KeyValueStore: cannot create the data folder '{0}': {1}", folder.string(), ec.message()));
        return false;
    }

    fs::path lockPath = folder / LOCK_FILE_NAME;
    const sqlite::FolderLock::Result lockResult = _lock.Acquire(lockPath);
    if (lockResult == sqlite::FolderLock::Result::CannotOpen) {
        const int err = _lock.Error();
        std::string why =
            Format("cannot open the lock file '{0}': {1}", lockPath.string(), std::strerror(err));
        if (err == EACCES || err == EPERM || err == EROFS) {
            return OpenReadOnlyFallback(why);
        }
        Fail("KeyValueStore: " + why);
        return false;
    }
    if (lockResult == sqlite::FolderLock::Result::CannotLock) {
        Fail(
            Format("KeyValueStore: cannot lock '{0}': {1}", lockPath.string(), std::strerror(_lock.Error())));
        return false;
    }
    bool locked = lockResult == sqlite::FolderLock::Result::Locked;
    std::string heldBy = Format("lock '{0}'", lockPath.string());
    // In a browser flock always succeeds; the page's lock and this page's other stores decide there.
    if (locked && !WebStorage::ClaimFolder(folder, this)) {
        heldBy = WebStorage::ClaimRefusal(folder);
        locked = false;
        _lock.Release();
    }
    if (!locked) {
        Fail(
            Format("KeyValueStore: the store in '{0}' is already open in another instance ({1}); "
                   "this instance is read-only and will not write",
                   folder.string(), heldBy));
        std::string reason = _lastError;
        if (OpenDatabase(OpenMode::ReadOnly) != OpenResult::Ok) {
            CloseDatabase();
            Fail(_lastError);
            return false;
        }
        _lastError = reason;
        _state = StoreState::ReadOnly;
        WarnIfNotPersistent();
        return true;
    }

    // A database this open creates is removed again if its set-up fails (a full disk would otherwise
    // leave an empty file behind).
    std::error_code existsError;
    bool existed = fs::exists(DatabasePath(), existsError);
    OpenResult result = OpenDatabase(OpenMode::ReadWrite);
    if (result == OpenResult::Failed && existed && IsUnwritableCode(_lastCode)) {
        std::string why = _lastError;
        CloseDatabase();
        // A reader must not hold the lock: the folder's owner may start and needs it to write.
        ReleaseLock();
        return OpenReadOnlyFallback(why);
    }
    if (result == OpenResult::Failed && existed && IsDiskFullCode(_lastCode, _lastErrno)) {
        // The player's progress is there; only the room to write is missing. This instance stays the
        // folder's owner and writes again once there is room.
        return OpenFullDiskReadOnly(_lastError);
    }
    bool created = !existed;
    if (result == OpenResult::Damaged) {
        created = true;
        if (!MoveDamagedAside(std::string(_lastError))) {
            Close();
            _state = StoreState::Failed;
            return false;
        }
        existed = fs::exists(DatabasePath(), existsError);
        result = OpenDatabase(OpenMode::ReadWrite);
        if (result == OpenResult::Damaged) {
            _lastError = Format("KeyValueStore: the fresh database '{0}' could not be set up: {1}",
                                DatabasePath().string(), _lastError);
        }
    }
    if (result != OpenResult::Ok) {
        CloseDatabase();
        Fail(_lastError);
        if (!existed) {
            RemoveDatabaseFiles();
        }
        return false;
    }
    _state = StoreState::ReadWrite;
    WarnIfNotPersistent();
    if (created) {
        WebStorage::Persist();  // a reload must find the fresh database, not set it up again
    }
    return true;
}

void KeyValueStore::WarnIfNotPersistent() const {
    if (!WebStorage::IsPersistent(_folder)) {
        Log::Warning(
            Format("KeyValueStore: the store in '{0}' is not persistent: it lives in this page's "
                   "memory only, and nothing written to it outlasts the page",
                   _folder.string()));
    }
}

void KeyValueStore::ReleaseLock() {
    if (_lock.Held()) {
        _lock.Release();
        WebStorage::ReleaseFolder(_folder, this);
    }
}

bool KeyValueStore::OpenReadOnlyFallback(std::string why) {
    fs::path dbPath = DatabasePath();
    const std::string prefix = "KeyValueStore: ";
    if (why.rfind(prefix, 0) == 0) {
        why.erase(0, prefix.size());
    }
    std::error_code ec;
    if (!fs::exists(dbPath, ec)) {
        Fail(Format("KeyValueStore: the store in '{0}' cannot be written ({1}) and the folder holds none",
                    _folder.string(), why));
        _state = StoreState::Failed;
        return false;
    }
    OpenResult result = OpenDatabase(OpenMode::ReadOnly);
    if (result != OpenResult::Ok && IsUnwritableCode(_lastCode) &&
        !fs::exists(dbPath.string() + "-wal", ec)) {
        // Reading a journal-mode database needs an index file beside it, which an unwritable folder cannot
        // take. With no journal left behind the file alone holds every set, so read it as it is.
        result = OpenDatabase(OpenMode::Immutable);
    }
    if (result != OpenResult::Ok) {
        CloseDatabase();
        Fail(
            Format("KeyValueStore: the store in '{0}' cannot be written ({1}) and cannot be read either: {2}",
                   _folder.string(), why, _lastError));
        _state = StoreState::Failed;
        return false;
    }
    Fail(
        Format("KeyValueStore: the store in '{0}' cannot be written ({1}); the player's progress is read "
               "from '{2}' but will not be saved",
               _folder.string(), why, dbPath.string()));
    _state = StoreState::ReadOnly;
    WarnIfNotPersistent();
    return true;
}

bool KeyValueStore::OpenFullDiskReadOnly(std::string why) {
    const std::string prefix = "KeyValueStore: ";
    if (why.rfind(prefix, 0) == 0) {
        why.erase(0, prefix.size());
    }
    if (OpenDatabase(OpenMode::HeldReadOnly) != OpenResult::Ok) {
        CloseDatabase();
        Fail(
            Format("KeyValueStore: the store in '{0}' cannot be written (the disk is full: {1}) and cannot "
                   "be read either: {2}",
                   _folder.string(), why, _lastError));
        _state = StoreState::Failed;
        return false;
    }
    // The same line as a folder that cannot be written: the player's progress is shown, nothing is kept
    // until there is room.
    Fail(
        Format("KeyValueStore: the store in '{0}' cannot be written (the disk is full: {1}; writing resumes "
               "once there is room); the player's progress is read from '{2}' but will not be saved",
               _folder.string(), why, DatabasePath().string()));
    _state = StoreState::ReadOnly;
    _waitingForRoom = true;
    _lastRoomCheck = std::chrono::steady_clock::now();
    return true;
}

bool KeyValueStore::TryResumeWrites() {
    if (!_waitingForRoom) {
        return false;
    }
    // An open that fails costs a few file calls; writes come a few a second at most, but a burst of them
    // on a disk that stays full should not pay for one each.
    const auto now = std::chrono::steady_clock::now();
    if (now - _lastRoomCheck < std::chrono::seconds(1)) {
        return false;
    }
    _lastRoomCheck = now;
    if (OpenDatabase(OpenMode::ReadWrite) == OpenResult::Ok) {
        _state = StoreState::ReadWrite;
        _waitingForRoom = false;
        _lastError.clear();
        Log::Info(Format("KeyValueStore: there is room again in '{0}'; the store is written again",
                         _folder.string()));
        return true;
    }
    if (OpenDatabase(OpenMode::HeldReadOnly) != OpenResult::Ok) {
        CloseDatabase();
        _waitingForRoom = false;
        _state = StoreState::Failed;
        Fail(Format("KeyValueStore: the store in '{0}' could not be opened again: {1}", _folder.string(),
                    _lastError));
    }
    return false;
}

void KeyValueStore::RemoveDatabaseFiles() {
    fs::path dbPath = DatabasePath();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(dbPath.string() + suffix, ec);
    }
}

KeyValueStore::OpenResult KeyValueStore::OpenDatabase(OpenMode mode) {
    CloseDatabase();
    fs::path dbPath = DatabasePath();
    _lastCode = SQLITE_OK;
    _lastErrno = 0;
    const bool readOnly = mode != OpenMode::ReadWrite;
    const bool immutable = mode == OpenMode::Immutable;
    int flags = mode == OpenMode::ReadWrite      ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                : mode == OpenMode::HeldReadOnly ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READONLY;
    std::string name = immutable ? FileUri(dbPath, "immutable=1") : dbPath.string();
    int rc = sqlite3_open_v2(name.c_str(), &_db, flags | (immutable ? SQLITE_OPEN_URI : 0), nullptr);
    auto failed = [&](const char* what, int code) {
        std::string text = Describe(_db, code);
        _lastCode = code;
        _lastErrno = _db ? sqlite3_system_errno(_db) : 0;
        _lastError = Format("KeyValueStore: {0} '{1}' failed: {2}", what, dbPath.string(), text);
        if (IsDamageCode(code) && !readOnly) {
            // The caller moves the file aside and logs one line naming both paths.
            _lastError = text;
            return OpenResult::Damaged;
        }
        return OpenResult::Failed;
    };
    if (rc != SQLITE_OK) {
        return failed("opening", rc);
    }
    if (!readOnly && sqlite3_db_readonly(_db, "main") == 1) {
        // SQLite quietly opens a file it may not write read-only; every set would fail later.
        _lastCode = SQLITE_READONLY;
        _lastError = Format("'{0}' cannot be written", dbPath.string());
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, kBusyTimeout);

    std::string text;
    if (mode == OpenMode::HeldReadOnly) {
        // On a full disk the journal's index (-shm) cannot be given its pages. With an exclusive lock
        // SQLite keeps that index in memory instead; statements may only read, and closing does not fold
        // the journal in, so nothing in the folder is written.
        sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = sqlite3_exec(_db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) {
            return failed("opening", rc);
        }
    }
    if (!readOnly) {
#ifdef __EMSCRIPTEN__
        // In a browser every commit is followed by a copy of the folder's changed files to IndexedDB. A WAL
        // is copied whole with its 64 KB index each time (hundreds of KB a find, growing until a
        // checkpoint); with a rollback journal the copy is the database alone. An exclusive lock would save
        // a fraction of a millisecond a commit but shut out a second store of this page.
        static constexpr const char* kJournalMode = "delete";
        static constexpr const char* kJournalName = "DELETE";
        rc = QueryText(_db, "PRAGMA journal_mode=DELETE", text);
#else
        static constexpr const char* kJournalMode = "wal";
        static constexpr const char* kJournalName = "WAL";
        rc = QueryText(_db, "PRAGMA journal_mode=WAL", text);
#endif
        if (rc != SQLITE_OK) {
            return failed("setting up", rc);
        }
        if (text != kJournalMode) {
            Log::Warning(Format("KeyValueStore: '{0}' stays in journal mode '{1}' instead of {2}",
                                dbPath.string(), text, kJournalName));
        }
        rc = sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return failed("setting up", rc);
        }
    }
    // A quick check reads every page once: cheap at this size and it catches a truncated or overwritten
    // file at start instead of at some later read.
    rc = QueryText(_db, "PRAGMA quick_check", text);
    if (rc != SQLITE_OK) {
        return failed("checking", rc);
    }
    if (text != "ok") {
        _lastError = Format("integrity check failed: {0}", text);
        if (readOnly) {
            _lastError = Format("KeyValueStore: checking '{0}' failed: {1}", dbPath.string(), _lastError);
            return OpenResult::Failed;
        }
        return OpenResult::Damaged;
    }
    if (!readOnly) {
        rc = sqlite3_exec(
            _db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return failed("creating the table in", rc);
        }
    }
    // The unchanged-value guard keeps a repeated set from dirtying a page and writing a WAL frame.
    const char* upsert =
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
        "type = excluded.type, value = excluded.value "
        "WHERE type IS NOT excluded.type OR value IS NOT excluded.value OR typeof(value) IS NOT "
        "typeof(excluded.value)";
    bool prepared =
        Prepare("SELECT type, value FROM prefs WHERE key = ?1", &_select) &&
        (readOnly || (Prepare(upsert, &_upsert) && Prepare("DELETE FROM prefs WHERE key = ?1", &_delete) &&
                      Prepare("DELETE FROM prefs", &_deleteAll)));
    if (!prepared) {
        // A readable database whose table has another shape is not ours to use.
        rc = sqlite3_errcode(_db);
        std::string reason = Format("unexpected table layout: {0}", Describe(_db, rc));
        if (readOnly) {
            _lastError = Format("KeyValueStore: opening '{0}' failed: {1}", dbPath.string(), reason);
            return OpenResult::Failed;
        }
        _lastError = reason;
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

bool KeyValueStore::Prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

void KeyValueStore::CloseDatabase() {
    // Closing rolls an open batch back, as a killed process would lose it.
    _batchDepth = 0;
    _batchFailed = false;
    for (sqlite3_stmt** stmt : {&_select, &_upsert, &_delete, &_deleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
}

bool KeyValueStore::MoveDamagedAside(const std::string& reason) {
    CloseDatabase();
    const fs::path dbPath = DatabasePath();
    std::string error;
    const fs::path aside = sqlite::MoveDamagedAside(dbPath, error);
    if (aside.empty()) {
        Fail(Format("KeyValueStore: '{0}' is not a valid database ({1}) and could not be moved aside: {2}",
                    dbPath.string(), reason, error));
        return false;
    }
    Fail(Format(
        "KeyValueStore: '{0}' is not a valid database ({1}); moved it to '{2}' and started a fresh store",
        dbPath.string(), reason, aside.string()));
    return true;
}

void KeyValueStore::Close() {
    CloseDatabase();
    ReleaseLock();
    _state = StoreState::Closed;
}

bool KeyValueStore::Find(std::string_view key, ValueType& type) const {
    if (!_select) {
        return false;
    }
    // Every caller resets the statement when it is done with the row (StatementReset).
    sqlite3_bind_text(_select, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        type = static_cast<ValueType>(sqlite3_column_int(_select, 0));
        return true;
    }
    if (rc != SQLITE_DONE) {
        Fail(Format("KeyValueStore: reading '{0}' from '{1}' failed: {2}", std::string(key),
                    DatabasePath().string(), Describe(_db, rc)));
    }
    return false;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    StatementReset reset(_select);
    ValueType type{};
    return Find(key, type);
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    StatementReset reset(_select);
    ValueType type{};
    if (!Find(key, type) || type != ValueType::Int || sqlite3_column_type(_select, 1) != SQLITE_INTEGER) {
        return defaultValue;
    }
    sqlite3_int64 value = sqlite3_column_int64(_select, 1);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return defaultValue;  // only a hand-edited file can hold this
    }
    return static_cast<std::int32_t>(value);
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    StatementReset reset(_select);
    ValueType type{};
    if (!Find(key, type) || type != ValueType::Float) {
        return defaultValue;
    }
    int column = sqlite3_column_type(_select, 1);
    if (column != SQLITE_FLOAT && column != SQLITE_INTEGER) {
        return defaultValue;
    }
    return static_cast<float>(sqlite3_column_double(_select, 1));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    StatementReset reset(_select);
    ValueType type{};
    if (!Find(key, type) || type != ValueType::String || sqlite3_column_type(_select, 1) != SQLITE_TEXT) {
        return std::string(defaultValue);
    }
    const auto* text = static_cast<const char*>(sqlite3_column_blob(_select, 1));
    int size = sqlite3_column_bytes(_select, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool KeyValueStore::CheckWritable(std::string_view operation, std::string_view key) {
    if (_batchDepth > 0 && _batchFailed) {
        // The batch was already reported; its later writes are refused without another line.
        _lastError =
            Format("KeyValueStore: refused to {0} '{1}': its batch failed", operation, std::string(key));
        return false;
    }
    if (_state == StoreState::ReadOnly && _batchDepth == 0) {
        TryResumeWrites();
    }
    if (_state == StoreState::ReadWrite) {
        return true;
    }
    Fail(Format("KeyValueStore: refused to {0} '{1}': the store in '{2}' is {3}", operation, std::string(key),
                _folder.string(), StoreStateName(_state)));
    return false;
}

bool KeyValueStore::StepWrite(sqlite3_stmt* stmt, std::string_view operation, std::string_view key) {
    StatementReset reset(stmt);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        // Committed. In a browser the commit is only in memory until the folder is copied out; a set that
        // changed nothing needs no copy, and a batch's sets are copied when the batch commits.
        if (sqlite3_changes(_db) > 0 && _batchDepth == 0) {
            WebStorage::Persist();
        }
        return true;
    }
    const std::string why = Format("KeyValueStore: could not {0} '{1}' in '{2}': {3}", operation,
                                   std::string(key), DatabasePath().string(), Describe(_db, rc));
    if (_batchDepth > 0) {
        FailBatch(why);
    } else {
        Fail(why);
    }
    return false;
}

void KeyValueStore::FailBatch(const std::string& why) {
    // SQLite may have rolled the transaction back itself (a full disk, an I/O error); if it did not, roll
    // it back now, so that no later write of the batch can commit on its own.
    _batchFailed = true;
    if (_db && sqlite3_get_autocommit(_db) == 0) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Fail(why + "; none of the batch is stored");
}

bool KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (!CheckWritable("store", key)) {
        return false;
    }
    sqlite3_bind_text(_upsert, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(_upsert, 2, static_cast<int>(ValueType::Int));
    sqlite3_bind_int(_upsert, 3, value);
    return StepWrite(_upsert, "store", key);
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    if (!CheckWritable("store", key)) {
        return false;
    }
    if (std::isnan(value)) {
        // SQLite turns NaN into NULL, which would read back as the caller's default.
        const std::string why = Format("KeyValueStore: refused to store NaN under '{0}'", std::string(key));
        if (_batchDepth > 0) {
            FailBatch(why);
        } else {
            Fail(why);
        }
        return false;
    }
    sqlite3_bind_text(_upsert, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(_upsert, 2, static_cast<int>(ValueType::Float));
    sqlite3_bind_double(_upsert, 3, static_cast<double>(value));
    return StepWrite(_upsert, "store", key);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (!CheckWritable("store", key)) {
        return false;
    }
    sqlite3_bind_text(_upsert, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(_upsert, 2, static_cast<int>(ValueType::String));
    sqlite3_bind_text(_upsert, 3, TextOrEmpty(value), static_cast<int>(value.size()), SQLITE_STATIC);
    return StepWrite(_upsert, "store", key);
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    if (!CheckWritable("delete", key)) {
        return false;
    }
    sqlite3_bind_text(_delete, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
    return StepWrite(_delete, "delete", key);
}

bool KeyValueStore::DeleteAll() {
    if (!CheckWritable("delete", "*")) {
        return false;
    }
    return StepWrite(_deleteAll, "delete", "*");
}

bool KeyValueStore::BeginBatch() {
    if (_batchDepth > 0) {
        ++_batchDepth;
        return !_batchFailed;
    }
    // From here until the matching EndBatch() this is a batch, begun or not: a batch that could not begin
    // refuses its writes, so none of them is stored one by one.
    _batchDepth = 1;
    _batchFailed = false;
    if (_state == StoreState::ReadOnly) {
        TryResumeWrites();
    }
    if (_state != StoreState::ReadWrite) {
        FailBatch(Format("KeyValueStore: refused to begin a batch: the store in '{0}' is {1}",
                         _folder.string(), StoreStateName(_state)));
        return false;
    }
    const int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FailBatch(Format("KeyValueStore: could not begin a batch in '{0}': {1}", DatabasePath().string(),
                         Describe(_db, rc)));
        return false;
    }
    return true;
}

bool KeyValueStore::EndBatch() {
    if (_batchDepth == 0) {
        return false;
    }
    if (--_batchDepth > 0) {
        return !_batchFailed;
    }
    if (_batchFailed) {
        _batchFailed = false;
        return false;  // reported when it failed
    }
    if (sqlite3_get_autocommit(_db) != 0) {
        // Something ended the transaction without a failed write of ours (it cannot be committed whole).
        Fail(Format("KeyValueStore: a batch in '{0}' was rolled back; none of the batch is stored",
                    DatabasePath().string()));
        return false;
    }
    const int rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = Describe(_db, rc);
        if (sqlite3_get_autocommit(_db) == 0) {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        Fail(Format("KeyValueStore: could not commit a batch in '{0}': {1}; none of the batch is stored",
                    DatabasePath().string(), why));
        return false;
    }
    // In a browser the batch's writes reach IndexedDB with the copy its commit starts.
    WebStorage::Persist();
    return true;
}

bool KeyValueStore::Save() {
    if (_state == StoreState::ReadOnly && _batchDepth == 0) {
        TryResumeWrites();
    }
    if (_state != StoreState::ReadWrite) {
        return _state == StoreState::ReadOnly;  // nothing of ours to flush
    }
#ifdef __EMSCRIPTEN__
    // Every commit already scheduled its copy to IndexedDB; this retries one that failed. A folder kept in
    // memory only has nowhere to go.
    WebStorage::Flush();
    return WebStorage::IsPersistent(_folder);
#else
    fs::path dbPath = DatabasePath();
    // With synchronous=NORMAL a checkpoint syncs the journal before copying and the database after it.
    int logFrames = 0;
    int copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    if (rc == SQLITE_OK) {
        return true;
    }
    if ((rc & 0xff) != SQLITE_BUSY) {
        Fail(Format("KeyValueStore: saving '{0}' failed: {1}", dbPath.string(), Describe(_db, rc)));
        return false;
    }
    // A reader held the checkpoint back; the committed sets are all in the journal, so flushing it is
    // enough to make them durable.
    fs::path walPath = dbPath.string() + "-wal";
    int fd = ::open(walPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        Fail(Format("KeyValueStore: saving '{0}' failed: cannot flush '{1}': {2}", dbPath.string(),
                    walPath.string(), std::strerror(errno)));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    return true;
#endif
}

}  // namespace engine
