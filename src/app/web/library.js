// Emscripten's JavaScript helpers that SDL's audio calls from its own
// JavaScript (so the linker does not see them): pulled in by this entry.
mergeInto(LibraryManager.library, {
  taman_web_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  taman_web_helpers: function () {},
});
