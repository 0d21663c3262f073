// Starts the game in this page: picks the threaded build where the page is cross-origin isolated (shared
// memory is only granted there) and the single-thread one elsewhere, downloads its code and assets with a
// progress bar, and offers window.peekaboo, the hook through which tests ask the game where things are.
(function () {
  'use strict';

  var variant = self.crossOriginIsolated ? 'mt' : 'st';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('bar-fill');
  var statusLine = document.getElementById('status');

  var markReady;
  var ready = new Promise(function (resolve) { markReady = resolve; });

  function setStatus(text) {
    statusLine.textContent = text;
  }

  function fail(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    setStatus(text);
  }

  // Progress over the two big downloads, the code and the asset package (one for both builds).
  var parts = { wasm: { loaded: 0, total: 0 }, data: { loaded: 0, total: 0 } };
  function showProgress() {
    var loaded = parts.wasm.loaded + parts.data.loaded;
    var total = parts.wasm.total + parts.data.total;
    if (parts.wasm.total && parts.data.total) {
      var percent = Math.min(100, Math.round(100 * loaded / total));
      fill.style.width = percent + '%';
      loading.setAttribute('aria-valuenow', String(percent));
      setStatus('Loading… ' + percent + '%');
    } else {
      setStatus('Loading… ' + (loaded / 1048576).toFixed(1) + ' MB');
    }
  }

  // Fetches a file as bytes, reporting progress into `part`.
  function download(url, part) {
    return fetch(url).then(function (response) {
      if (!response.ok) {
        throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      }
      var length = Number(response.headers.get('Content-Length')) || 0;
      // A compressed transfer states the compressed length; progress then counts up to it only roughly.
      part.total = response.headers.get('Content-Encoding') ? 0 : length;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          part.loaded = part.total = buffer.byteLength;
          showProgress();
          return buffer;
        });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var received = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var bytes = new Uint8Array(received);
            var offset = 0;
            chunks.forEach(function (chunk) { bytes.set(chunk, offset); offset += chunk.length; });
            part.loaded = part.total = received;
            showProgress();
            return bytes.buffer;
          }
          chunks.push(step.value);
          received += step.value.length;
          part.loaded = received;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  // Asks the game: `name` is one of its EMSCRIPTEN_KEEPALIVE functions answering JSON text.
  function ask(name, argument) {
    if (!Module['_' + name]) return null;
    var answer = argument === undefined ? Module.ccall(name, 'string', [], [])
                                        : Module.ccall(name, 'string', ['string'], [argument]);
    return JSON.parse(answer);
  }

  // Drawing-buffer pixels (top left) to CSS pixels of the canvas.
  function toCss(point) {
    if (!point || point.x === null || point.x === undefined) {
      return point;
    }
    var box = canvas.getBoundingClientRect();
    var sx = canvas.width ? box.width / canvas.width : 1;
    var sy = canvas.height ? box.height / canvas.height : 1;
    var out = Object.assign({}, point);
    out.x = point.x * sx;
    out.y = point.y * sy;
    return out;
  }

  var Module = {
    canvas: canvas,
    arguments: [],
    locateFile: function (path) { return variant + '/' + path; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () {},
    onAbort: function (what) { fail('The game stopped: ' + what); },
    onFirstFrame: function () {
      window.peekaboo.firstFrameMs = performance.now();  // since navigation began
      window.peekaboo.readyFlag = true;
      loading.classList.add('done');
      markReady(true);
    }
  };
  window.Module = Module;

  var data = null;
  Module.getPreloadedPackage = function (name) {
    var bytes = data;
    data = null;  // handed over once; the game keeps its own copy in its file system
    return bytes;
  };

  window.peekaboo = {
    variant: variant,
    ready: ready,
    readyFlag: false,
    isReady: function () { return window.peekaboo.readyFlag; },
    // Milliseconds since navigation when the downloads were done and when the first frame was drawn.
    downloadedMs: null,
    firstFrameMs: null,
    // Frames the game has drawn.
    frames: function () { return Module._peekaboo_frames ? Module._peekaboo_frames() : 0; },
    // The current level's items: [{name, found, x, y}], x and y in CSS pixels of the canvas.
    listItems: function () { return (ask('peekaboo_list_items') || []).map(toCss); },
    // True once a tap on the level's picture counts: the level is up and no dialog or fade takes taps.
    isInteractive: function () { return Module._peekaboo_is_interactive ? Module._peekaboo_is_interactive() === 1 : false; },
    // The CSS-pixel centre of an active, visible UI node by the name scripts tap it by, or null.
    nodeCenter: function (name) { return toCss(ask('peekaboo_node_center', String(name))); },
    // The level camera's orthographic size: smaller when zoomed in.
    cameraZoom: function () { return Module._peekaboo_camera_zoom ? Module._peekaboo_camera_zoom() : 0; },
    // False where another tab owns the progress (this one only reads it).
    storeWritable: function () { return Module._peekaboo_store_writable ? Module._peekaboo_store_writable() === 1 : null; }
  };

  window.addEventListener('error', function (event) {
    if (!window.peekaboo.firstFrameMs) fail('The game could not start: ' + event.message);
  });

  Promise.all([download(variant + '/peekaboo.wasm', parts.wasm), download('peekaboo.data', parts.data)])
    .then(function (downloads) {
      window.peekaboo.downloadedMs = performance.now();
      Module.wasmBinary = downloads[0];
      data = downloads[1];
      setStatus('Starting…');
      var script = document.createElement('script');
      script.src = variant + '/peekaboo.js';
      script.onerror = function () { fail('The game could not be loaded.'); };
      document.body.appendChild(script);
    })
    .catch(function (error) { fail('The game could not be loaded: ' + error.message); });

  // The offline copy: the worker keeps the shared files and this page's build.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js?variant=' + variant).catch(function (error) {
        console.warn('peekaboo: no offline copy: ' + error.message);
      });
    });
  }
})();
