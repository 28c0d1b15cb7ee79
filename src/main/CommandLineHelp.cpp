/*
 * Writes the whole --help text to the stream the caller passes, so main can send it to standard
 * output and leave before any window or settings exist.
 */
#include "CommandLineHelp.h"

namespace tessivar {

void PrintProgramHelp(std::ostream& out) {
  // Adjacent literals join into one string, so each line needs its own "\n". Nothing is filled in
  // at run time: names such as korrin.xn are typed out here and must be changed by hand together
  // with the constants they repeat, such as kSettingsFile. The exit status holds for main as a
  // whole, which ends with 0 even after an exception was shown. The stream is not flushed here;
  // main returns normally afterwards, which flushes std::cout.
  out << "Usage: tessivar [--help | --version]\n"
         "\n"
         "Tessivar is a picture browser: it fetches the directory file of a content\n"
         "site, shows its blocks as a bar of buttons, their categories as preview\n"
         "pictures, and the pictures and movies of a category one at a time. The\n"
         "catalogues it downloads are kept for the next start. Only one copy runs per\n"
         "user; a second start leaves at once.\n"
         "\n"
         "Options:\n"
         "  --help     this text\n"
         "  --version  the program's version\n"
         "\n"
         "Environment:\n"
         "  TESSIVAR_LOG             log level on standard error: debug, info or\n"
         "                           warning (default warning)\n"
         "  TESSIVAR_LOG_FILE        a file the log lines are appended to as well\n"
         "  TESSIVAR_CONTENT_HOST    host (and :port) of the built-in directory-file URL\n"
         "  TESSIVAR_MESSAGE_SERVER  the message server as host[:port]\n"
         "\n"
         "Files:\n"
         "  When the program's own folder is writable (a portable copy), every file is\n"
         "  kept beside the program: the settings file korrin.xn, the message state, the\n"
         "  directory file, the catalogues (b1.db, ...) and the cache. Otherwise (the\n"
         "  program is installed system-wide) they are kept per user:\n"
         "  $XDG_CONFIG_HOME/tessivar/ (default ~/.config/tessivar/)\n"
         "                           the settings file korrin.xn and the message state\n"
         "  $XDG_DATA_HOME/tessivar/ (default ~/.local/share/tessivar/)\n"
         "                           the directory file and the catalogues\n"
         "  $XDG_CACHE_HOME/tessivar/ (default ~/.cache/tessivar/)\n"
         "                           the cache\n"
         "  The program updates itself only in a portable copy.\n"
         "\n"
         "Exit status: 0.\n";
}

}  // namespace tessivar
