// JavaScript the page's C++ relies on.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls autoResumeAudioContext and dynCall from JavaScript of its own,
  // which the linker cannot see: the web main keeps them in.
  truckyard_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  truckyard_keep_audio_helpers: function() {},

  // An fsync returns at once. Built with Asyncify, the library's own fsync writes the whole
  // IndexedDB-backed folder back and suspends the frame (SQLite's commit) until that is done,
  // leaving a frame half run while input and the test hooks call in. The page writes /data back
  // itself, after the frame that changed it.
  fd_sync: function(fd) {
    return 0;
  },
});
