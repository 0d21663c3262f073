// The page's side of engine::WebStorage (engine/storage/web_storage.cpp), linked with --js-library.
//
// State lives in globalThis.engineStorage, which tests read (syncs, inFlight, queued, lastCommitToDurableMs,
// lastDurableAt on the performance.now() clock, ...). A copy tells changed files by their modification time
// in milliseconds; a file changed twice in one millisecond around a copy would look unchanged afterwards, so
// before a copy every file changed since the previous copy began gets a fresh, strictly later time.

mergeInto(LibraryManager.library, {
    engine_web_storage_mount_js__deps: ['$FS'],
    engine_web_storage_mount_js: function (token, folderText, lockText) {
        const folder = UTF8ToString(folderText);
        const lockName = UTF8ToString(lockText);
        const toC = (text) => {
            const size = lengthBytesUTF8(text) + 1;
            const ptr = _engine_web_storage_text(size);
            stringToUTF8(text, ptr, size);
            return ptr;
        };
        const s = {
            folder: folder,
            lockName: lockName,
            mounted: false,
            persistent: false,
            owner: true,
            locks: false,
            syncs: 0,
            failures: 0,
            inFlight: false,
            queued: false,
            dirty: false,
            oldestCommit: null,
            lastSyncMs: null,
            lastCommitToDurableMs: null,
            maxCommitToDurableMs: null,
            syncMs: [],
            previousStartWall: 0,
            lastStamp: 0,
            known: {}
        };
        globalThis.engineStorage = s;

        const stamp = () => {
            const now = Date.now();
            let local;
            try {
                local = listLocal();
            } catch (e) {
                return;
            }
            for (const path of Object.keys(local)) {
                try {
                    if (!FS.isFile(FS.stat(path).mode))
                        continue;
                    const m = local[path].timestamp.getTime();
                    if (m + 1 < s.previousStartWall)
                        continue;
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
                    tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                    const store = tx.objectStore(IDBFS.DB_STORE_NAME);
                    changed.sort();
                    for (const path of changed) {
                        IDBFS.loadLocalEntry(path, (e, entry) => {
                            if (e)
                                throw e;
                            store.put(entry, path);
                            wrote[path] = entry.timestamp.getTime();
                        });
                    }
                    removed.sort().reverse();
                    for (const path of removed)
                        store.delete(path);
                } catch (e) {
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
                    s.dirty = true;
                    if (covers !== null && (s.oldestCommit === null || covers < s.oldestCommit))
                        s.oldestCommit = covers;
                    _engine_web_storage_synced(0, toC(String(err && err.message ? err.message : err)));
                } else {
                    s.syncs++;
                    s.lastSyncMs = ended - began;
                    if (s.syncMs.length < 1000)
                        s.syncMs.push(s.lastSyncMs);
                    s.lastDurableAt = ended;
                    if (covers !== null) {
                        s.lastCommitToDurableMs = ended - covers;
                        s.maxCommitToDurableMs =
                            Math.max(s.maxCommitToDurableMs || 0, s.lastCommitToDurableMs);
                    }
                    _engine_web_storage_synced(1, 0);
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
                s.queued = true;
                return;
            }
            s.start();
        };
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "hidden")
                onHidden();
        });
        window.addEventListener("pagehide", onHidden);

        let reported = false;
        const finish = (ok, detail) => {
            if (reported)
                return;
            reported = true;
            _engine_web_storage_mounted(token, ok ? 1 : 0, s.owner ? 1 : 0, s.locks ? 1 : 0, toC(detail),
                                          toC(lockDetail));
        };
        let loading = false;
        const load = () => {
            if (loading)
                return;
            loading = true;
            try {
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
                s.mountObj = (root && root.mount) || FS.lookupPath(folder).node.mount;
            } catch (e) {
                finish(false, "mounting failed: " + e);
                return;
            }
            s.mounted = true;
            const began = performance.now();
            FS.syncfs(true, (err) => {
                s.loadMs = performance.now() - began;
                if (err) {
                    finish(false, String(err && err.message ? err.message : err));
                    return;
                }
                // Loaded: the folder now holds exactly what IndexedDB holds.
                s.known = {};
                try {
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
        if (typeof navigator === "object" && navigator.locks && typeof navigator.locks.request === "function") {
            try {
                navigator.locks.request(lockName, {ifAvailable: true}, (lock) => {
                    s.locks = true;
                    s.owner = lock !== null;
                    load();
                    // The owner holds the lock for the page's life; the browser frees it when the page goes.
                    return lock ? new Promise(() => {}) : undefined;
                }).catch((e) => {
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
            load();
        }
    },

    // A commit: copy now, or once the copy under way ends.
    engine_web_storage_persist_js: function () {
        const s = globalThis.engineStorage;
        if (s && s.persist)
            s.persist();
    },

    // Starts a copy when something is not yet copied and none runs.
    engine_web_storage_flush_js: function () {
        const s = globalThis.engineStorage;
        if (s && s.persistent && s.owner && s.dirty && !s.inFlight)
            s.start();
    },
});
