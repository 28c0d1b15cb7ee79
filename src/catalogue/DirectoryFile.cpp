/*
 * Turns the sections of a directory file into plain structs, reading the keys through FIni at each
 * call. A default-constructed struct supplies the fallback of every integer, so those defaults are
 * written once, in the header. Names that become local files pass the checks of PlainFileName
 * before they leave, while URLs, captions and signatures are handed on as read. The methods share
 * nothing but FIni and can be called in any order.
 */
#include "catalogue/DirectoryFile.h"

#include <algorithm>
#include <utility>

#include "catalogue/PlainFileName.h"

namespace tessivar {

namespace {

constexpr int kMaxStatusTexts = 10;

}  // namespace

DirectoryFile::DirectoryFile(std::string path) : FIni(std::move(path)) {}

BlockBarLayout DirectoryFile::BlockBar() const {
  const BlockBarLayout d;
  // Only the upper end of num is bounded: 5000 becomes 1000, but -3 stays -3, which a reader has
  // to take as no blocks.
  return {
      .num = std::min(FIni.ReadInteger("BLOCK", "num", d.num), kMaxBlocks),
      .w = FIni.ReadInteger("BLOCK", "w", d.w),
      .h = FIni.ReadInteger("BLOCK", "h", d.h),
      .size = FIni.ReadInteger("BLOCK", "size", d.size),
      .space = FIni.ReadInteger("BLOCK", "space", d.space),
      .left = FIni.ReadInteger("BLOCK", "left", d.left),
      .top = FIni.ReadInteger("BLOCK", "top", d.top),
  };
}

// n is not checked against BlockBar().num: Block(3) reads section bk3, and a missing section gives
// the defaults with empty texts.
BlockSection DirectoryFile::Block(int n) const {
  const std::string section = "bk" + std::to_string(n);
  const BlockSection d;
  return {
      .txt = FIni.ReadString(section, "txt", ""),
      .type = FIni.ReadInteger(section, "type", d.type),
      .db = DownloadFileNameOrEmpty(FIni.ReadString(section, "db", "")),
      .w = FIni.ReadInteger(section, "w", d.w),
      .h = FIni.ReadInteger(section, "h", d.h),
      .left = FIni.ReadInteger(section, "left", d.left),
      .space = FIni.ReadInteger(section, "space", d.space),
      .size = FIni.ReadInteger(section, "size", d.size),
      .durl = FIni.ReadString(section, "durl", ""),
      .murl = FIni.ReadString(section, "murl", ""),
      .img = DownloadFileNameOrEmpty(FIni.ReadString(section, "img", "")),
  };
}

FirstPictureSection DirectoryFile::FirstPicture() const {
  // One check of the one value: a refused name is missing from the settings
  // file too, so the next start shows nothing rather than a planted file.
  const std::string downloadName =
      StartPictureFileNameOrEmpty(FIni.ReadString("FIRST_PIC", "name", "sp.jpg"));
  // The second read, with "" as its default, tells a missing key from a given one. Missing: name
  // "" and downloadName "sp.jpg"; "a.png": both "a.png"; "../a.png": both "".
  const bool named = !FIni.ReadString("FIRST_PIC", "name", "").empty();
  return {
      .name = named ? downloadName : std::string(),
      .downloadName = downloadName,
      .text = FIni.ReadString("FIRST_PIC", "text", ""),
      .url = FIni.ReadString("FIRST_PIC", "url", ""),
  };
}

std::string DirectoryFile::NextDirectoryUrl() const {
  return FIni.ReadString("DDF", "url", "");
}

std::vector<std::string> DirectoryFile::StatusTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < kMaxStatusTexts; ++i) {
    std::string text = FIni.ReadString("status", "text" + std::to_string(i), "");
    // A gap ends the list: with text0, text1 and text3 set, two texts come back.
    if (text.empty()) break;
    texts.push_back(std::move(text));
  }
  return texts;
}

AppSection DirectoryFile::App() const {
  const AppSection d;
  return {
      .ver = FIni.ReadInteger("app", "ver", d.ver),
      .url = FIni.ReadString("app", "url", ""),
      .sig = FIni.ReadString("app", "sig", ""),
  };
}

UpdaterSection DirectoryFile::Updater() const {
  const UpdaterSection d;
  // One key is read with two defaults: ver=1200 gives 1200 twice, a missing one gives 0 and 1000.
  return {
      .ver = FIni.ReadInteger("update", "ver", d.ver),
      .verToRecord = FIni.ReadInteger("update", "ver", d.verToRecord),
      .url = FIni.ReadString("update", "url", ""),
      .name = UpdaterFileNameOrEmpty(FIni.ReadString("update", "name", "")),
      .sig = FIni.ReadString("update", "sig", ""),
  };
}

}  // namespace tessivar
