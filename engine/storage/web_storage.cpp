/*
 * Keeps one data folder of a web page copied in IndexedDB and decides which store may write it;
 * the desktop half answers at once and does nothing. On the web, Mount records the folder and a
 * token and calls the page's script, which answers through the exported engine_web_storage_*
 * functions. Those update the single WebState, whose flags then gate saving and claims. Mount has
 * to finish before Persist, Flush or AskToKeep have any effect.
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

// Here the callback runs before Mount returns, so a caller must be ready for that as well as for a
// later call.
void WebStorage::Mount(const std::string&, std::function<void(bool ok)> done) {
    if (done) {
        done(true);
    }
}

void WebStorage::Persist() {}

void WebStorage::Flush() {}

void WebStorage::AskToKeep() {}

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

// One request to the script, with the callbacks of all Mount calls that wait for its answer.
struct PendingMount {
    std::string folder;
    std::vector<std::function<void(bool)> > done;
};

struct WebState {
    std::string folder;       // the one folder kept in IndexedDB, empty before Mount
    bool loaded = false;      // Mount finished
    bool persistent = false;  // loaded from IndexedDB and kept there
    bool pageOwns = true;     // this tab holds the folder's lock (or the browser has no lock API)
    int nextToken = 1;
    std::map<int, PendingMount> pending;
    // The pointers are compared as identities and never dereferenced.
    std::map<std::string, const void*> claims;  // folder -> the store of this page writing it
    bool reportedSyncFailure = false;
    bool askedToKeep = false;
};

WebState& State() {
    static WebState state;
    return state;
}

// Gives one spelling per folder, so that comparisons and claims agree: "/data/./x/" becomes
// "/data/x", while "/" alone is kept. The work is on the text only; symbolic links are not
// resolved.
std::string Key(const std::filesystem::path& folder) {
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The lock's name: one per data folder (the program names its folder), so two games of one site do not
// exclude each other.
std::string LockName(const std::string& folder) {
    return "store:" + folder;
}

// Takes ownership of a malloc'ed buffer, which must not be used afterwards; null gives an empty
// string.
std::string TakeText(char* text) {
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

}  // namespace

extern "C" {

// Buffers for text handed from the page's script; the receiver frees them.
EMSCRIPTEN_KEEPALIVE char* engine_web_storage_text(int size) {
    // At least one byte is requested because malloc(0) may return null. It has to be malloc, as
    // TakeText releases the buffer with free.
    return static_cast<char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
}

EMSCRIPTEN_KEEPALIVE void engine_web_storage_mounted(int token, int ok, int owner, int haveLocks,
                                                     char* detail, char* lockDetail) {
    WebState& state = State();
    // Both texts are taken before the token is looked up, so they are freed even when the token is
    // unknown and the function returns early.
    std::string why = TakeText(detail);
    std::string lockWhy = TakeText(lockDetail);
    auto found = state.pending.find(token);
    if (found == state.pending.end()) {
        return;
    }
    // The request leaves the map before its callbacks run, so a callback that calls Mount again
    // cannot change the list being walked; it finds the folder loaded and is answered at once.
    PendingMount mount = std::move(found->second);
    state.pending.erase(found);
    // Set after a failure too: a later Mount of this folder then reports false from `persistent`
    // instead of trying again. All three flags are set before the callbacks, which may open a
    // store that asks for them.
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
        if (done) {
            // Reports loading, not ownership: a tab that loaded the folder while another owns it
            // gets true here, yet ClaimFolder refuses it.
            done(ok != 0);
        }
    }
}

// Another tab took the store over (owns == 0), or this tab got it (1) without loading the page again.
EMSCRIPTEN_KEEPALIVE void engine_web_storage_owner(int owns) {
    // Only the flag changes. Claims made earlier stay in the map, but Persist and Flush stop
    // passing work to the script while the flag is false. Repeated news of the same state is
    // dropped without a log line.
    WebState& state = State();
    if (state.pageOwns == (owns != 0)) {
        return;
    }
    state.pageOwns = owns != 0;
    if (state.pageOwns) {
        Log::Info(Format("WebStorage: this tab owns '{0}' again and saves it", state.folder));
    } else {
        Log::Warning(
            Format("WebStorage: another tab took '{0}' over; this tab stopped saving, and what is "
                   "written in it from now on is not kept",
                   state.folder));
    }
}

// The browser's answer to keeping the site's storage under pressure: 1 granted, 0 refused, -1 no such API,
// -2 the question failed.
EMSCRIPTEN_KEEPALIVE void engine_web_storage_kept(int answer) {
    const WebState& state = State();
    switch (answer) {
        case 1:
            Log::Info(
                Format("WebStorage: the browser keeps this site's storage ('{0}' and the offline copy) "
                       "under storage pressure",
                       state.folder));
            break;
        case 0:
            Log::Warning(
                Format("WebStorage: the browser did not promise to keep this site's storage; "
                       "under storage pressure it may evict '{0}' and the offline copy",
                       state.folder));
            break;
        case -1:
            Log::Warning(
                "WebStorage: this browser cannot be asked to keep the site's storage "
                "(navigator.storage.persist is missing)");
            break;
        default:
            Log::Warning("WebStorage: asking the browser to keep the site's storage failed");
            break;
    }
}

EMSCRIPTEN_KEEPALIVE void engine_web_storage_synced(int ok, char* error) {
    WebState& state = State();
    std::string why = TakeText(error);
    // One line when copies start failing and one when they work again, not one per find.
    if (!ok && !state.reportedSyncFailure) {
        // Remembers that the failure was logged: the answers fail, fail, ok, ok give one error at
        // the first and one info line at the third.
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

// The page's side, in web_storage.js (linked with --js-library).
extern "C" {
// C linkage keeps these names unmangled, so the linker can match them to the script library's
// functions.
void engine_web_storage_mount_js(int token, const char* folder, const char* lockName);
void engine_web_storage_persist_js();
void engine_web_storage_flush_js();
void engine_web_storage_keep_js();
}

// The first call fixes the page's folder for good, since nothing clears `state.folder`. Later
// calls for the same folder get the known result or join the running request, and another folder
// is refused without touching the state.
void WebStorage::Mount(const std::string& folder, std::function<void(bool ok)> done) {
    WebState& state = State();
    std::string key = Key(folder);
    if (!state.folder.empty()) {
        if (state.folder == key && state.loaded) {
            // Mounted before (a program opened again): the page keeps it.
            if (done) {
                done(state.persistent);
            }
            return;
        }
        if (state.folder == key && !state.pending.empty()) {
            // Requests start only while no folder is set, so at most one is pending and the first
            // entry is the right one.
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
    // The request is stored before the script is called, so its answer finds the token however
    // soon it comes.
    state.pending[token].folder = key;
    state.pending[token].done.push_back(std::move(done));
    // The lock name is a temporary that ends with this statement, so the script must read the text
    // before it returns.
    engine_web_storage_mount_js(token, key.c_str(), LockName(key).c_str());
}

void WebStorage::Persist() {
    WebState& state = State();
    // `persistent` is false before the mount is answered as well as after it failed, so this one
    // test covers both.
    if (!state.persistent || !state.pageOwns) {
        return;
    }
    engine_web_storage_persist_js();
}

void WebStorage::Flush() {
    WebState& state = State();
    if (state.persistent && state.pageOwns) {
        engine_web_storage_flush_js();
    }
}

void WebStorage::AskToKeep() {
    WebState& state = State();
    if (state.persistent && state.pageOwns && !state.askedToKeep) {
        // Marked only when the question is really sent; a call made before mounting, or in a tab
        // that does not own the folder, does not use up the one chance.
        state.askedToKeep = true;
        engine_web_storage_keep_js();
    }
}

// The answer can change while the page runs, as ownership moves between tabs, so it should be
// asked anew rather than kept.
bool WebStorage::IsPersistent(const std::filesystem::path& folder) {
    const WebState& state = State();
    return state.persistent && state.pageOwns && state.folder == Key(folder);
}

bool WebStorage::ClaimFolder(const std::filesystem::path& folder, const void* owner) {
    WebState& state = State();
    std::string key = Key(folder);
    // Tab ownership matters only for the mounted folder once loaded; any other folder is decided
    // by the claims of this page alone.
    if (state.folder == key && state.loaded && !state.pageOwns) {
        return false;
    }
    // emplace leaves an existing entry alone. If A claims, B is refused, while A claiming again
    // succeeds. Claims are not counted, so a single release by A frees the folder.
    auto [slot, inserted] = state.claims.emplace(key, owner);
    return inserted || slot->second == owner;
}

void WebStorage::ReleaseFolder(const std::filesystem::path& folder, const void* owner) {
    WebState& state = State();
    auto found = state.claims.find(Key(folder));
    // A store that was refused may still call this: the owner differs, so the holder's claim
    // stays.
    if (found != state.claims.end() && found->second == owner) {
        state.claims.erase(found);
    }
}

// Tests in the same order as ClaimFolder, so the reason fits the refusal. It does not know who
// asks and would also name a claim to the store that holds it, so call it only after a refusal.
std::string WebStorage::ClaimRefusal(const std::filesystem::path& folder) {
    const WebState& state = State();
    std::string key = Key(folder);
    if (state.folder == key && state.loaded && !state.pageOwns) {
        return Format("another tab of this site holds the browser lock '{0}'", LockName(key));
    }
    if (state.claims.count(key) != 0) {
        return "another store of this page writes it";
    }
    return {};
}

#endif

}  // namespace engine
