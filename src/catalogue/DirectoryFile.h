#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/IniFile.h"

namespace tessivar {

// The most blocks read: the count comes from the server, and each block costs
// a button and a catalogue worker. Blocks past it are ignored.
inline constexpr int kMaxBlocks = 1000;

// The largest directory file taken from the server. Every reader holds the
// whole text in memory, and a real one is a few KiB: a packed file may not
// make each of them hold up to what a catalogue may unpack to.
inline constexpr std::uint64_t kMaxDirectoryFileBytes = std::uint64_t{16} << 20;

// The block bar as a whole: section BLOCK.
struct BlockBarLayout {
  int num = 0;  // blocks bk1..bk<num>, at most kMaxBlocks; 0 or less means none
  int w = 100;
  int h = 30;
  int size = 80;
  int space = 80;
  int left = 80;
  int top = 80;

  bool operator==(const BlockBarLayout&) const = default;
};

// One block: section bk<n>, n counted from 1.
struct BlockSection {
  std::string txt;  // caption, also the block's T1 in its catalogue
  int type = 0;     // 0 picture block, 1 movie block
  std::string db;   // catalogue file name in the application folder
  int w = 100;
  int h = 120;
  int left = 30;
  int space = 20;
  int size = 100;
  std::string durl;  // catalogue URL; empty: the block gets no catalogue
  std::string murl;  // button image URL
  std::string img;   // button image file name in the cache folder

  bool operator==(const BlockSection&) const = default;
};

// The start picture: section FIRST_PIC. A missing name is "" when it is copied
// into the settings file but "sp.jpg" when the picture is downloaded.
struct FirstPictureSection {
  std::string name;          // as copied into the settings file
  std::string downloadName;  // the file the picture is downloaded to
  std::string text;
  std::string url;

  bool operator==(const FirstPictureSection&) const = default;
};

// The newest program: section app.
struct AppSection {
  int ver = 1000;
  std::string url;
  std::string sig;  // signature of the file at url

  bool operator==(const AppSection&) const = default;
};

// The updater program: section update. A missing ver offers 0, but the
// version recorded after an install, read again, defaults to 1000.
struct UpdaterSection {
  int ver = 0;
  int verToRecord = 1000;
  std::string url;
  std::string name;  // file name of the updater in the application folder
  std::string sig;   // signature of the file at url

  bool operator==(const UpdaterSection&) const = default;
};

// Typed reads of the directory file, one group of keys per call, so that each
// reader touches only the sections it needs. Missing keys, sections or file
// give the defaults above; an integer that is not a number gives its default.
// File names (db, img, FIRST_PIC name, update name) that are not plain file
// names, or that name one of the program's own files (IsProgramFileName), read
// as "": a file downloaded there would replace the program or its settings,
// or be read by the toolkit at the next start. The update name may be the
// updater's own (kUpdaterFile); the FIRST_PIC name must name a picture.
class DirectoryFile {
 public:
  explicit DirectoryFile(std::string path);

  BlockBarLayout BlockBar() const;
  BlockSection Block(int n) const;
  FirstPictureSection FirstPicture() const;
  // DDF url: the directory-file URL for the next start.
  std::string NextDirectoryUrl() const;
  // text0..text9 of section status, up to the first empty or missing one.
  std::vector<std::string> StatusTexts() const;
  AppSection App() const;
  UpdaterSection Updater() const;

 private:
  platform::IniFile FIni;
};

}  // namespace tessivar
