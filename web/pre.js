// Runs inside the game's script before main: hands the file system to the page
// (web/page.js), which mounts the data folder over IndexedDB and reads it before main once
// this tab owns the progress. (Written for the old JS parser of the build's optimizer.)
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  Module.timberlineBeforeMain({
    FS: FS,
    IDBFS: IDBFS,
    addRunDependency: addRunDependency,
    removeRunDependency: removeRunDependency,
  });
});
