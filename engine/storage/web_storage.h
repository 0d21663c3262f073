#pragma once
// The player's data folder in a browser. A page's file system lives in memory, so the folder is mounted
// over the browser's IndexedDB: Mount loads what IndexedDB holds before the store opens, and Persist copies
// the folder back after each committed write (and when the page is hidden or left), so a reload finds the
// progress again. A second tab of the same site must not write: a Web Lock named after the folder decides
// which tab owns it. The tab that does not own it tells its page (web_storage.js: "enginestorage" events),
// waits to take over when the owner goes, and can take the store over (engineStorage.playHere()); the owner
// then copies what it has and stops saving. On the desktop the folder is on disk and every call here is a
// no-op.

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class WebStorage {
  public:
    // On the web: creates the folder and its parents, asks for the folder's lock (the tab that gets it owns
    // the store), mounts IndexedDB over the folder, loads it, and then calls done(ok) from the browser's
    // event loop. ok is false when IndexedDB could not be used: the line logged says why, and the folder then
    // lives in this page's memory only. Only one folder per page is kept; another one is refused
    // (done(false)). On the desktop: calls done(true) at once.
    static void Mount(const std::string& folder, std::function<void(bool ok)> done);

    // Schedules a copy of the mounted folder to IndexedDB. At most one copy runs at a time; writes made while
    // one runs are taken by one more copy started when it ends. Does nothing in a tab that does not own the
    // folder (its copy would overwrite the owner's newer progress), before Mount, or on the desktop.
    static void Persist();
    // Starts a copy when something is not yet copied and none runs (a copy that failed is retried).
    static void Flush();

    // Asks the browser, once per page, to keep the site's storage (the progress and the offline copy) under
    // storage pressure instead of evicting it; its answer is logged. A game asks when the player first has
    // something to lose (a first find), where a browser that asks the player makes sense of the question.
    // Nothing on the desktop.
    static void AskToKeep();

    // False when the folder lives in memory only: on the web before Mount has loaded it from IndexedDB,
    // after that failed, or in a tab that does not own it (another tab took it over). Always true on the
    // desktop.
    static bool IsPersistent(const std::filesystem::path& folder);

    // Whether `owner` (a store) may write `folder` in this page: false when another tab holds the folder's
    // lock or another store of this page claimed it first (a browser's file locks always succeed, so this
    // stands in for them). Always true on the desktop, where the store's file lock decides.
    static bool ClaimFolder(const std::filesystem::path& folder, const void* owner);
    static void ReleaseFolder(const std::filesystem::path& folder, const void* owner);
    // Why ClaimFolder refused, for the store's read-only line; empty when it did not.
    static std::string ClaimRefusal(const std::filesystem::path& folder);
};

}  // namespace engine
