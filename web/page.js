// The page around the game: the language and the address options, the loader (every file
// fetched here, counted on the bar, checked, a failure said with a Retry button), the one
// tab that owns the progress (navigator.locks), the data folder's copies to IndexedDB, the
// page's life cycle (hidden: saved, silent, paused by the game) and the page's own screens
// (another tab has the game, no WebGL 2, a failure, thanks for playing).
(function () {
  'use strict';

  // The page's texts, one row per language; a language the game speaks that has no row
  // here shows the English row.
  const languages = {
    en: {
      htmlLang: 'en',
      canvas: 'Timberline: tap to throw an axe',
      loading: 'Loading Timberline…',
      otherTabTitle: 'Timberline is open in another tab',
      otherTabText: 'One tab at a time keeps your progress. Play here and the other tab stops.',
      playHere: 'Play here',
      lostTitle: 'Timberline is playing in another tab',
      lostText: 'This tab has stopped, so it cannot overwrite your progress.',
      failedTitle: 'Timberline could not be loaded',
      failedFile: (file, why) => file + ': ' + why,
      retry: 'Retry',
      stoppedTitle: 'Timberline stopped with an error',
      noWebglTitle: 'This browser cannot show Timberline',
      noWebglText: 'The game needs WebGL 2. A current Chrome, Firefox or Safari has it; turn on hardware acceleration if it is off.',
      thanksTitle: 'Thanks for playing!',
      thanksText: 'Tap to play again',
      why: {
        network: 'the download failed (no connection?)',
        status: (code) => 'the server answered ' + code,
        html: 'the server sent a web page instead',
        notWasm: 'the file is not WebAssembly',
        cut: 'the download was cut off',
      },
    },
    zh: {
      htmlLang: 'zh-CN',
      canvas: 'Timberline：轻触屏幕扔出斧头',
      loading: '正在加载 Timberline…',
      otherTabTitle: 'Timberline 已在另一个标签页中打开',
      otherTabText: '进度一次只由一个标签页保存。在这里玩，另一个标签页会停止。',
      playHere: '在这里玩',
      lostTitle: 'Timberline 正在另一个标签页中运行',
      lostText: '此标签页已停止，不会覆盖你的进度。',
      failedTitle: 'Timberline 加载失败',
      failedFile: (file, why) => file + '：' + why,
      retry: '重试',
      stoppedTitle: 'Timberline 因错误而停止',
      noWebglTitle: '此浏览器无法显示 Timberline',
      noWebglText: '游戏需要 WebGL 2。新版 Chrome、Firefox 或 Safari 都支持；如果关闭了硬件加速，请将其打开。',
      thanksTitle: '感谢游玩！',
      thanksText: '轻触再玩一次',
      why: {
        network: '下载失败（没有网络连接？）',
        status: (code) => '服务器返回 ' + code,
        html: '服务器返回的是网页',
        notWasm: '文件不是 WebAssembly',
        cut: '下载中断',
      },
    },
    ja: {
      htmlLang: 'ja',
      canvas: 'Timberline：タップして斧を投げよう',
      loading: 'Timberline を読み込み中…',
      otherTabTitle: 'Timberline は別のタブで開いています',
      otherTabText: '進行状況を保存するのは一度にひとつのタブだけです。ここで遊ぶと、別のタブは止まります。',
      playHere: 'ここで遊ぶ',
      lostTitle: 'Timberline は別のタブで遊ばれています',
      lostText: 'このタブは止まったので、進行状況を上書きしません。',
      failedTitle: 'Timberline を読み込めませんでした',
      failedFile: (file, why) => file + '：' + why,
      retry: '再試行',
      stoppedTitle: 'Timberline はエラーで止まりました',
      noWebglTitle: 'このブラウザでは Timberline を表示できません',
      noWebglText: 'このゲームには WebGL 2 が必要です。最新の Chrome、Firefox、Safari が対応しています。ハードウェアアクセラレーションがオフならオンにしてください。',
      thanksTitle: '遊んでくれてありがとう！',
      thanksText: 'タップしてもう一度遊ぶ',
      why: {
        network: 'ダウンロードに失敗しました（接続がありませんか？）',
        status: (code) => 'サーバーの応答 ' + code,
        html: 'サーバーがウェブページを返しました',
        notWasm: 'ファイルが WebAssembly ではありません',
        cut: 'ダウンロードが途中で切れました',
      },
    },
  };
  // The languages the game speaks, as its table of languages lists them
  // (assets/Resources/localizations/languages.txt; the build writes the codes into the
  // shell). ?lang= takes one of them.
  const gameLanguages = window.timberlineLanguages || Object.keys(languages);
  // The number of levels: the rows of assets/levels/levels.txt, written in by the build too.
  const levelCount = window.timberlineLevels || 100;

  // Address options a player may give, each with its rule; anything else is ignored with a
  // console line and the game starts as without it.
  const screens = ['main', 'levels', 'about', 'lose', 'ad', 'pause'];
  const addressOptions = {
    level: { valid: (v) => /^\d{1,3}$/.test(v) && +v >= 1 && +v <= levelCount, rule: 'a level from 1 to ' + levelCount },
    lang: { valid: (v) => gameLanguages.includes(v), rule: 'one of ' + gameLanguages.join(', ') },
    seed: { valid: (v) => /^\d{1,10}$/.test(v), rule: 'a whole number' },
    scene: { valid: (v) => screens.includes(v), rule: 'one of ' + screens.join(', ') },
  };

  const DATA = '/data';
  const PROGRESS_LOCK = 'timberline-progress';  // held by the tab that plays, for its life
  const COPY_LOCK = 'timberline-copy';          // held while the folder is read or copied
  const BATCH_MS = 2000;       // log and analytics lines wait this long for company
  const COPY_TIMEOUT_MS = 15000;  // a copy that never answers counts as failed

  // The build's files, named by their content (scripts/web's site step fills this in; a
  // plain build folder has the plain names and no service worker).
  const build = window.timberlineBuild || {
    files: { js: 'timberline.js', wasm: 'timberline.wasm', data: 'timberline.data' },
    sizes: null,
    serviceWorker: null,
  };

  const params = new URLSearchParams(window.location.search);
  const args = ['--data-dir', DATA];
  let lang = null;
  params.forEach((value, key) => {
    const option = addressOptions[key];
    if (option && option.valid(value)) {
      if (key === 'lang') lang = value;
      else args.push('--' + key, value);
    } else if (option) {
      console.warn('timberline: ignoring the address option ' + key + '=' + value + ' (' + option.rule + ')');
    } else {
      console.warn('timberline: ignoring the address option ' + key + ' (not an option)');
    }
  });
  if (!lang) {
    // The browser's languages in order of the player's choice, else English.
    const wanted = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en']);
    for (const tag of wanted) {
      const base = String(tag).toLowerCase().split('-')[0];
      if (gameLanguages.includes(base)) { lang = base; break; }
    }
    lang = lang || 'en';
  }
  args.push('--lang', lang);
  const text = languages[lang] || Object.assign({}, languages.en, { htmlLang: lang });
  document.documentElement.lang = text.htmlLang;

  const canvas = document.getElementById('canvas');
  canvas.setAttribute('aria-label', text.canvas);
  canvas.setAttribute('role', 'application');

  // --- The page's own screens ---------------------------------------------------------
  const status = document.getElementById('status');
  const statusText = document.getElementById('status-text');
  const statusFill = document.getElementById('status-fill');
  const board = document.getElementById('board');
  statusText.textContent = text.loading;

  /// Shows the board with a title, lines and at most one button; `onTap` with no button
  /// makes the whole screen the button.
  function showBoard(kind, title, lines, button, onTap) {
    status.hidden = true;
    board.dataset.kind = kind;
    board.querySelector('h1').textContent = title;
    const p = board.querySelector('p');
    p.textContent = '';
    for (const line of lines) {
      const span = document.createElement('span');
      span.textContent = line;
      p.appendChild(span);
    }
    const b = board.querySelector('button');
    b.hidden = !button;
    b.textContent = button || '';
    b.onclick = button ? onTap : null;
    board.onclick = !button && onTap ? onTap : null;
    board.hidden = false;
    if (button) b.focus();
  }
  function hideBoard() {
    board.hidden = true;
    board.onclick = null;
  }

  let started = false;   // the game's main has run
  let failed = false;    // a failure is on screen: nothing else replaces it
  function fail(title, lines) {
    if (failed) return;
    failed = true;
    if (window.Module && Module.pauseMainLoop) Module.pauseMainLoop();
    showBoard('failed', title, lines, text.retry, () => window.location.reload());
  }

  // --- WebGL 2 ------------------------------------------------------------------------
  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // --- Storage: the data folder's copies to IndexedDB -------------------------------------
  // Only the tab that owns the progress copies, one copy at a time; a write during a copy
  // asks for exactly one more; once the tab has lost the progress it never copies again.
  const storage = {
    fault: null,       // why the folder is kept in memory only (the game shows its notice)
    copies: 0,         // finished copies (tests read these)
    inFlight: 0,
    mostInFlight: 0,
    stopped: false,
    fs: null,          // { FS, IDBFS } once the runtime is up
    mounted: false,
    running: false,
    again: false,
    timer: null,
    due: Infinity,
    idle: [],
    written() { this.schedule(0); },
    appended() { this.schedule(BATCH_MS); },
    flush() {
      if (this.running) { this.again = true; return; }
      this.copy();
    },
    schedule(ms) {
      if (this.stopped || !this.mounted) return;
      if (this.running) { this.again = true; return; }
      const due = performance.now() + ms;
      if (this.timer !== null && due >= this.due) return;  // an earlier copy is already due
      clearTimeout(this.timer);
      this.due = due;
      this.timer = setTimeout(() => this.copy(), ms);
    },
    copy() {
      clearTimeout(this.timer);
      this.timer = null;
      this.due = Infinity;
      if (this.stopped || !this.mounted || !tab.owns) return this.settle();
      this.running = true;
      this.again = false;
      tab.whileCopying((release) => {
        // The progress may have moved to another tab while this copy waited its turn.
        if (this.stopped || !tab.owns) { release(); this.running = false; return this.settle(); }
        this.inFlight++;
        this.mostInFlight = Math.max(this.mostInFlight, this.inFlight);
        let answered = false;
        const done = (err) => {
          if (answered) return;
          answered = true;
          clearTimeout(watchdog);
          this.inFlight--;
          release();
          this.running = false;
          if (err) this.failed('cannot be written', err);
          else { this.copies++; this.recovered(); }
          if (this.again && !this.stopped) this.copy();
          else this.settle();
        };
        const watchdog = setTimeout(() => done('no answer'), COPY_TIMEOUT_MS);
        try {
          this.fs.FS.syncfs(false, done);
        } catch (e) {
          done(e);
        }
      });
    },
    settle() {
      if (this.running || this.timer !== null) return;
      const waiting = this.idle;
      this.idle = [];
      for (const f of waiting) f();
    },
    /// Calls `f` once no copy is running or due.
    whenIdle(f) {
      this.idle.push(f);
      this.settle();
    },
    failed(what, err) {
      const first = !this.fault;
      this.fault = 'the browser storage ' + what + ': ' + (err && err.message ? err.message : err);
      if (first) console.error('timberline: ' + this.fault + '; progress is kept for this visit only');
    },
    recovered() {
      if (this.fault) console.info('timberline: the browser storage is written again');
      this.fault = null;
    },
    stop() {
      this.stopped = true;
      clearTimeout(this.timer);
      this.timer = null;
    },
  };
  Module.timberlineStorage = storage;

  /// Mounts the data folder and fills it from IndexedDB, then calls `done`. Storage that is
  /// missing or cannot be read leaves an empty folder in memory and the fault set.
  function loadFolder(fs, done) {
    storage.fs = fs;
    fs.FS.mkdir(DATA);
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      storage.failed('is missing', 'this browser keeps no IndexedDB for the page');
      return done();
    }
    fs.FS.mount(fs.IDBFS, {}, DATA);
    tab.whileCopying((release) => {
      let answered = false;
      const finish = (err) => {
        if (answered) return;
        answered = true;
        clearTimeout(watchdog);
        release();
        if (err) storage.failed('cannot be read', err);
        else storage.mounted = true;
        done();
      };
      const watchdog = setTimeout(() => finish('no answer'), COPY_TIMEOUT_MS);
      try {
        fs.FS.syncfs(true, finish);
      } catch (e) {
        finish(e);
      }
    });
    if (navigator.storage && navigator.storage.persist) {
      // Asked once: a browser that grants it does not evict the progress under pressure.
      navigator.storage.persist().then((granted) => {
        if (!granted) console.info('timberline: the browser may clear the saved progress when it runs short of space');
      }, () => {});
    }
  }

  // --- The one tab that owns the progress ---------------------------------------------
  const tab = {
    owns: false,
    hasLocks: !!(navigator.locks && navigator.locks.request),
    /// Asks for the progress; `steal` takes it from the tab that has it. Resolves true when
    /// this tab owns it, false when another tab has it.
    take(steal) {
      if (!this.hasLocks) {
        this.owns = true;
        return Promise.resolve(true);
      }
      return new Promise((resolve) => {
        navigator.locks.request(PROGRESS_LOCK, steal ? { steal: true } : { ifAvailable: true }, (lock) => {
          if (!lock) { resolve(false); return undefined; }
          this.owns = true;
          resolve(true);
          return new Promise(() => {});  // held until the page goes or another tab steals it
        }).catch((e) => {
          if (this.owns) lostToAnotherTab();
          else resolve(false);
          if (e && e.name !== 'AbortError') console.error('timberline: the tab lock failed: ' + e);
        });
      });
    },
    /// Runs `f(release)` while no other tab reads or copies the folder: a tab that takes
    /// the progress over reads it only after the last copy of the tab before has ended.
    whileCopying(f) {
      if (!this.hasLocks) return f(() => {});
      navigator.locks.request(COPY_LOCK, () => new Promise((release) => f(release))).catch((e) => {
        console.error('timberline: the copy lock failed: ' + e);
      });
    },
  };

  function lostToAnotherTab() {
    tab.owns = false;
    storage.stop();
    console.warn('timberline: another tab took over the game; this tab has stopped and saves nothing more');
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    audio(false);
    failed = true;
    showBoard('lost', text.lostTitle, [text.lostText], text.playHere, () => {
      sessionStorage.setItem('timberline-play-here', '1');
      window.location.reload();
    });
  }

  // --- The loader ---------------------------------------------------------------------
  const progress = { got: {}, total: 0 };
  function showProgress() {
    if (!progress.total) return;
    let got = 0;
    for (const k in progress.got) got += progress.got[k];
    statusFill.style.width = Math.min(100, (100 * got) / progress.total) + '%';
  }

  class LoadError extends Error {
    constructor(file, why) {
      super(file + ': ' + why);
      this.file = file;
      this.why = why;
    }
  }

  /// The bytes of one file of the build, checked: an error page, a cut download or (for the
  /// .wasm) anything but WebAssembly is refused.
  async function fetchFile(key) {
    const name = build.files[key];
    let res;
    try {
      res = await fetch(name);
    } catch (e) {
      throw new LoadError(name, text.why.network);
    }
    if (!res.ok) throw new LoadError(name, text.why.status(res.status));
    if ((res.headers.get('content-type') || '').includes('text/html')) throw new LoadError(name, text.why.html);
    const size = build.sizes ? build.sizes[key] : 0;
    if (!build.sizes) {
      const length = +res.headers.get('content-length');
      if (length && !res.headers.get('content-encoding')) { progress.total += length; }
    }
    const chunks = [];
    let got = 0;
    try {
      const reader = res.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        got += value.length;
        progress.got[key] = got;
        showProgress();
      }
    } catch (e) {
      throw new LoadError(name, text.why.cut);
    }
    if (size && got !== size) throw new LoadError(name, text.why.cut);
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    if (key === 'wasm' && !(bytes[0] === 0 && bytes[1] === 0x61 && bytes[2] === 0x73 && bytes[3] === 0x6d))
      throw new LoadError(name, text.why.notWasm);
    return bytes;
  }

  async function load() {
    if (build.sizes) progress.total = build.sizes.js + build.sizes.wasm + build.sizes.data;
    let files;
    try {
      files = await Promise.all([fetchFile('js'), fetchFile('wasm'), fetchFile('data')]);
    } catch (e) {
      console.error('timberline: ' + e.message);
      fail(text.failedTitle, [e instanceof LoadError ? text.failedFile(e.file, e.why) : String(e)]);
      return;
    }
    const [js, wasm, data] = files;
    Module.wasmBinary = wasm.buffer;
    Module.getPreloadedPackage = () => data.buffer;
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(js);
    document.body.appendChild(script);
  }

  // --- The runtime's hooks ------------------------------------------------------------
  Module.arguments = args;
  Module.canvas = canvas;
  Module.print = (line) => console.log(line);
  Module.printErr = (line) => console.warn(line);
  Module.setStatus = () => {};
  Module.onAbort = (what) => {
    console.error('timberline: the game stopped: ' + what);
    fail(started ? text.stoppedTitle : text.failedTitle, [String(what || '')]);
  };
  Module.onExit = (code) => {
    if (code !== 0) fail(text.stoppedTitle, ['exit ' + code]);
  };
  /// Called by pre.js before main: the folder is read once this tab owns the progress.
  Module.timberlineBeforeMain = (fs) => {
    fs.addRunDependency('timberline-data');
    loadFolder(fs, () => fs.removeRunDependency('timberline-data'));
  };
  Module.onRuntimeInitialized = () => {
    started = true;
    status.hidden = true;
    // The offline copy is made once the game runs, from the files just loaded (the HTTP
    // cache has them), so it never competes with the first start.
    if (build.serviceWorker && 'serviceWorker' in navigator) {
      navigator.serviceWorker.register(build.serviceWorker).catch((e) => {
        console.warn('timberline: no offline copy (the service worker failed: ' + e + ')');
      });
    }
  };
  /// Called when the game has ended (Exit, then Yes): thanks, and a tap starts a new game.
  Module.timberlineEnded = () => {
    audio(false);
    storage.flush();
    showBoard('thanks', text.thanksTitle, [text.thanksText], null, () => {
      board.onclick = null;
      storage.whenIdle(() => window.location.reload());
    });
  };
  window.addEventListener('error', (e) => {
    if (!started && !failed) fail(text.failedTitle, [String(e.message || e)]);
  });
  window.addEventListener('unhandledrejection', (e) => {
    const why = e.reason && e.reason.message ? e.reason.message : String(e.reason);
    console.error('timberline: ' + why);
    if (!started) fail(text.failedTitle, [why]);
  });

  // --- The page's life cycle ----------------------------------------------------------
  /// The game's sound on or off (the page's audio context; the game keeps its own switch).
  function audio(on) {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (on && ctx.state === 'suspended') ctx.resume().catch(() => {});
    if (!on && ctx.state === 'running') ctx.suspend().catch(() => {});
  }
  // Hidden is the last moment a phone reliably lets a page save; the game pauses itself.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      storage.flush();
      audio(false);
    } else if (tab.owns && !failed) {
      audio(true);
    }
  });
  window.addEventListener('pagehide', () => storage.flush());

  // --- Start ----------------------------------------------------------------------------
  if (!hasWebGL2()) {
    console.error('timberline: this browser has no WebGL 2');
    failed = true;
    showBoard('no-webgl', text.noWebglTitle, [text.noWebglText], null, null);
    return;
  }
  if (!tab.hasLocks)
    console.warn('timberline: this browser has no lock API (navigator.locks): a second tab of the game is not stopped, and the tab that saves last keeps its progress');
  const playHere = sessionStorage.getItem('timberline-play-here') === '1';
  sessionStorage.removeItem('timberline-play-here');
  tab.take(playHere).then((owned) => {
    if (owned) return load();
    console.info('timberline: the game is open in another tab');
    showBoard('other-tab', text.otherTabTitle, [text.otherTabText], text.playHere, () => {
      hideBoard();
      status.hidden = false;
      tab.take(true).then((taken) => {
        if (taken) load();
      });
    });
    return undefined;
  });
})();
