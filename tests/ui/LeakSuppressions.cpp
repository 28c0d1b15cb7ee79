// Read by LeakSanitizer in the sanitizer build (unused otherwise). The movie
// layer's media backend sets up the sound server connection and its device
// monitor once per process, in system libraries, and keeps them to the end;
// those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n"
         "leak:libpulsecommon\n"
         "leak:libgstreamer-1.0.so\n"
         "leak:libglib-2.0.so\n";
}
