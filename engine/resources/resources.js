// The page's side of engine::Resources (engine/resources/resources.cpp), linked with --js-library.
//
// A page may hand the game its assets in more than one package: the first before the game starts, later
// ones while it runs (web/loader.js fetches them). The page counts the packages still on their way in
// Module.engineAssetsPending and puts a failure's reason in Module.engineAssetsFailed.

mergeInto(LibraryManager.library, {
    // 1 when every package the page promised is in the file system (or failed: the reason is then kept for
    // engine_assets_failure), 0 while one is still arriving.
    engine_assets_arrived: function () {
        return !Module["engineAssetsPending"] || Module["engineAssetsFailed"] ? 1 : 0;
    },

    // Why a later package did not arrive, copied into `buffer`; its length, 0 when none failed.
    engine_assets_failure: function (buffer, size) {
        const why = Module["engineAssetsFailed"];
        return why ? stringToUTF8(String(why), buffer, size) : 0;
    },
});
