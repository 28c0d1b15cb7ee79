#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

// The settings file, ConfigFolder() + "korrin.xn": what the program remembers
// between runs. Every call opens the file by path; each write reaches the disk
// at once and keeps the rest of the file. A write that cannot be made throws
// platform::IniWriteError ("Unable to write to <path>"), and the remaining
// writes of that call are not made.
std::string SettingsFilePath();

// The address of the directory file; DefaultDirectoryUrl when the key is
// missing, "" when it is present and empty (content is then switched off).
std::string ReadDirectoryUrl();

struct FirstPicture {
  std::string file;  // full path inside AppFolder
  std::string caption;
};

// The picture to show at start-up, when the stored file name names an existing
// file in AppFolder; its caption is read only then.
std::optional<FirstPicture> ReadFirstPicture();

struct WindowGeometry {
  bool maximised = false;
  int width = 0;  // the normal (restored) size
  int height = 0;

  bool operator==(const WindowGeometry&) const = default;
};

// The window's start geometry. A maximised window restores to the screen size
// minus 400 by 200 whatever size was stored; otherwise the stored size, with
// that same default, is used as it stands.
WindowGeometry ReadWindowGeometry(int screenWidth, int screenHeight);

// The exit path: the window's current size and whether it is maximised.
void WriteWindowGeometry(int width, int height, bool maximised);

// The time each picture of a slideshow stays, in milliseconds: 4000 unless
// set, never less than 500 (a show faster than that is only a blur).
int ReadSlideshowInterval();

// The most the cache folder may hold, in bytes. The settings file gives it in
// MiB ([CACHE] limit); a missing, non-numeric or non-positive value means
// kDefaultCacheLimit (2 GiB).
inline constexpr std::uint64_t kDefaultCacheLimit = std::uint64_t{2048} << 20;
std::uint64_t ReadCacheLimit();

// The update thread: what the directory file publishes for the next start.
// `firstFile` must already be a plain file name; the caller checks the
// server's value. While the stored directory URL is https, a next one that is
// not (plain http, or no scheme) is refused, logged and the stored one kept: a
// server, or anyone on its path, must not turn the program to plain HTTP for
// good. An empty one is still written.
void WriteServerPublished(const std::string& firstFile, const std::string& firstText,
                          const std::string& directoryUrl);

// The extra certificate authority file ([NET] cafile): a private CA trusted
// for https along with the system's. "" when none is set; a relative name is
// taken beside the settings file.
std::string ReadExtraCaFile();

// The version of the installed updater, 0 when none was recorded.
int ReadUpdaterVersion();
void WriteUpdaterVersion(int version);

// The signatures of the updater and of the new program file that the update
// thread installed last, as the directory file gave them, with the version
// each was checked for: the hand-over at the next start runs only files whose
// statements (see update/UpdateSignature.h) they prove signed by the update
// key. A signature recorded without its version reads as version 0.
struct RecordedSignature {
  std::string sig;
  int ver = 0;

  bool operator==(const RecordedSignature&) const = default;
};
RecordedSignature ReadUpdaterSignature();
void WriteUpdaterSignature(const RecordedSignature& signature);
RecordedSignature ReadNewProgramSignature();
void WriteNewProgramSignature(const RecordedSignature& signature);

}  // namespace tessivar
