// JS helpers the page's code needs from emscripten's library. SDL's audio calls these two,
// which this emscripten adds only for its own SDL port.
mergeInto(LibraryManager.library, {
  timberline_runtime_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  timberline_runtime_helpers: function () {},
});
