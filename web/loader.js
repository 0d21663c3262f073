// Starts the game in this page: picks the threaded build where the page is cross-origin isolated (shared
// memory is only granted there) and the single-thread one elsewhere, downloads its code and assets with a
// progress bar, and offers window.peekaboo, the hook through which tests ask the game where things are.
(function () {
  'use strict';

  var variant = self.crossOriginIsolated ? 'mt' : 'st';

  // The drawing buffer at most twice the page's CSS pixels: a phone at 3x draws 2.25 times fewer pixels
  // each frame, and the interface, drawn at the buffer's size, stays sharp at 2x. The game sizes its
  // buffer by window.devicePixelRatio (a replaceable property), so the cap is set there, before it starts.
  // ?pixelRatio=N overrides the cap (a measurement against the uncapped buffer).
  var MAX_PIXEL_RATIO = 2;
  var screenRatio = window.devicePixelRatio || 1;
  var askedRatio = Number(new URLSearchParams(location.search).get('pixelRatio')) || 0;
  var pixelRatio = askedRatio > 0 ? askedRatio : Math.min(screenRatio, MAX_PIXEL_RATIO);
  if (pixelRatio !== screenRatio) {
    try {
      window.devicePixelRatio = pixelRatio;
    } catch (e) { /* a browser where it is read-only draws at the screen's ratio */ }
  }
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

  // The files' sizes, written in by scripts/build_web.sh: a compressed download states only its
  // compressed length, and the progress counts the file's own bytes.
  var SIZES = {};
  // The files the game fetches when it needs them (each level's pictures, the music), in parts, also
  // written in by scripts/build_web.sh: [{paths, url, size}] (engine/resources/resources.js fetches them).
  var PARTS = [];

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
      // A compressed transfer states the compressed length: the size written in at build time stands in.
      part.total = SIZES[url] || (response.headers.get('Content-Encoding') ? 0 : length);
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
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () {},
    onAbort: function (what) { fail('The game stopped: ' + what); },
    onFirstFrame: function () {
      window.peekaboo.firstFrameMs = performance.now();  // since navigation began
      window.peekaboo.readyFlag = true;
      loading.classList.add('done');
      markReady(true);
    },
    // What the game fetches when it needs it.
    engineHeld: PARTS
  };
  window.Module = Module;

  var data = null;
  Module.getPreloadedPackage = function () {
    var bytes = data;
    data = null;  // handed over once; the game keeps its own copy in its file system
    return bytes;
  };
  // The asset package sits beside the page, not in a build's folder.
  Module.locateFile = function (path) { return /\.data$/.test(path) ? path : variant + '/' + path; };

  window.peekaboo = {
    variant: variant,
    // The screen's pixel ratio and the one the game draws at.
    screenRatio: screenRatio,
    pixelRatio: pixelRatio,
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
    // The game's texture memory in bytes as its texture budget books it (total, peak, budget, per kind).
    textureBytes: function () { return ask('peekaboo_texture_bytes'); },
    // False where another tab owns the progress (this one only reads it).
    // "owner", "elsewhere" (another tab saves) or "stopped" (another tab took the store over).
    storeState: null,
    storeWritable: function () { return Module._peekaboo_store_writable ? Module._peekaboo_store_writable() === 1 : null; }
  };

  // Another tab saves the progress: say so, and offer to play here (the game's storage then takes the
  // store over, and this page loads again as its owner). A tab the store was taken from says it stopped.
  var elsewhere = document.getElementById('elsewhere');
  var playHere = document.getElementById('play-here');
  var TEXTS = {
    elsewhere: ['The game is open in another tab', 'Your progress is saved there. This tab does not save.'],
    stopped: ['The game is now played in another tab', 'This tab stopped saving. Play here to carry on in this tab.']
  };
  window.addEventListener('enginestorage', function (event) {
    var state = event.detail && event.detail.state;
    window.peekaboo.storeState = state;
    var texts = TEXTS[state];
    if (!texts) {
      elsewhere.hidden = true;
      return;
    }
    document.getElementById('elsewhere-title').textContent = texts[0];
    document.getElementById('elsewhere-text').textContent = texts[1];
    playHere.disabled = false;
    playHere.textContent = 'Play here';
    elsewhere.hidden = false;
  });
  playHere.addEventListener('click', function () {
    var storage = globalThis.engineStorage;
    if (!storage || !storage.playHere) return;
    playHere.disabled = true;
    playHere.textContent = 'Taking over…';
    storage.playHere();
  });

  window.addEventListener('error', function (event) {
    if (!window.peekaboo.firstFrameMs) fail('The game could not start: ' + event.message);
  });

  // The offline copy: the worker keeps the shell at once and every other file the page fetches through
  // it. On a first visit the big downloads wait (briefly) for the worker to take the page over, so that
  // what the page downloads is what the worker keeps: each file crosses the network once.
  function workerReady() {
    if (!('serviceWorker' in navigator)) return Promise.resolve();
    var registered = navigator.serviceWorker.register('sw.js?variant=' + variant).catch(function (error) {
      console.warn('peekaboo: no offline copy: ' + error.message);
      return null;
    });
    if (navigator.serviceWorker.controller) return Promise.resolve();
    return new Promise(function (resolve) {
      var timer = setTimeout(resolve, 3000);
      var done = function () { clearTimeout(timer); resolve(); };
      navigator.serviceWorker.addEventListener('controllerchange', done);
      registered.then(function (registration) { if (!registration) done(); });
    });
  }

  workerReady()
    .then(function () {
      window.peekaboo.workerMs = performance.now();
      return Promise.all([download(variant + '/peekaboo.wasm', parts.wasm), download('peekaboo.data', parts.data)]);
    })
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
})();
