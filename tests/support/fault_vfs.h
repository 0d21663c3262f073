#pragma once
// A SQLite VFS that passes every call to the default one and fails the ones a test arms: the n-th write,
// sync or lock (of the file, or of WAL's shared memory) from now returns SQLITE_IOERR (or SQLITE_FULL, or any
// code) once, as a full disk, a pulled card or a lock the system refuses would. While one is alive it is
// SQLite's default VFS, so code that opens a database the ordinary way (sqlite3_open_v2 with no VFS name)
// goes through it.

#include <sqlite3.h>

#include <atomic>
#include <string>

namespace testsupport {

enum class FaultOp { Write, Sync, Lock };

const char* FaultOpName(FaultOp op);

class FaultVfs {
  public:
    static constexpr const char* kName = "peekaboo-fault";

    FaultVfs();   // registers itself as the default VFS
    ~FaultVfs();  // gives the default back to the VFS it wraps
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The `nth` (1 = the next) call of `op` on a file whose name ends in `fileSuffix` (empty: any file)
    // fails with `code`. One armed fault at a time; arming again replaces it.
    void Arm(FaultOp op, int nth = 1, int code = SQLITE_IOERR, std::string fileSuffix = {});
    void Disarm();
    bool Armed() const { return _armed.load(); }

    int Injected() const { return _injected.load(); }  // faults returned so far
    int Calls(FaultOp op) const { return _calls[static_cast<int>(op)].load(); }

    // Called by the file methods: the result to return instead of the real call, or SQLITE_OK to pass.
    int Check(FaultOp op, const char* fileName);

  private:
    sqlite3_vfs _vfs{};
    sqlite3_vfs* _real = nullptr;
    std::atomic<bool> _armed{false};
    FaultOp _op = FaultOp::Write;
    std::atomic<int> _countdown{0};
    int _code = SQLITE_IOERR;
    std::string _suffix;
    std::atomic<int> _injected{0};
    std::atomic<int> _calls[3]{};
};

}  // namespace testsupport
