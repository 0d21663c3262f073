/*
 * Sorts SQLite result codes into text and the kinds of failure a caller can act on, ties
 * statements and a lock file to scopes, and renames a broken database out of the way. The
 * functions share no state: each works from its arguments, and the lock keeps its descriptor and
 * last errno in its own object.
 */
#include "engine/storage/sqlite_support.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/format.h"

namespace engine::sqlite {

namespace fs = std::filesystem;

std::string Describe(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Format("{0} (code {1})", message, rc);
}

std::string Describe(sqlite3* db) {
    return db ? Describe(db, sqlite3_extended_errcode(db)) : "no database";
}

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsUnwritableCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH;
}

bool IsDiskFullCode(int rc, int systemError) {
    // SHMSIZE is compared whole, because its low byte is plain SQLITE_IOERR, which also covers
    // failures unrelated to space.
    if ((rc & 0xff) == SQLITE_FULL || rc == SQLITE_IOERR_SHMSIZE) {
        return true;
    }
    // A file size limit (EFBIG) stops growth the way a full disk does.
    return (rc & 0xff) == SQLITE_IOERR &&
           (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG);
}

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(_stmt);
}

StatementReset::~StatementReset() {
    if (_stmt) {
        sqlite3_reset(_stmt);
    }
}

FolderLock::Result FolderLock::Acquire(const fs::path& path) {
    // A held lock is given up first, so a failed Acquire leaves nothing held.
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        _error = errno;
        return Result::CannotOpen;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        _error = errno;
        ::close(fd);
        return _error == EWOULDBLOCK ? Result::HeldElsewhere : Result::CannotLock;
    }
    _error = 0;
    _fd = fd;
    return Result::Locked;
}

void FolderLock::Release() {
    if (_fd >= 0) {
        ::close(_fd);  // releases the lock
        _fd = -1;
    }
}

namespace {
std::string TimestampSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}
}  // namespace

fs::path MoveDamagedAside(const fs::path& dbPath, std::string& error) {
    const std::string base = dbPath.string() + ".damaged-" + TimestampSuffix();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    // The database moves first: if this fails, its journals still lie beside it and nothing has
    // changed.
    if (::rename(dbPath.c_str(), aside.c_str()) != 0) {
        error = std::strerror(errno);
        return {};
    }
    for (const char* sidecar : {"-wal", "-journal"}) {
        const fs::path from = dbPath.string() + sidecar;
        if (fs::exists(from, ec)) {
            fs::rename(from, aside.string() + sidecar, ec);
            if (ec) {
                // A journal that cannot follow is deleted, since leaving it would pair it with the
                // fresh database.
                fs::remove(from, ec);
            }
        }
    }
    fs::remove(dbPath.string() + "-shm", ec);
    return aside;
}

}  // namespace engine::sqlite
