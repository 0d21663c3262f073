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
            idleWaiters: [],
            // "owner" (this tab saves), "elsewhere" (another tab saves; this one waits to take over) or
            // "stopped" (this tab saved until another one took the store over).
            state: "owner",
            keepAsked: false,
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
                if (s.queued) {
                    s.start();
                } else {
                    const waiters = s.idleWaiters;
                    s.idleWaiters = [];
                    for (const then of waiters)
                        then();
                }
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
        // Who saves. One tab owns the folder: it holds the Web Lock named after it for its life. Another tab
        // reads the folder, tells the page ("enginestorage" events on globalThis, detail.state) so the page
        // can say so, and waits in the lock's queue: when the owner goes, it is granted the lock and loads
        // the page again, which then owns what the owner stored. playHere() takes the store over from a
        // living owner: it asks the owner over a BroadcastChannel to copy what it has and stop, and then
        // loads the page again, taking the lock from the owner (steal); an owner that does not answer in
        // time (a frozen tab) has the lock taken all the same. An owner whose lock was taken stops copying
        // and says so; it may take the store back the same way.
        let lockDetail = "";
        const haveLocks = typeof navigator === "object" && navigator.locks &&
                          typeof navigator.locks.request === "function";
        const takeKey = "engine-storage-take";
        let taking = false;
        // Set while this tab owns the store or is about to take it: a reload of the owner takes the lock
        // back from a waiting tab that was granted it in between.
        try {
            taking = sessionStorage.getItem(takeKey) === lockName;
        } catch (e) {
        }
        const remember = (owns) => {
            try {
                if (owns)
                    sessionStorage.setItem(takeKey, lockName);
                else if (sessionStorage.getItem(takeKey) === lockName)
                    sessionStorage.removeItem(takeKey);
            } catch (e) {
            }
        };
        const tell = () => {
            try {
                globalThis.dispatchEvent(new CustomEvent("enginestorage", {detail: {state: s.state}}));
            } catch (e) {
            }
        };
        const setState = (state) => {
            const wasOwner = s.owner;
            s.state = state;
            s.owner = state === "owner";
            remember(s.owner);
            if (reported && wasOwner !== s.owner)
                _engine_web_storage_owner(s.owner ? 1 : 0);
            tell();
        };
        let channel = null;
        try {
            channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(lockName) : null;
        } catch (e) {
        }
        // Everything written so far copied (or the copy failed and was logged), then `then`.
        const whenCopied = (then) => {
            if (!s.persistent) {
                then();
                return;
            }
            s.idleWaiters.push(then);
            if (s.inFlight)
                s.queued = true;
            else
                s.start();
        };
        const reloadToTake = () => {
            try {
                sessionStorage.setItem(takeKey, lockName);
            } catch (e) {
            }
            location.reload();
        };
        // Waits in the lock's queue; granted once no tab holds it any more. That is also the moment an owner
        // reloads, and the reloaded owner takes the lock back (see takeKey): so the lock is let go at once,
        // and taken only if it is still free a while later, when a reloading owner would have it again.
        const grace = 4000;
        const wait = () => {
            navigator.locks.request(lockName, () => {
                setTimeout(() => {
                    navigator.locks.request(lockName, {ifAvailable: true}, (lock) => {
                        if (lock === null) {
                            wait();
                            return undefined;
                        }
                        reloadToTake();
                        return new Promise(() => {});
                    }).catch(wait);
                }, grace);
                return undefined;
            }).catch(() => {});
        };
        if (channel) {
            channel.onmessage = (event) => {
                const message = event.data || {};
                if (message.type === "release" && s.owner) {
                    // Another tab takes over: copy what this tab has, stop, and let it go on.
                    s.handingOver = true;
                    whenCopied(() => {
                        s.handingOver = false;
                        setState("stopped");
                        channel.postMessage({type: "released", to: message.from});
                    });
                } else if (message.type === "released" && message.to === s.id && s.onReleased) {
                    s.onReleased();
                }
            };
        }
        s.id = String(Math.random()).slice(2) + String(Date.now());
        s.playHere = () => {
            if (s.owner || s.takingOver)
                return;
            s.takingOver = true;
            if (!channel) {
                reloadToTake();
                return;
            }
            // A living owner answers within a moment; a frozen one never does.
            const timer = setTimeout(reloadToTake, 3000);
            s.onReleased = () => {
                clearTimeout(timer);
                reloadToTake();
            };
            channel.postMessage({type: "release", from: s.id});
        };
        // Asked once (the game asks at its first find): whether the browser keeps the site's storage under
        // pressure (progress and the offline copy) instead of evicting it. The answer is logged.
        s.askToKeep = () => {
            if (s.keepAsked)
                return;
            s.keepAsked = true;
            const answer = (code) => _engine_web_storage_kept(code);
            try {
                if (!navigator.storage || typeof navigator.storage.persist !== "function") {
                    answer(-1);
                    return;
                }
                navigator.storage.persisted()
                    .then((already) => already ? true : navigator.storage.persist())
                    .then((granted) => answer(granted ? 1 : 0), () => answer(-2));
            } catch (e) {
                answer(-2);
            }
        };
        if (haveLocks) {
            try {
                const options = taking ? {steal: true} : {ifAvailable: true};
                navigator.locks.request(lockName, options, (lock) => {
                    s.locks = true;
                    if (lock === null) {
                        setState("elsewhere");
                        load();
                        wait();
                        return undefined;
                    }
                    s.state = "owner";
                    s.owner = true;
                    remember(true);
                    load();
                    tell();
                    // The owner holds the lock for the page's life; the browser frees it when the page goes.
                    return new Promise(() => {});
                }).catch((e) => {
                    if (s.locks && e && e.name === "AbortError") {
                        // Another tab took the lock: whatever this tab writes from now on stays in it.
                        setState("stopped");
                        wait();
                        return;
                    }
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

    // Asks the browser, once, to keep the site's storage.
    engine_web_storage_keep_js: function () {
        const s = globalThis.engineStorage;
        if (s && s.owner && s.askToKeep)
            s.askToKeep();
    },

    // Starts a copy when something is not yet copied and none runs.
    engine_web_storage_flush_js: function () {
        const s = globalThis.engineStorage;
        if (s && s.persistent && s.owner && s.dirty && !s.inFlight)
            s.start();
    },
});
