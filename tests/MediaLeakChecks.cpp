
namespace tessivar {

// Leak-checker settings for the suites that load the media backend; read by
// LeakSanitizer in the sanitizer build, unused otherwise.
//
// The backend sets up the sound server connection and its device monitor once
// per process, in system libraries, and keeps them to the end: not leaks of
// ours. Its plug-ins are loaded at run time, with thread-local storage of
// their own; gcc 12's checker crashes while scanning that storage (it does not
// know the newer C library's layout of it), so thread-local storage is not
// scanned here. What only such storage held then shows up in the loader and
// the plug-ins' libraries, which are suppressed as well, and in Qt Core: the
// data of a helper thread that Qt stops while the process ends, still being
// let go when the check runs. Qt Core has no frame pointers, so its own
// allocations show only its frame: the whole library is suppressed, which
// leaves our objects leaked from direct calls reported, and those leaked in a
// handler that Qt called reported only when the stack stops before Qt.

}  // namespace tessivar

extern "C" const char* __lsan_default_options() {
  return "use_tls=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n"
         "leak:libpulsecommon\n"
         "leak:libgstreamer-1.0.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libcrypto.so\n"
         "leak:libsrt-gnutls.so\n"
         "leak:_dl_resize_dtv\n"
         "leak:_dl_map_object_deps\n"
         "leak:libQt6Core.so\n";
}
