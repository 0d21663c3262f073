// A page that checks the player's store in a browser and measures it; a browser runner drives it through
// globalThis.probe (see the functions installed below). Two parts:
// - bench(modes, writes): raw SQLite in a folder mounted over IndexedDB, one journal set-up per folder, each
//   write followed by a copy to IndexedDB; gives each copy's time and the folder's file sizes.
// - mount / set / get / state: the real store behind WebStorage, for reload and second-tab checks.
// Build: see docs/store.md ("Checking it in a browser").

#include <emscripten.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/storage/key_value_store.h"
#include "engine/storage/web_storage.h"

namespace {

struct Mode {
    const char* name;
    const char* pragmas;
};

constexpr Mode MODES[] = {
    {"wal-normal", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"},
    {"wal-normal-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"},
    {"delete-normal", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;"},
    {"delete-normal-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;"},
    {"delete-full-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"},
    {"truncate-normal", "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=NORMAL;"},
    {"truncate-normal-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=NORMAL;"},
    {"persist-normal-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=PERSIST; PRAGMA synchronous=NORMAL;"},
    {"memory-off-exclusive",
     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"},
};
constexpr int MODE_COUNT = sizeof(MODES) / sizeof(MODES[0]);

sqlite3* benchDb = nullptr;
sqlite3_stmt* benchUpsert = nullptr;
std::unique_ptr<engine::KeyValueStore> store;

// A progress record of the size the game writes for a level with many finds.
std::string Record(int finds) {
    std::string json = R"({"levelId":"level_07","founded":)" + std::to_string(finds) + R"(,"sequence":[)";
    for (int i = 0; i < finds; ++i) {
        json += (i ? "," : "") + std::to_string(100 + i);
    }
    return json + "]}";
}

// clang-format off
EM_JS(void, probe_mounted, (int ok, int state), { globalThis.probe.mounted(ok, state); });
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int probe_mode_count() {
    return MODE_COUNT;
}

EMSCRIPTEN_KEEPALIVE const char* probe_mode_name(int mode) {
    return mode >= 0 && mode < MODE_COUNT ? MODES[mode].name : "";
}

// Opens prefs.db in folder with the mode's set-up and fills it as a player's store after some levels.
EMSCRIPTEN_KEEPALIVE int probe_bench_open(const char* folder, int mode) {
    std::string path = std::string(folder) + "/prefs.db";
    if (sqlite3_open(path.c_str(), &benchDb) != SQLITE_OK) {
        return 1;
    }
    if (sqlite3_exec(benchDb, MODES[mode].pragmas, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(benchDb,
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 2;
    }
    sqlite3_prepare_v2(
        benchDb,
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
        "type = excluded.type, value = excluded.value",
        -1, &benchUpsert, nullptr);
    for (int i = 0; i < 40; ++i) {
        std::string key = "level_progress_data_" + std::to_string(i);
        std::string value = Record(i % 25);
        sqlite3_bind_text(benchUpsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(benchUpsert, 2, 3);
        sqlite3_bind_text(benchUpsert, 3, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(benchUpsert);
        sqlite3_reset(benchUpsert);
    }
    return 0;
}

// One find: the level's record grows by one item. Returns the commit's time in microseconds, < 0 on failure.
EMSCRIPTEN_KEEPALIVE double probe_bench_write(int find) {
    double began = emscripten_get_now();
    std::string value = Record(find % 60);
    sqlite3_bind_text(benchUpsert, 1, "level_progress_data_7", -1, SQLITE_STATIC);
    sqlite3_bind_int(benchUpsert, 2, 3);
    sqlite3_bind_text(benchUpsert, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(benchUpsert);
    sqlite3_reset(benchUpsert);
    return rc == SQLITE_DONE ? (emscripten_get_now() - began) * 1000.0 : -1.0;
}

EMSCRIPTEN_KEEPALIVE void probe_bench_close() {
    sqlite3_finalize(benchUpsert);
    benchUpsert = nullptr;
    sqlite3_close(benchDb);
    benchDb = nullptr;
}

EMSCRIPTEN_KEEPALIVE void probe_mount(const char* folder) {
    std::string path = folder;
    engine::WebStorage::Mount(path, [path](bool ok) {
        store = std::make_unique<engine::KeyValueStore>(path);
        probe_mounted(ok ? 1 : 0, static_cast<int>(store->State()));
    });
}

EMSCRIPTEN_KEEPALIVE int probe_state() {
    return store ? static_cast<int>(store->State()) : -1;
}

EMSCRIPTEN_KEEPALIVE int probe_set(const char* key, int value) {
    return store && store->SetInt(key, value) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int probe_set_string(const char* key, const char* value) {
    return store && store->SetString(key, value) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int probe_get(const char* key) {
    return store ? store->GetInt(key, -1) : -2;
}

// A second store over the folder in this page: read-only, as a second store of one desktop process.
EMSCRIPTEN_KEEPALIVE int probe_second_store_state() {
    if (!store) {
        return -1;
    }
    engine::KeyValueStore second(store->Folder());
    return second.SetInt("second", 1) ? 100 : static_cast<int>(second.State());
}

EMSCRIPTEN_KEEPALIVE int probe_save() {
    return store && store->Save() ? 1 : 0;
}

}  // extern "C"

// clang-format off
EM_JS(void, probe_install, (), {
    const str = (ptr) => UTF8ToString(ptr);
    const withText = (text, fn) => {
        const size = lengthBytesUTF8(text) + 1;
        const ptr = _engine_web_storage_text(size);
        stringToUTF8(text, ptr, size);
        try {
            return fn(ptr);
        } finally {
            _free(ptr);
        }
    };
    const sync = () => new Promise((resolve, reject) => FS.syncfs(false, (e) => e ? reject(e) : resolve()));
    const files = (folder) => {
        const out = {};
        for (const name of FS.readdir(folder)) {
            if (name === "." || name === "..")
                continue;
            const st = FS.stat(folder + "/" + name);
            if (FS.isFile(st.mode))
                out[name] = st.size;
        }
        return out;
    };
    let mountedResolve = null;
    globalThis.probe = {modes : () => {const n = _probe_mode_count();
    const r = [];
    for (let i = 0; i < n; i++)
        r.push(str(_probe_mode_name(i)));
    return r; },
        bench: async (mode, writes) => {
    const name = str(_probe_mode_name(mode));
    const folder = "/bench/" + name;
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    await new Promise((resolve, reject) => FS.syncfs(true, (e) => e ? reject(e) : resolve()));
    if (withText(folder, (p) => _probe_bench_open(p, mode)) !== 0)
        throw new Error("open failed");
    await sync();
    const syncMs = [], commitUs = [], written = [];
    let last = {};
    for (let i = 0; i < writes; i++) {
        const us = _probe_bench_write(i);
        const before = performance.now();
        // What the copy will write: every file whose time changed since the last copy.
        let bytes = 0;
        const now = files(folder);
        for (const f of Object.keys(now)) {
            const t = FS.stat(folder + "/" + f).mtime.getTime();
            if (last[f] !== t)
                bytes += now[f];
            last[f] = t;
        }
        await sync();
        syncMs.push(performance.now() - before);
        commitUs.push(us);
        written.push(bytes);
    }
    const sizes = files(folder);
    _probe_bench_close();
    FS.unmount(folder);
    return {name, syncMs, commitUs, written, sizes};
        },
        mount: (folder) => new Promise((resolve) => {
    mountedResolve = resolve;
    withText(folder, (p) => _probe_mount(p));
        }),
        mounted: (ok, state) => {
    if (mountedResolve)
        mountedResolve({ok : !!ok, state}); },
        state: () => _probe_state(),
        set: (key, value) => withText(key, (p) => _probe_set(p, value)),
        setString: (key, value) => withText(key, (k) => withText(value, (v) => _probe_set_string(k, v))),
        get: (key) => withText(key, (p) => _probe_get(p)),
        save: () => _probe_save(),
        secondStoreState: () => _probe_second_store_state(),
}
;
});
// clang-format on

int main() {
    probe_install();
    std::puts("store probe ready");
    return 0;
}
