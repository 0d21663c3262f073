#pragma once
// What the program's two SQLite files share (the player's key/value store and the analytics queue): how a
// failure is put in words and read (a damaged file, a full disk, a file that may not be written), the lock
// file that lets one instance own a folder, statements that clean up after themselves, and moving a
// damaged database aside so that a fresh one can start in its place.

#include <filesystem>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

// "message (code N)": the connection's message when there is one, else SQLite's text for `rc`.
std::string Describe(sqlite3* db, int rc);
// The connection's last extended code and message.
std::string Describe(sqlite3* db);

// The file is not a database, or not a sound one.
bool IsDamageCode(int rc);
// The file or its folder may be read but not written.
bool IsUnwritableCode(int rc);
// There is no room: SQLite's own "full", or an I/O error whose system error says the disk (or the file
// size limit) is full, or the journal's index that could not be given its pages.
bool IsDiskFullCode(int rc, int systemError);

// A statement finalized when the scope ends.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return _stmt != nullptr; }
    sqlite3_stmt* Get() const { return _stmt; }

  private:
    sqlite3_stmt* _stmt = nullptr;
};

// Resets a kept statement when the call that used it ends, so no read snapshot stays open between calls.
class StatementReset {
  public:
    explicit StatementReset(sqlite3_stmt* stmt) : _stmt(stmt) {}
    ~StatementReset();
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

  private:
    sqlite3_stmt* _stmt;
};

// An exclusive lock on a file beside the database, held while the object lives (or until Release). flock
// locks belong to the open file description, so a second lock in this same process conflicts too.
class FolderLock {
  public:
    enum class Result { Locked, HeldElsewhere, CannotOpen, CannotLock };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Creates the file when needed. On a failure Error() is the system's errno.
    [[nodiscard]] Result Acquire(const std::filesystem::path& path);
    void Release();
    bool Held() const { return _fd >= 0; }
    int Error() const { return _error; }

  private:
    int _fd = -1;
    int _error = 0;
};

// Renames `dbPath` to `<dbPath>.damaged-YYYYMMDD-HHMMSS` (with "-2", "-3"... when taken), takes its
// rollback or write-ahead journal along (a journal left behind would be replayed into the fresh file) and
// removes its index. Returns the new path, or an empty one with `error` set when the rename failed.
[[nodiscard]] std::filesystem::path MoveDamagedAside(const std::filesystem::path& dbPath, std::string& error);

}  // namespace engine::sqlite
