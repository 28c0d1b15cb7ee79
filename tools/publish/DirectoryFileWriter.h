#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DirectoryFile.h"
#include "platform/CodePage.h"

namespace tessivar {

// What a site's directory file says, texts in UTF-8.
struct DirectoryContent {
  BlockBarLayout bar;                               // num is taken from `blocks`
  std::vector<BlockSection> blocks;                 // bk1, bk2, ... in this order
  std::optional<FirstPictureSection> firstPicture;  // name, text and url
  std::string ddfUrl;
  std::vector<std::string> statusTexts;   // text0, text1, ...
  std::optional<UpdaterSection> updater;  // ver, url, name and sig
  std::optional<AppSection> app;          // ver, url and sig
};

// True when `utf8` survives the trip into `codePage` and back unchanged. A
// caption the program matches by text (T1, T2) must, or its rows are never found.
bool CodePageHolds(const platform::CodePage& codePage, std::string_view utf8);

// The directory file's INI text in `codePage`. Throws PublishError for a value
// the program would not read back as written: one the code page cannot hold,
// with a line break or control character, blanks or quotes around it, or
// longer than the reader takes.
std::string DirectoryFileText(const DirectoryContent& content, const platform::CodePage& codePage);

}  // namespace tessivar
