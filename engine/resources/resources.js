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

// The page's side of engine::FileFetch (engine/resources/file_fetch.cpp): files the page holds back and
// fetches when the program asks. The page lists them before the program starts, in Module.engineHeld:
// [{paths: [under the assets root, a file or a folder], url, size}], each entry a part, a file of its own
// (scripts/web/pack_files.py writes them): a little-endian 32-bit length, that many bytes of JSON
// {"files": [[path, size], ...]}, then the files' bytes one after the other. A part arrives whole: its
// files are written into the file system, then it counts as here. One part moves at a time.
mergeInto(LibraryManager.library, {
    $engineFetch__deps: ['$FS'],
    $engineFetch: {
        parts: null,
        version: 1,
        queue: [],
        current: null,
        list: function () {
            if (!engineFetch.parts) {
                engineFetch.parts = (Module["engineHeld"] || []).map(function (p) {
                    return { paths: p["paths"] || [], url: p["url"], size: p["size"] || 0, state: "held",
                             loaded: 0, error: "", tries: 0 };
                });
            }
            return engineFetch.parts;
        },
        changed: function () {
            engineFetch.version++;
        },
        unpack: function (bytes, root) {
            var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
            if (bytes.byteLength < 4) throw new Error("the part is shorter than its header");
            var length = view.getUint32(0, true);
            if (4 + length > bytes.byteLength) throw new Error("the part's header runs past its end");
            var header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
            var at = 4 + length;
            var files = header["files"] || [];
            // Checked whole before anything is written: a cut-off part leaves the file system as it was.
            var total = files.reduce(function (n, f) { return n + f[1]; }, 0);
            if (at + total !== bytes.byteLength) throw new Error("the part holds " + (bytes.byteLength - at) +
                                                                 " bytes of files, its header says " + total);
            files.forEach(function (f) {
                var path = root.replace(/\/+$/, "") + "/" + f[0];
                var folder = path.substring(0, path.lastIndexOf("/"));
                if (folder) FS.mkdirTree(folder);
                FS.writeFile(path, bytes.subarray(at, at + f[1]));
                at += f[1];
            });
        },
        next: function (root) {
            if (engineFetch.current) return;
            var part = engineFetch.queue.shift();
            if (!part) return;
            engineFetch.current = part;
            part.tries++;
            var done = function (error) {
                engineFetch.current = null;
                if (error) {
                    part.state = "failed";
                    part.error = part.url + ": " + (error && error.message ? error.message : String(error));
                    console.warn("engine: " + part.error);
                } else {
                    part.state = "here";
                    part.loaded = part.size;
                    part.error = "";
                }
                engineFetch.changed();
                engineFetch.next(root);
            };
            fetch(part.url).then(function (response) {
                if (!response.ok) throw new Error(response.status + " " + response.statusText);
                if (!response.body || !response.body.getReader) {
                    return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
                }
                var reader = response.body.getReader();
                var chunks = [];
                var received = 0;
                var pump = function () {
                    return reader.read().then(function (step) {
                        if (step.done) {
                            var all = new Uint8Array(received);
                            var offset = 0;
                            chunks.forEach(function (c) { all.set(c, offset); offset += c.length; });
                            return all;
                        }
                        chunks.push(step.value);
                        received += step.value.length;
                        part.loaded = Math.min(received, part.size);
                        return pump();
                    });
                };
                return pump();
            }).then(function (bytes) {
                engineFetch.unpack(bytes, root);
                done(null);
            }).catch(done);
        },
    },

    // A number that changes whenever a part's state does.
    engine_fetch_version__deps: ['$engineFetch'],
    engine_fetch_version: function () {
        engineFetch.list();
        return engineFetch.version;
    },

    // The parts as JSON into `buffer`; the text's length (call again with a bigger buffer when it is more).
    engine_fetch_parts__deps: ['$engineFetch'],
    engine_fetch_parts: function (buffer, size) {
        var text = JSON.stringify(engineFetch.list().map(function (p) {
            return { paths: p.paths, state: p.state, size: p.size, loaded: p.loaded, error: p.error };
        }));
        var length = lengthBytesUTF8(text);
        if (length + 1 <= size) stringToUTF8(text, buffer, size);
        return length;
    },

    // Fetches the parts of the JSON list of indices, after those asked for before or (urgent) first.
    engine_fetch_start__deps: ['$engineFetch'],
    engine_fetch_start: function (indices, urgent, root) {
        var parts = engineFetch.list();
        // The part on its way is not in the queue, and is not fetched twice.
        var wanted = JSON.parse(UTF8ToString(indices)).map(function (i) { return parts[i]; })
            .filter(function (p) { return p && p.state !== "here" && p !== engineFetch.current; });
        engineFetch.queue = engineFetch.queue.filter(function (p) { return wanted.indexOf(p) < 0; });
        wanted.forEach(function (p) { p.state = "arriving"; p.error = ""; });
        engineFetch.queue = urgent ? wanted.concat(engineFetch.queue) : engineFetch.queue.concat(wanted);
        engineFetch.changed();
        engineFetch.next(UTF8ToString(root));
    },
});
