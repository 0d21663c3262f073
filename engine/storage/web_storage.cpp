/*
 * In a browser, mirrors one data folder between the in-memory file system and IndexedDB; in other
 * builds each operation does nothing or reports success at once. Mount() starts a sequence in the
 * page: request the lock, mount and load the folder, then call back into C++, which records the
 * result in WebState and runs the waiting callbacks. After that, Persist() and Flush() start
 * copies, at most one at a time, and each finished copy reports success or failure back. Claims
 * separately keep two stores of one page from writing the same folder.
 */
#include "engine/storage/web_storage.h"

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/format.h"
#include "engine/base/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__

// The callback runs before Mount() returns here, while a first mount in a browser normally reports
// later, so callers must cope with both orders.
void WebStorage::Mount(const std::string&, std::function<void(bool ok)> done) {
    if (done) {
        done(true);
    }
}

void WebStorage::Persist() {}

void WebStorage::Flush() {}

bool WebStorage::IsPersistent(const std::filesystem::path&) {
    return true;
}

bool WebStorage::ClaimFolder(const std::filesystem::path&, const void*) {
    return true;
}

void WebStorage::ReleaseFolder(const std::filesystem::path&, const void*) {}

std::string WebStorage::ClaimRefusal(const std::filesystem::path&) {
    return {};
}

#else

namespace {

struct PendingMount {
    std::string folder;
    std::vector<std::function<void(bool)> > done;
};

// The folder is set by the first Mount() and stays set even when loading fails, so a page mirrors
// at most one folder for its whole life.
struct WebState {
    std::string folder;       // the one folder kept in IndexedDB, empty before Mount
    bool loaded = false;      // Mount finished
    bool persistent = false;  // loaded from IndexedDB and kept there
    bool pageOwns = true;     // this tab holds the folder's lock (or the browser has no lock API)
    int nextToken = 1;
    std::map<int, PendingMount> pending;
    // The pointer is only compared, never dereferenced; it serves as the identity of the claiming
    // store.
    std::map<std::string, const void*> claims;  // folder -> the store of this page writing it
    bool reportedSyncFailure = false;
};

WebState& State() {
    static WebState state;
    return state;
}

// Gives different spellings of a folder one form, so they compare equal as map keys and lock
// names: "/data//save/" normalizes to "/data/save/" and then loses its slash, giving "/data/save".
// The size test keeps a bare "/" from becoming empty. The work is purely textual, so symbolic
// links are not resolved.
std::string Key(const std::filesystem::path& folder) {
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The lock's name: one per data folder, so two games of one site do not exclude each other.
std::string LockName(const std::string& folder) {
    return "peekaboo-store:" + folder;
}

// Takes ownership of a buffer from the page and frees it. Null gives an empty string, which is
// what a successful copy passes as its error.
std::string TakeText(char* text) {
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

}  // namespace

extern "C" {

// Buffers for text handed from the page's script; the receiver frees them.
EMSCRIPTEN_KEEPALIVE char* peekaboo_web_storage_text(int size) {
    return static_cast<char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
}

EMSCRIPTEN_KEEPALIVE void peekaboo_web_storage_mounted(int token, int ok, int owner, int haveLocks,
                                                       char* detail, char* lockDetail) {
    WebState& state = State();
    // Both texts are taken before the token is looked up, so the early return for an unknown token
    // does not leak their buffers.
    std::string why = TakeText(detail);
    std::string lockWhy = TakeText(lockDetail);
    auto found = state.pending.find(token);
    if (found == state.pending.end()) {
        return;
    }
    // The entry leaves the map and the three state flags are set before any callback runs. A
    // callback that calls Mount() again for this folder therefore gets its answer at once, and one
    // that claims the folder is judged by the real lock result.
    PendingMount mount = std::move(found->second);
    state.pending.erase(found);
    state.loaded = true;
    state.persistent = ok != 0;
    state.pageOwns = owner != 0;
    if (!haveLocks) {
        Log::Warning(
            Format("WebStorage: this browser has no Web Locks API ({0}); this tab acts as the only "
                   "owner of '{1}', and a second tab of this site could overwrite its progress",
                   lockWhy.empty() ? "navigator.locks is missing" : lockWhy, mount.folder));
    }
    if (ok) {
        Log::Info(Format("WebStorage: '{0}' is loaded from IndexedDB and kept there{1}", mount.folder,
                         owner ? "" : "; another tab owns it, so this tab only reads it"));
    } else {
        Log::Error(
            Format("WebStorage: '{0}' could not be loaded from IndexedDB ({1}); the game runs with a "
                   "store in memory only, and progress made in this page is lost when it closes",
                   mount.folder, why));
    }
    for (auto& done : mount.done) {
        // Mount() queues empty functions as well, so each is tested here.
        if (done) {
            done(ok != 0);
        }
    }
}

EMSCRIPTEN_KEEPALIVE void peekaboo_web_storage_synced(int ok, char* error) {
    WebState& state = State();
    std::string why = TakeText(error);
    // One line when copies start failing and one when they work again, not one per find.
    if (!ok && !state.reportedSyncFailure) {
        state.reportedSyncFailure = true;
        Log::Error(
            Format("WebStorage: copying '{0}' to IndexedDB failed ({1}); progress since the last copy "
                   "is kept in this page and copied with the next write",
                   state.folder, why));
    } else if (ok && state.reportedSyncFailure) {
        state.reportedSyncFailure = false;
        Log::Info(Format("WebStorage: '{0}' is copied to IndexedDB again", state.folder));
    }
}

}  // extern "C"

// The page's side. State lives in globalThis.peekabooStorage, which tests read (syncs, inFlight, queued,
// lastCommitToDurableMs, lastDurableAt on the performance.now() clock, ...). A copy tells changed files by
// their modification time in milliseconds; a file changed twice in one millisecond around a copy would
// look unchanged afterwards, so before a copy every file changed since the previous copy began gets a
// fresh, strictly later time.
// clang-format off
EM_JS(void, peekaboo_web_storage_mount_js, (int token, const char* folderText, const char* lockText), {
    const folder = UTF8ToString(folderText);
    const lockName = UTF8ToString(lockText);
    const toC = (text) => {
        const size = lengthBytesUTF8(text) + 1;
        const ptr = _peekaboo_web_storage_text(size);
        stringToUTF8(text, ptr, size);
        return ptr;
    };
    const s = {
        folder : folder,
        lockName : lockName,
        mounted : false,
        persistent : false,
        owner : true,
        locks : false,
        syncs : 0,
        failures : 0,
        inFlight : false,
        queued : false,
        dirty : false,
        oldestCommit : null,
        lastSyncMs : null,
        lastCommitToDurableMs : null,
        maxCommitToDurableMs : null,
        syncMs : [],
        previousStartWall : 0,
        lastStamp : 0,
        known : {}
    };
    globalThis.peekabooStorage = s;

    const stamp = () => {
        const now = Date.now();
        let local;
        try {
            // If the listing throws, the times stay as they are; the copy that follows makes its
            // own listing and reports the error if it fails again.
            local = listLocal();
        } catch (e) {
            return;
        }
        for (const path of Object.keys(local)) {
            try {
                // Only regular files get new times; folders keep theirs.
                if (!FS.isFile(FS.stat(path).mode))
                    continue;
                const m = local[path].timestamp.getTime();
                // Skips files last touched before the previous copy began, with a millisecond of
                // slack. With a previous start of 5000, a time of 4998 is skipped (4999 < 5000),
                // while 4999 is stamped again.
                if (m + 1 < s.previousStartWall)
                    continue;
                // The new time must exceed both the file's own time and every stamp given so far,
                // even when the clock has not moved. With now = 1000, m = 1000 and lastStamp =
                // 1004, the file gets 1005, which differs from the time recorded at the last copy.
                const t = Math.max(now, m + 1, s.lastStamp + 1);
                s.lastStamp = t;
                FS.utime(path, t, t);
            } catch (e) {
            }
        }
        s.previousStartWall = now;
    };
    // The folder's files and folders with their modification times, as IDBFS lists them.
    const listLocal = () => {
        let entries = null;
        IDBFS.getLocalSet(s.mountObj, (err, local) => {
            if (err)
                throw err;
            entries = local.entries;
        });
        return entries;
    };
    // A copy in the records IDBFS reads back at load: one write transaction holding every file whose time
    // differs from what this page last stored (only the owner writes, so that is what IndexedDB holds),
    // committed at once. IDBFS's own copy first walks every stored record with a cursor, a round trip to
    // the browser each, which a busy page pays for in frames.
    s.copy = (done) => {
        let finished = false;
        const end = (err) => {
            if (finished)
                return;
            finished = true;
            done(err);
        };
        let local;
        try {
            local = listLocal();
        } catch (e) {
            end(e);
            return;
        }
        const changed = [];
        const removed = [];
        for (const path of Object.keys(local))
            if (s.known[path] !== local[path].timestamp.getTime())
                changed.push(path);
        for (const path of Object.keys(s.known))
            if (!(path in local))
                removed.push(path);
        if (!changed.length && !removed.length) {
            // Nothing differs, so this counts as a successful copy without opening the database.
            // The callback then runs before s.copy returns.
            end(null);
            return;
        }
        IDBFS.getDB(s.mountObj.mountpoint, (err, db) => {
            if (err) {
                end(err);
                return;
            }
            const wrote = {};
            let tx;
            try {
                // One transaction makes the copy all or nothing: a page closed halfway leaves the
                // previous complete copy in IndexedDB, never a database file from one commit
                // beside a journal from another.
                tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                const store = tx.objectStore(IDBFS.DB_STORE_NAME);
                changed.sort();
                for (const path of changed) {
                    // IDBFS calls back before loadLocalEntry returns. That keeps the transaction
                    // active for each put, and lets an error thrown in the callback reach the
                    // catch below.
                    IDBFS.loadLocalEntry(path, (e, entry) => {
                        if (e)
                            throw e;
                        store.put(entry, path);
                        wrote[path] = entry.timestamp.getTime();
                    });
                }
                // Reverse order handles a folder's contents before the folder itself, "/d/a"
                // before "/d".
                removed.sort().reverse();
                for (const path of removed)
                    store.delete(path);
            } catch (e) {
                // Discards the puts already issued. tx is still undefined if opening the
                // transaction threw, and an error from abort() is swallowed so that the original
                // one gets reported. s.known is untouched, so the next copy finds the same
                // differences again.
                try {
                    if (tx)
                        tx.abort();
                } catch (ignored) {
                }
                end(e);
                return;
            }
            tx.oncomplete = () => {
                for (const path of removed)
                    delete s.known[path];
                Object.assign(s.known, wrote);
                end(null);
            };
            tx.onabort = () => end(tx.error || new Error("the copy was aborted"));
            tx.onerror = (e) => {
                e.preventDefault();
                end(tx.error || (e.target && e.target.error) || new Error("the copy failed"));
            };
            if (typeof tx.commit === "function")
                tx.commit();
        });
    };
    s.start = () => {
        s.inFlight = true;
        s.queued = false;
        const covers = s.oldestCommit;
        s.oldestCommit = null;
        if (s.dirty)
            stamp();
        s.dirty = false;
        const began = performance.now();
        s.copy((err) => {
            const ended = performance.now();
            s.inFlight = false;
            if (err) {
                s.failures++;
                // Marks the folder as still uncopied, so a later Flush() starts another attempt.
                // Without a queued request nothing retries by itself.
                s.dirty = true;
                // Puts back the time of the oldest commit still not durable. If this copy covered
                // a commit at 100 and another arrived at 140, the value returns to 100, so a
                // success at 200 reports a delay of 100 ms, not 60.
                if (covers !== null && (s.oldestCommit === null || covers < s.oldestCommit))
                    s.oldestCommit = covers;
                _peekaboo_web_storage_synced(0, toC(String(err && err.message ? err.message : err)));
            } else {
                s.syncs++;
                s.lastSyncMs = ended - began;
                // Keeps the first 1000 durations only, so the list cannot grow without bound in a
                // long session.
                if (s.syncMs.length < 1000)
                    s.syncMs.push(s.lastSyncMs);
                s.lastDurableAt = ended;
                // Null means no commit was waiting, as when hiding the page started the copy;
                // there is no delay to measure then.
                if (covers !== null) {
                    s.lastCommitToDurableMs = ended - covers;
                    s.maxCommitToDurableMs =
                        Math.max(s.maxCommitToDurableMs || 0, s.lastCommitToDurableMs);
                }
                _peekaboo_web_storage_synced(1, 0);
            }
            if (s.queued)
                s.start();
        });
    };
    // A commit: copy now, or once the copy under way ends.
    s.persist = () => {
        if (!s.persistent || !s.owner)
            return;
        if (s.oldestCommit === null)
            s.oldestCommit = performance.now();
        s.dirty = true;
        if (s.inFlight) {
            // One flag is enough for any number of commits: three during one copy lead to a single
            // further copy, which lists the folder afresh and so holds all three.
            s.queued = true;
            return;
        }
        s.start();
    };
    // Hidden or left: copy whatever changed in the folder (files other code wrote included).
    const onHidden = () => {
        if (!s.persistent || !s.owner)
            return;
        if (s.inFlight) {
            // The copy under way may already have listed the folder, so another must follow to
            // pick up later changes.
            s.queued = true;
            return;
        }
        s.start();
    };
    document.addEventListener(
        "visibilitychange", () => {
            if (document.visibilityState === "hidden")
                onHidden();
        });
    window.addEventListener("pagehide", onHidden);

    let reported = false;
    const finish = (ok, detail) => {
        if (reported)
            return;
        reported = true;
        _peekaboo_web_storage_mounted(token, ok ? 1 : 0, s.owner ? 1 : 0, s.locks ? 1 : 0, toC(detail),
                                      toC(lockDetail));
    };
    let loading = false;
    const load = () => {
        if (loading)
            return;
        loading = true;
        try {
            // Comes before the IDBFS check so that the folder exists in the memory file system
            // even when nothing can be mounted on it.
            FS.mkdirTree(folder);
        } catch (e) {
            finish(false, "cannot create the folder: " + e);
            return;
        }
        if (typeof IDBFS === "undefined") {
            finish(false, "this build has no IndexedDB file system; link it with -lidbfs.js");
            return;
        }
        try {
            const root = FS.mount(IDBFS, {}, folder);
            // The mount record is what IDBFS needs for listing the folder and opening its
            // database. It is taken from the returned root node when there is one, otherwise
            // looked up by path.
            s.mountObj = (root && root.mount) || FS.lookupPath(folder).node.mount;
        } catch (e) {
            finish(false, "mounting failed: " + e);
            return;
        }
        s.mounted = true;
        const began = performance.now();
        FS.syncfs(
            true, (err) => {
                s.loadMs = performance.now() - began;
                if (err) {
                    finish(false, String(err && err.message ? err.message : err));
                    return;
                }
                // Loaded: the folder now holds exactly what IndexedDB holds.
                s.known = {};
                try {
                    // Records the loaded times as the baseline for later copies. Without it the
                    // first copy would treat each file as changed and could not notice the removal
                    // of a loaded one.
                    const local = listLocal();
                    for (const path of Object.keys(local))
                        s.known[path] = local[path].timestamp.getTime();
                } catch (e) {
                    finish(false, "listing the loaded folder failed: " + e);
                    return;
                }
                s.persistent = true;
                finish(true, "");
            });
    };
    let lockDetail = "";
    if (typeof navigator === "object" && navigator.locks&& typeof navigator.locks.request === "function") {
        // A request can fail by throwing at once or by rejecting its promise, so both paths are
        // caught, and either one loads the folder with this tab as owner.
        try {
            // With ifAvailable the browser passes null instead of waiting when another tab holds
            // the lock, so a second tab still loads the folder, as a reader. Loading starts inside
            // the callback because ownership must be known before the result is reported.
            navigator.locks
                .request(
                    lockName, {ifAvailable : true},
                    (lock) =>
                             {
                                 s.locks = true;
                                 s.owner = lock !== null;
                                 load();
                                 // The owner holds the lock for the page's life; the browser frees it when
                                 // the page goes.
                                 return lock ? new Promise(() => {}) : undefined;
                             })
                .catch((e) => {
                    if (loading)
                        return;
                    lockDetail = "the lock request failed: " + e;
                    s.locks = false;
                    s.owner = true;
                    load();
                });
        } catch (e) {
            lockDetail = "the lock request failed: " + e;
            load();
        }
    } else {
        // Without the API, s.locks stays false and s.owner stays true, which leads to the warning
        // about a second tab when the mount is reported.
        load();
    }
});
// clang-format on

// clang-format off
EM_JS(void, peekaboo_web_storage_persist_js, (), {
    const s = globalThis.peekabooStorage;
    if (s && s.persist)
        s.persist();
});
// Starts a copy only for changes no copy has picked up, such as those left by a failed one. During
// a copy it does nothing, because a commit made meanwhile has already queued the next.
EM_JS(void, peekaboo_web_storage_flush_js, (), {
    const s = globalThis.peekabooStorage;
    if (s && s.persistent && s.owner && s.dirty && !s.inFlight)
        s.start();
});
// clang-format on

void WebStorage::Mount(const std::string& folder, std::function<void(bool ok)> done) {
    WebState& state = State();
    std::string key = Key(folder);
    if (!state.folder.empty()) {
        // Reports the outcome of the first mount, which may be false: a failed load is not tried
        // again in the same page.
        if (state.folder == key && state.loaded) {
            // Mounted before (a program opened again): the page keeps it.
            if (done) {
                done(state.persistent);
            }
            return;
        }
        if (state.folder == key && !state.pending.empty()) {
            // The load is still running, so this caller joins the waiting list and is answered
            // together with the first.
            state.pending.begin()->second.done.push_back(std::move(done));
            return;
        }
        Log::Error(
            Format("WebStorage: '{0}' is already the folder kept in IndexedDB; '{1}' lives in memory "
                   "only",
                   state.folder, key));
        if (done) {
            done(false);
        }
        return;
    }
    state.folder = key;
    int token = state.nextToken++;
    // The entry must exist before the script is called. Without a lock API, a folder that cannot
    // be created is reported before that call returns, and the report would find no token.
    state.pending[token].folder = key;
    state.pending[token].done.push_back(std::move(done));
    // The temporary lock name lives until the call returns; the script copies both strings first,
    // so its later callbacks do not depend on these pointers.
    peekaboo_web_storage_mount_js(token, key.c_str(), LockName(key).c_str());
}

void WebStorage::Persist() {
    WebState& state = State();
    // False until a load succeeds, so commits made earlier or in a tab that only reads never start
    // a copy.
    if (!state.persistent || !state.pageOwns) {
        return;
    }
    peekaboo_web_storage_persist_js();
}

void WebStorage::Flush() {
    WebState& state = State();
    if (state.persistent && state.pageOwns) {
        peekaboo_web_storage_flush_js();
    }
}

bool WebStorage::IsPersistent(const std::filesystem::path& folder) {
    const WebState& state = State();
    return state.persistent && state.folder == Key(folder);
}

bool WebStorage::ClaimFolder(const std::filesystem::path& folder, const void* owner) {
    WebState& state = State();
    std::string key = Key(folder);
    // A folder other than the mounted one skips this test, since the browser lock covers only the
    // mounted folder.
    if (state.folder == key && state.loaded && !state.pageOwns) {
        return false;
    }
    // emplace leaves an existing claim alone. If store A holds the folder, a second claim by A
    // succeeds because the pointers match, while one by B returns false and A keeps it.
    auto [slot, inserted] = state.claims.emplace(key, owner);
    return inserted || slot->second == owner;
}

void WebStorage::ReleaseFolder(const std::filesystem::path& folder, const void* owner) {
    WebState& state = State();
    auto found = state.claims.find(Key(folder));
    // Only the holder can release. A store whose claim was refused may call this on closing
    // without freeing the folder under the one that writes it.
    if (found != state.claims.end() && found->second == owner) {
        state.claims.erase(found);
    }
}

std::string WebStorage::ClaimRefusal(const std::filesystem::path& folder) {
    const WebState& state = State();
    std::string key = Key(folder);
    // Tests in the same order as ClaimFolder(), so the browser lock is named first when both
    // reasons apply.
    if (state.folder == key && state.loaded && !state.pageOwns) {
        return Format("another tab of this site holds the browser lock '{0}'", LockName(key));
    }
    // Does not compare owners, so the answer is meaningful right after a refused claim; the holder
    // itself would get this text too.
    if (state.claims.count(key) != 0) {
        return "another store of this page writes it";
    }
    return {};
}

#endif

}  // namespace engine
