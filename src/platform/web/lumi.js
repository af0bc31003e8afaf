// The page's side of the browser build, run before the game's module starts:
// the data folder in IndexedDB, the canvas drawing the game asks for, and
// what the page shows around it. Workers of the module load this file too;
// only the page's own thread acts on it.
var LUMI_DATA = '/home/web_user/.local/share';

var LumiStore = {
  busy: false,
  again: false,
  // Copies that reached IndexedDB so far.
  synced: 0,
  // Starts copying the data folder into IndexedDB; a write that comes while
  // one copy runs is taken by the next copy, so none is left behind.
  // Consecutive copies that failed for a reason other than a full storage.
  errors: 0,
  // Starts copying the data folder into IndexedDB once the write that asked
  // for it has finished (its rename and folder sync included); a write that
  // comes while one copy runs is taken by the next copy, so none is left behind.
  flush: function() {
    if (LumiStore.busy || LumiStore.queued) {
      LumiStore.again = LumiStore.busy;
      return;
    }
    LumiStore.queued = true;
    setTimeout(LumiStore.copy, 0);
  },
  queued: false,
  copy: function() {
    LumiStore.queued = false;
    LumiStore.busy = true;
    // This emscripten's IndexedDB file system never answers when the
    // browser aborts its transaction (a full storage does): the abort, or
    // no answer at all, ends the copy as failed.
    var finished = false;
    var timer = null;
    var finish = function(err) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      LumiStore.abortWatch = null;
      LumiStore.copied(err);
    };
    LumiStore.abortWatch = finish;
    timer = setTimeout(function() { finish(new Error('IndexedDB did not answer')); }, 15000);
    FS.syncfs(false, finish);
  },
  abortWatch: null,
  watchAborts: function() {
    if (typeof IDBDatabase === 'undefined') return;
    var transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function() {
      var t = transaction.apply(this, arguments);
      t.addEventListener('abort', function() {
        if (LumiStore.abortWatch) LumiStore.abortWatch(t.error || new Error('the save was aborted'));
      });
      return t;
    };
  },
  copied: function(err) {
    LumiStore.busy = false;
    if (err) {
      var quota = err.name === 'QuotaExceededError' || /quota/i.test(String(err.message || err));
      if (quota) {
        // Nothing is retried until the game's next durable write.
        LumiStore.errors = 0;
        LumiPage.problem('The browser\u2019s storage for this page is full: your latest chips are not saved. Free some space and keep the page open.');
      } else if (++LumiStore.errors >= 3) {
        LumiPage.problem('Your progress could not be saved in this browser (' + (err.message || err) + ').');
      } else {
        // Most often a file the game replaced while it was being copied:
        // the next copy takes the new state.
        LumiStore.again = true;
      }
    } else {
      LumiStore.errors = 0;
      LumiStore.synced++;
      LumiPage.problem('');
    }
    if (LumiStore.again) {
      LumiStore.again = false;
      if (err) {
        setTimeout(LumiStore.flush, 200);
      } else {
        LumiStore.flush();
      }
    }
  },
  // Every fsync of a file or folder in the data folder (the game's durable
  // writes end with one) starts a copy to IndexedDB.
  hook: function() {
    var tables = [MEMFS.ops_table.file.stream, MEMFS.ops_table.dir.stream];
    tables.forEach(function(ops) {
      ops.fsync = function(stream) {
        if (stream.node && stream.node.mount && stream.node.mount.type === IDBFS) LumiStore.flush();
        return 0;
      };
    });
  },
  mount: function() {
    FS.mkdirTree(LUMI_DATA);
    // Without IndexedDB (some private modes) the folder stays in memory:
    // the game plays and says that nothing is kept.
    var inMemory = function(problem) {
      Module.lumiStorageProblem = problem;
      LumiPage.problem('This browser keeps nothing for this page (' + problem + '): you can play, but nothing is saved.');
    };
    if (typeof indexedDB === 'undefined' || indexedDB === null) return inMemory('no IndexedDB');
    FS.mount(IDBFS, {}, LUMI_DATA);
    LumiStore.hook();
    LumiStore.watchAborts();
    addRunDependency('lumi-data');
    var done = function(problem) {
      if (problem) {
        try { FS.unmount(LUMI_DATA); } catch (e) { /* never mounted */ }
        inMemory(problem);
      }
      removeRunDependency('lumi-data');
    };
    try {
      FS.syncfs(true, function(err) { done(err ? String(err.message || err.name || err) : ''); });
    } catch (e) {
      done(String(e.message || e));
    }
  }
};

// One page of the game per browser: two would each keep a copy of the data
// folder in memory and write over each other's saves. The first page holds
// the lock while it lives; another one says so and does not start.
var LumiLock = {
  NAME: 'lumivale-poker-data',
  MESSAGE: 'The game is already open in another tab or window of this browser. Close it there, then reload this page.',
  take: function() {
    if (typeof navigator === 'undefined' || !navigator.locks) return;
    addRunDependency('lumi-lock');
    LumiLock.attempt(10);
  },
  // A reloaded page's lock is let go a moment after the new page asks: a
  // few more asks before saying that another page has it.
  attempt: function(left) {
    navigator.locks.request(LumiLock.NAME, {ifAvailable: true}, function(lock) {
      if (!lock) {
        if (left > 1) setTimeout(function() { LumiLock.attempt(left - 1); }, 200);
        else LumiCanvas.status(LumiLock.MESSAGE);
        return;
      }
      removeRunDependency('lumi-lock');
      return new Promise(function() {});
    });
  }
};

var LumiPage = {
  problem: function(text) {
    if (typeof document === 'undefined') return;
    var el = document.getElementById('problem');
    if (el && !(Module.lumiStorageProblem && !text)) {
      el.textContent = text;
      el.hidden = !text;
    }
  }
};

var LumiCanvas = {
  ctx: null,
  images: new Map(),
  tinted: new Map(),
  fontsStarted: false,
  fontsReady: false,
  font: '',
  frames: 0,
  scene: '',
  // performance.now() of the first frame drawn of each scene.
  firstDrawn: {},
  ready: function() {
    if (!LumiCanvas.fontsStarted) {
      LumiCanvas.fontsStarted = true;
      var faces = [new FontFace('LumiSans', FS.readFile('/fonts/DejaVuSans.ttf').buffer),
                   new FontFace('LumiSans', FS.readFile('/fonts/DejaVuSans-Bold.ttf').buffer, {weight: 'bold'})];
      Promise.all(faces.map(function(f) { document.fonts.add(f); return f.load(); }))
        .then(function() { LumiCanvas.fontsReady = true; })
        .catch(function(e) { LumiCanvas.status('The game\u2019s fonts cannot be loaded: ' + e); });
    }
    return LumiCanvas.fontsReady;
  },
  status: function(text) {
    var el = document.getElementById('status');
    if (el) {
      el.textContent = text;
      el.hidden = !text;
    }
  },
  begin: function(w, h, r, g, b) {
    var canvas = Module.canvas;
    if (!LumiCanvas.ctx) {
      LumiCanvas.ctx = canvas.getContext('2d', {alpha: false});
      LumiCanvas.status('');
    }
    var ctx = LumiCanvas.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.fillStyle = LumiCanvas.rgb(r, g, b);
    ctx.fillRect(0, 0, w, h);
    ctx.save();
  },
  end: function() {
    LumiCanvas.ctx.restore();
    LumiCanvas.frames++;
  },
  rgb: function(r, g, b) {
    return 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ')';
  },
  image: function(id, ptr, w, h) {
    // A live picture's new frame goes into its canvas when the size holds.
    var c = LumiCanvas.images.get(id);
    if (!c || c.width !== w || c.height !== h) {
      if (c) c.width = c.height = 0;
      c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      LumiCanvas.images.set(id, c);
    }
    var pixels = new Uint8ClampedArray(HEAPU8.subarray(ptr, ptr + w * h * 4));
    c.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
    LumiCanvas.tinted.forEach(function(v, k) { if (v.id === id) LumiCanvas.dropTint(k); });
  },
  // The game let go of a picture: its canvas and tinted copies go too.
  forget: function(id) {
    var c = LumiCanvas.images.get(id);
    if (c) c.width = c.height = 0;
    LumiCanvas.images.delete(id);
    LumiCanvas.tinted.forEach(function(v, k) { if (v.id === id) LumiCanvas.dropTint(k); });
  },
  // The tinted copies' pixels, held to TINT_BYTES: a fade through tints
  // of a large picture makes a copy at each step.
  tintBytes: 0,
  TINT_BYTES: 16 * 1024 * 1024,
  // A copy of the picture with its colours multiplied by a tint, kept for
  // the next frames (tints come in steps of 1/32); the least recently
  // drawn copies go first.
  tint: function(id, src, r, g, b) {
    var q = function(x) { return Math.max(0, Math.min(32, Math.round(x * 32))); };
    var key = id + ':' + q(r) + ':' + q(g) + ':' + q(b);
    var tinted = LumiCanvas.tinted;
    var hit = tinted.get(key);
    if (hit) {
      tinted.delete(key);
      tinted.set(key, hit);
      return hit.canvas;
    }
    var size = src.width * src.height * 4;
    while (tinted.size > 0 && LumiCanvas.tintBytes + size > LumiCanvas.TINT_BYTES) {
      var oldest = tinted.keys().next().value;
      LumiCanvas.dropTint(oldest);
    }
    var c = document.createElement('canvas');
    c.width = src.width;
    c.height = src.height;
    var t = c.getContext('2d');
    t.drawImage(src, 0, 0);
    t.globalCompositeOperation = 'multiply';
    t.fillStyle = LumiCanvas.rgb(q(r) / 32, q(g) / 32, q(b) / 32);
    t.fillRect(0, 0, c.width, c.height);
    t.globalCompositeOperation = 'destination-in';
    t.drawImage(src, 0, 0);
    tinted.set(key, {id: id, canvas: c});
    LumiCanvas.tintBytes += size;
    return c;
  },
  dropTint: function(key) {
    var t = LumiCanvas.tinted.get(key);
    LumiCanvas.tintBytes -= t.canvas.width * t.canvas.height * 4;
    // A canvas's pixels go with its size, not when the last reference does.
    t.canvas.width = t.canvas.height = 0;
    LumiCanvas.tinted.delete(key);
  },
  draw: function(id, a, b, c, d, e, f, r, g, bl, alpha) {
    var img = LumiCanvas.images.get(id);
    if (!img) return;
    if (r < 0.99 || g < 0.99 || bl < 0.99) img = LumiCanvas.tint(id, img, r, g, bl);
    var ctx = LumiCanvas.ctx;
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = Math.min(1, alpha);
    ctx.drawImage(img, 0, 0, 1, 1);
  },
  fill: function(a, b, c, d, e, f, r, g, bl, alpha) {
    var ctx = LumiCanvas.ctx;
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = Math.min(1, alpha);
    ctx.fillStyle = LumiCanvas.rgb(r, g, bl);
    ctx.fillRect(0, 0, 1, 1);
  },
  glyph: function(codePoint, px, bold, own, a, b, c, d, e, f, r, g, bl, alpha) {
    var ctx = LumiCanvas.ctx;
    var font = (bold ? 'bold ' : '') + px + 'px LumiSans, "Noto Color Emoji", sans-serif';
    if (ctx.font !== LumiCanvas.font || LumiCanvas.font !== font) {
      ctx.font = font;
      LumiCanvas.font = font;
    }
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = Math.min(1, alpha);
    ctx.fillStyle = LumiCanvas.rgb(r, g, bl);
    ctx.fillText(String.fromCodePoint(codePoint), 0, 0);
  },
  clip: function(bounded, x0, y0, x1, y1) {
    var ctx = LumiCanvas.ctx;
    ctx.restore();
    ctx.save();
    if (bounded) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.beginPath();
      ctx.rect(x0, y0, x1 - x0, y1 - y0);
      ctx.clip();
    }
  },
  // The last frames' work (update and drawing), in milliseconds, for the figures.
  work: [],
  drawn: function(scene, sprites, labels, ms) {
    LumiCanvas.scene = scene;
    if (LumiCanvas.work.length >= 4000) LumiCanvas.work.splice(0, 1000);
    LumiCanvas.work.push(ms);
    if (!(scene in LumiCanvas.firstDrawn) && sprites + labels > 0) LumiCanvas.firstDrawn[scene] = performance.now();
  }
};

var LumiSound = {
  ctx: null,
  files: new Map(),
  buffers: new Map(),
  // Sounds started so far (the tests read it).
  played: 0,
  // The first touch, click or key starts the page's audio.
  unlock: function() {
    if (!LumiSound.ctx) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      LumiSound.ctx = new Context();
      LumiSound.files.forEach(function(bytes, name) { LumiSound.decode(name, bytes); });
    }
    if (LumiSound.ctx.state === 'suspended') LumiSound.ctx.resume();
  },
  decode: function(name, bytes) {
    LumiSound.ctx.decodeAudioData(bytes.buffer.slice(0)).then(function(buffer) {
      LumiSound.buffers.set(name, buffer);
    }, function(e) { console.warn('the sound ' + name + ' cannot be decoded: ' + e); });
  },
  load: function(name, bytes) {
    LumiSound.files.set(name, bytes);
    if (LumiSound.ctx) LumiSound.decode(name, bytes);
  },
  play: function(name, gain) {
    var ctx = LumiSound.ctx;
    var buffer = LumiSound.buffers.get(name);
    // Before the first touch, or while the clip still decodes: silence.
    if (!ctx || ctx.state !== 'running' || !buffer) return;
    var source = ctx.createBufferSource();
    source.buffer = buffer;
    var volume = ctx.createGain();
    volume.gain.value = gain;
    source.connect(volume).connect(ctx.destination);
    source.start();
    LumiSound.played++;
  }
};

// The league over the server's browser listener: one WebSocket per
// exchange, the request frame in one binary message, the reply frame in the
// first message back. A request thread of the module waits for the answer.
var LumiLeague = {
  // The site's league servers (league-servers.txt beside the page), or null.
  servers: null,
  opened: 0,
  answered: 0,
  configure: function() {
    addRunDependency('lumi-league');
    var done = function() { removeRunDependency('lumi-league'); };
    var abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = setTimeout(function() { if (abort) abort.abort(); }, 3000);
    fetch('league-servers.txt', {cache: 'no-store', signal: abort ? abort.signal : undefined})
      .then(function(r) { return r.ok ? r.text() : ''; })
      .then(function(text) {
        text = text.trim();
        if (/^[0-9A-Za-z.:\[\], -]+$/.test(text)) LumiLeague.servers = text;
      })
      .catch(function() {})
      .then(function() { clearTimeout(timer); done(); });
  },
  exchange: function(holder, url, ptr, size, connectMs, totalMs) {
    // A copy of the frame: the module's memory is shared, a socket sends no shared view.
    var frame = HEAPU8.slice(ptr, ptr + size);
    var finished = false;
    var ws = null;
    var timers = [];
    var finish = function(status, closeCode, reply) {
      if (finished) return;
      finished = true;
      timers.forEach(clearTimeout);
      if (ws) {
        ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
        if (ws.readyState <= 1) { try { ws.close(); } catch (e) {} }
      }
      var at = 0;
      if (reply) {
        at = _malloc(reply.length);
        HEAPU8.set(reply, at);
      }
      _lumi_league_done(holder, status, closeCode, at, reply ? reply.length : 0);
    };
    try {
      ws = new WebSocket(url);
    } catch (e) {
      return finish(1, 0, null);
    }
    LumiLeague.opened++;
    ws.binaryType = 'arraybuffer';
    timers.push(setTimeout(function() { if (ws.readyState === 0) finish(2, 0, null); }, connectMs));
    timers.push(setTimeout(function() { finish(2, 0, null); }, totalMs));
    ws.onopen = function() { ws.send(frame); };
    ws.onmessage = function(e) {
      if (!(e.data instanceof ArrayBuffer)) return finish(1, 1003, null);
      LumiLeague.answered++;
      finish(0, 0, new Uint8Array(e.data));
    };
    ws.onclose = function(e) { finish(1, e.code, null); };
  }
};

if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(LumiLock.take);
  Module.preRun.push(LumiStore.mount);
  Module.preRun.push(LumiLeague.configure);
  if (typeof window !== 'undefined') {
    window.LumiCanvas = LumiCanvas;
    window.LumiStore = LumiStore;
    window.LumiSound = LumiSound;
    window.LumiLeague = LumiLeague;
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, LumiSound.unlock, {capture: true, passive: true});
    });
  }
}
