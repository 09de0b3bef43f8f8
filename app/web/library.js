// JavaScript the page's C++ relies on. SDL's browser audio calls autoResumeAudioContext and
// dynCall from JavaScript of its own, which the linker cannot see: the web main keeps them in.
mergeInto(LibraryManager.library, {
  truckyard_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  truckyard_keep_audio_helpers: function() {},
});
