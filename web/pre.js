// Runs before the game starts: options from the address, and the data folder (saved
// progress, log, analytics) mounted over the browser's IndexedDB and loaded before main.
(function () {
  const DATA = '/data';
  // ?level=5&lang=zh&seed=1 -> --level 5 --lang zh --seed 1. Only options a player may
  // choose are taken from the address.
  const allowed = { level: /^\d{1,3}$/, lang: /^(en|zh)$/, seed: /^\d{1,10}$/, scene: /^[a-z]{1,12}$/ };
  const args = ['--data-dir', DATA];
  const params = new URLSearchParams(window.location.search);
  // (Written for the old JS parser of the build's optimizer: no destructuring.)
  params.forEach(function (value, key) {
    if (allowed[key] && allowed[key].test(value)) args.push('--' + key, value);
    else console.warn('timberline: ignoring the address option ' + key);
  });
  Module.arguments = args;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('timberline-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('timberline: the saved progress could not be read from the browser storage: ' + err);
      removeRunDependency('timberline-data');
    });
  });
})();
