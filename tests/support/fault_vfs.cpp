/*
 * Forwards SQLite's file calls to the default VFS and asks FaultVfs::Check first wherever a fault
 * can be armed. The constructor fills in the VFS table and makes it the default; from then on Open
 * wraps each real file in a FaultFile and gives SQLite the method table kMethods. The global
 * g_owner ties files to the live FaultVfs, so the object has to exist before the database is
 * opened.
 */
#include "support/fault_vfs.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace testsupport {

namespace {

FaultVfs* g_owner = nullptr;  // the live one; files opened through an older one pass through

// SQLite allocates szOsFile bytes per file. This struct fills the front and the real VFS's own
// file object follows directly behind it, so real points into the same block and is never freed
// separately.
struct FaultFile {
    sqlite3_file base;  // first, so SQLite's pointer is ours
    sqlite3_file* real;
    FaultVfs* owner;
    const char* name;  // valid until xClose, as SQLite promises for named files
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

// The owner is compared with g_owner before it is followed. Once the FaultVfs is destroyed g_owner
// is null, so the old pointer is not used.
int Check(sqlite3_file* f, FaultOp op) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // A file still open after its VFS object went (closed late) just passes through.
    return ff->owner && ff->owner == g_owner ? ff->owner->Check(op, ff->name) : SQLITE_OK;
}

// The real file may have no methods, and then there is nothing to close. Clearing pMethods marks
// the handle as not open.
int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
// The check comes before the real call, so a failed write leaves the file unchanged instead of
// half written.
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (int rc = Check(f, FaultOp::Write); rc != SQLITE_OK) {
        return rc;
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // A failed sync does not undo earlier writes: their bytes are already with the real file.
    if (int rc = Check(f, FaultOp::Sync); rc != SQLITE_OK) {
        return rc;
    }
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    if (int rc = Check(f, FaultOp::Lock); rc != SQLITE_OK) {
        return rc;
    }
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
// WAL mode takes its locks in shared memory, so taking one there counts as a lock too.
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // Releasing a lock comes through here as well, and it is neither counted nor failed, just as
    // in Unlock.
    if ((flags & SQLITE_SHM_LOCK) != 0) {
        if (int rc = Check(f, FaultOp::Lock); rc != SQLITE_OK) {
            return rc;
        }
    }
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// Version 3 (memory-mapped reads, shared memory for WAL): the methods the unix VFS gives.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

// The wrapped VFS must be handed its own pointer and not ours, since it may keep data of its own
// there.
sqlite3_vfs* RealOf(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(file);
    // Cleared first, so every early return below leaves a file SQLite regards as not open.
    ff->base.pMethods = nullptr;
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->owner = g_owner;
    ff->name = name;
    int rc = RealOf(vfs)->xOpen(RealOf(vfs), name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        return rc;  // no methods: SQLite will not close what did not open
    }
    // kMethods claims version 3, so SQLite may call the shared memory and mapping methods. A real
    // file with an older table does not have them, so it is closed and the open refused.
    if (ff->real->pMethods && ff->real->pMethods->iVersion < 3) {
        ff->real->pMethods->xClose(ff->real);
        return SQLITE_CANTOPEN;
    }
    ff->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return RealOf(vfs)->xDelete(RealOf(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return RealOf(vfs)->xAccess(RealOf(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return RealOf(vfs)->xFullPathname(RealOf(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return RealOf(vfs)->xDlOpen(RealOf(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    RealOf(vfs)->xDlError(RealOf(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return RealOf(vfs)->xDlSym(RealOf(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    RealOf(vfs)->xDlClose(RealOf(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return RealOf(vfs)->xRandomness(RealOf(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return RealOf(vfs)->xSleep(RealOf(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return RealOf(vfs)->xCurrentTime(RealOf(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return RealOf(vfs)->xGetLastError ? RealOf(vfs)->xGetLastError(RealOf(vfs), size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return RealOf(vfs)->xCurrentTimeInt64(RealOf(vfs), out);
}

}  // namespace

const char* FaultOpName(FaultOp op) {
    switch (op) {
        case FaultOp::Write:
            return "write";
        case FaultOp::Sync:
            return "sync";
        case FaultOp::Lock:
            return "lock";
    }
    // Reached only with a value outside the enum.
    return "?";
}

FaultVfs::FaultVfs() {
    // g_owner holds one object, so a second one would take over and the first one's open files
    // would stop failing on demand.
    if (g_owner) {
        throw std::logic_error("one FaultVfs at a time");
    }
    sqlite3_initialize();
    // Has to run before our own registration, or the lookup would return this VFS and it would
    // wrap itself.
    _real = sqlite3_vfs_find(nullptr);
    // Version 2 is where xCurrentTimeInt64 came in, and our version 2 table forwards to it.
    if (!_real || _real->iVersion < 2) {
        throw std::runtime_error("the default SQLite VFS is missing or too old to wrap");
    }
    _vfs.iVersion = 2;
    // Room for our struct plus the real file object that Open places behind it.
    _vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + _real->szOsFile;
    _vfs.mxPathname = _real->mxPathname;
    _vfs.zName = kName;
    _vfs.pAppData = _real;
    _vfs.xOpen = Open;
    _vfs.xDelete = Delete;
    _vfs.xAccess = Access;
    _vfs.xFullPathname = FullPathname;
    _vfs.xDlOpen = DlOpen;
    _vfs.xDlError = DlError;
    _vfs.xDlSym = DlSym;
    _vfs.xDlClose = DlClose;
    _vfs.xRandomness = Randomness;
    _vfs.xSleep = Sleep;
    _vfs.xCurrentTime = CurrentTime;
    _vfs.xGetLastError = GetLastError;
    _vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // Set before registering, so a file opened the moment this VFS becomes the default already
    // gets its owner.
    g_owner = this;
    if (sqlite3_vfs_register(&_vfs, 1) != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the slot is freed here for a
        // later attempt.
        g_owner = nullptr;
        throw std::runtime_error("cannot register the fault VFS");
    }
}

FaultVfs::~FaultVfs() {
    // New opens go back to the real VFS first; then clearing g_owner turns files still open into
    // plain pass-through.
    sqlite3_vfs_unregister(&_vfs);
    sqlite3_vfs_register(_real, 1);
    g_owner = nullptr;
}

void FaultVfs::Arm(FaultOp op, int nth, int code, std::string fileSuffix) {
    // Disarmed while the other fields change, so a Check that starts meanwhile passes instead of
    // seeing a mix of old and new settings.
    _armed = false;
    _op = op;
    _code = code;
    _suffix = std::move(fileSuffix);
    // Zero or a negative number means the next call, the same as 1.
    _countdown = nth < 1 ? 1 : nth;
    _armed = true;
}

void FaultVfs::Disarm() {
    _armed = false;
}

int FaultVfs::Check(FaultOp op, const char* fileName) {
    // Counted before any test, so Calls also includes calls that were let through or that had
    // another file name.
    ++_calls[static_cast<int>(op)];
    if (!_armed || op != _op) {
        return SQLITE_OK;
    }
    if (!_suffix.empty()) {
        std::string_view name = fileName ? fileName : "";
        // With "-wal", "queue.db-wal" matches and "queue.db" does not. The length is compared
        // first because the subtraction is unsigned and would wrap for a shorter name. A file
        // without a name never matches a suffix.
        if (name.size() < _suffix.size() || name.substr(name.size() - _suffix.size()) != _suffix) {
            return SQLITE_OK;
        }
    }
    // Armed with 3, two matching calls take the countdown to 2 and 1 and pass; the third reaches
    // 0, disarms and returns the code, so the call after it succeeds again.
    if (--_countdown > 0) {
        return SQLITE_OK;
    }
    _armed = false;
    ++_injected;
    return _code;
}

}  // namespace testsupport
