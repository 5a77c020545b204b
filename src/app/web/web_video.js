// The browser's side of the page's video files (web_video.h): one worker per
// file runs a WebCodecs VideoDecoder on the packets the page sends it and
// hands back each frame converted to 4-byte pixels (VideoFrame.copyTo) in a
// buffer of its own. The page's main thread only copies a frame it shows into
// the texture; its buffer then goes back to the worker, whose few buffers
// bound what is decoded ahead (a frame that finds none waits, and so does the
// decoder behind it).
// Module.tamanVideoStats counts the decoders started, the frames shown from
// the browser and those decoded in the page, and the time the main thread
// spends on the browser's frames: main_ms in all, receive_ms of it taking
// them in (the browser test reads them).
mergeInto(LibraryManager.library, {
  $tamanVideo: {
    files: {},
    next: 1,
    url: null,
    stats: function () {
      if (!Module['tamanVideoStats'])
        Module['tamanVideoStats'] = {started: 0, browser: 0, fallback: 0, restarts: 0, off: [], main_ms: 0, receive_ms: 0};
      return Module['tamanVideoStats'];
    },
    giveBack: function (f, buf) { f.w.postMessage({t: 'back', buf: buf}, [buf]); },
    // The worker's code, run from its own source text: it names nothing outside.
    worker: function () {
      var dec = null, cfg = null, format = 'RGBA', gen = 0, from = 0, pool = 2, made = 0;
      var free = [], held = [], waiting = [], off = false;
      function fail(why) {
        if (off) return;
        off = true;
        held.forEach(function (f) { f.close(); });
        held = [];
        try { if (dec && dec.state !== 'closed') dec.close(); } catch (e) {}
        postMessage({t: 'off', why: String(why)});
      }
      function copy(f, buf, opts, g) {
        f.copyTo(buf, opts).then(function () {
          var n = f.timestamp;
          f.close();
          if (g !== gen) { free.push(buf); send(); return; }
          postMessage({t: 'frame', gen: g, frame: n, buf: buf}, [buf]);
        }, function (e) { f.close(); free.push(buf); fail(e); });
      }
      // Converts the frames held while a buffer is free.
      function send() {
        while (held.length && !off) {
          var f = held[0], opts = {format: format, colorSpace: 'srgb'}, size;
          try { size = f.allocationSize(opts); } catch (e) { return fail(e); }
          // A browser that ignores the format or the colours asked for gives
          // other pixels than the page's: its frames are not used.
          if (size !== f.visibleRect.width * f.visibleRect.height * 4)
            return fail('the browser does not convert frames to ' + format);
          var matrix = f.colorSpace && f.colorSpace.matrix;
          if (matrix !== 'smpte170m' && matrix !== 'bt470bg')
            return fail('the browser gives its frames in the ' + matrix + ' colours');
          var buf = free.pop();
          if (buf && buf.byteLength !== size) { buf = null; made--; }
          if (!buf) {
            if (made >= pool) return;
            made++;
            buf = new ArrayBuffer(size);
          }
          held.shift();
          copy(f, buf, opts, gen);
        }
      }
      function output(f) {
        if (off) return f.close();
        if (f.timestamp < from) {  // decoded on the way to the first frame asked for
          f.close();
          postMessage({t: 'drop', gen: gen});
          return;
        }
        held.push(f);
        send();
      }
      function handle(m) {
        if (off) return;
        try {
          if (m.t === 'restart') {
            gen = m.gen;
            from = m.from;
            held.forEach(function (f) { f.close(); });
            held = [];
            dec.reset();
            dec.configure(cfg);
          } else if (m.t === 'chunk' && m.gen === gen) {
            dec.decode(new EncodedVideoChunk({type: m.key ? 'key' : 'delta', timestamp: m.frame, data: m.data}));
          } else if (m.t === 'flush' && m.gen === gen) {
            dec.flush().catch(function () {});  // a restart aborts it
          }
        } catch (e) { fail(e); }
      }
      onmessage = function (e) {
        var m = e.data;
        if (m.t === 'back') { free.push(m.buf); send(); return; }
        if (off) return;
        if (m.t === 'config') {
          cfg = m.cfg;
          format = m.format;
          pool = m.pool;
          if (typeof VideoDecoder === 'undefined') return fail('no VideoDecoder in a worker');
          VideoDecoder.isConfigSupported(cfg).then(function (s) {
            if (!s.supported) return fail('the browser cannot decode ' + cfg.codec);
            try {
              dec = new VideoDecoder({output: output, error: fail});
              dec.configure(cfg);
            } catch (e) { return fail(e); }
            var w = waiting;
            waiting = null;
            w.forEach(handle);
          }, fail);
        } else if (waiting) {
          waiting.push(m);
        } else {
          handle(m);
        }
      };
    },
  },

  taman_video_start__deps: ['$tamanVideo'],
  taman_video_start: function (codec, desc, size, width, height, bgra, full, pool) {
    var stats = tamanVideo.stats();
    if (new URLSearchParams(location.search).get('webcodecs') === '0' || typeof VideoDecoder === 'undefined' ||
        typeof Worker === 'undefined')
      return 0;
    var w;
    try {
      if (!tamanVideo.url)
        tamanVideo.url = URL.createObjectURL(new Blob(['(' + tamanVideo.worker.toString() + ')()'],
                                                      {type: 'text/javascript'}));
      w = new Worker(tamanVideo.url);
    } catch (e) {
      console.info('taman: the browser\'s video decoder cannot start (' + e + '); videos are decoded in the page');
      return 0;
    }
    var h = tamanVideo.next++;
    stats.started++;
    var f = {w: w, gen: 0, fed: 0, back: 0, shown: -1, queue: new Map(), last: null, off: false,
             bytes: width * height * 4, row: width * 4};
    tamanVideo.files[h] = f;
    function off(why) {
      if (f.off) return;
      f.off = true;
      stats.off.push(why);
      console.info('taman: the browser does not decode this video (' + why + '); it is decoded in the page');
    }
    w.onmessage = function (e) {
      var t0 = performance.now(), m = e.data;
      if (m.t === 'off') {
        off(m.why);
      } else if (m.gen !== f.gen) {  // from before a restart
        if (m.buf) tamanVideo.giveBack(f, m.buf);
      } else if (m.t === 'drop') {
        f.back++;
      } else if (m.t === 'frame') {
        f.back++;
        if (m.frame <= f.shown || f.queue.has(m.frame)) tamanVideo.giveBack(f, m.buf);
        else f.queue.set(m.frame, m.buf);
      }
      var t = performance.now() - t0;
      stats.main_ms += t;
      stats.receive_ms += t;
    };
    w.onerror = function (e) { off(e.message || 'the worker failed'); };
    w.postMessage({t: 'config', format: bgra ? 'BGRA' : 'RGBA', pool: pool, cfg: {
      codec: UTF8ToString(codec), codedWidth: width, codedHeight: height, description: HEAPU8.slice(desc, desc + size),
      optimizeForLatency: true,
      // The colours the page's own converter gives (BT.601).
      colorSpace: {matrix: 'smpte170m', primaries: 'smpte170m', transfer: 'smpte170m', fullRange: !!full}}});
    return h;
  },

  taman_video_feed__deps: ['$tamanVideo'],
  taman_video_feed: function (h, data, size, frame, key) {
    var f = tamanVideo.files[h];
    if (!f || f.off) return;
    var t0 = performance.now(), bytes = HEAPU8.slice(data, data + size).buffer;
    f.fed++;
    f.w.postMessage({t: 'chunk', gen: f.gen, frame: frame, key: !!key, data: bytes}, [bytes]);
    tamanVideo.stats().main_ms += performance.now() - t0;
  },

  taman_video_restart__deps: ['$tamanVideo'],
  taman_video_restart: function (h, from) {
    var f = tamanVideo.files[h];
    if (!f || f.off) return;
    f.gen++;
    f.fed = f.back = 0;
    f.queue.forEach(function (buf) { tamanVideo.giveBack(f, buf); });
    f.queue.clear();
    if (f.last) tamanVideo.giveBack(f, f.last.buf);
    f.last = null;
    f.w.postMessage({t: 'restart', gen: f.gen, from: from});
    tamanVideo.stats().restarts++;
  },

  taman_video_flush__deps: ['$tamanVideo'],
  taman_video_flush: function (h) {
    var f = tamanVideo.files[h];
    if (f && !f.off) f.w.postMessage({t: 'flush', gen: f.gen});
  },

  taman_video_in_flight__deps: ['$tamanVideo'],
  taman_video_in_flight: function (h) {
    var f = tamanVideo.files[h];
    return f ? f.fed - f.back : 0;
  },

  taman_video_take__deps: ['$tamanVideo'],
  taman_video_take: function (h, frame, rows, pitch) {
    var stats = tamanVideo.stats(), f = tamanVideo.files[h];
    if (!f || f.off) { stats.fallback++; return 0; }
    var t0 = performance.now();
    f.shown = frame;
    f.queue.forEach(function (buf, n) {  // frames passed by: not shown
      if (n < frame) { f.queue.delete(n); tamanVideo.giveBack(f, buf); }
    });
    var buf = f.queue.get(frame);
    if (buf) {
      f.queue.delete(frame);
      if (f.last) tamanVideo.giveBack(f, f.last.buf);
      f.last = {frame: frame, buf: buf};  // kept for the same frame asked for again
    } else if (f.last && f.last.frame === frame) {
      buf = f.last.buf;
    }
    var ok = !!buf && buf.byteLength === f.bytes;  // a frame of another size is not the file's
    if (ok) {
      var src = new Uint8Array(buf);
      if (pitch === f.row) HEAPU8.set(src, rows);
      else for (var y = 0, at = 0; at < f.bytes; ++y, at += f.row) HEAPU8.set(src.subarray(at, at + f.row), rows + y * pitch);
      stats.browser++;
    } else {
      stats.fallback++;
    }
    stats.main_ms += performance.now() - t0;
    return ok ? 1 : 0;
  },

  taman_video_off__deps: ['$tamanVideo'],
  taman_video_off: function (h) {
    var f = tamanVideo.files[h];
    return !f || f.off ? 1 : 0;
  },

  taman_video_close__deps: ['$tamanVideo'],
  taman_video_close: function (h) {
    var f = tamanVideo.files[h];
    if (!f) return;
    f.w.terminate();
    delete tamanVideo.files[h];
  },
});
