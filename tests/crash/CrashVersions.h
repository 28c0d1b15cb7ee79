#pragma once

#include <string>
#include <vector>

namespace tessivar {

// The two known versions of each file that the crash suite's child keeps
// replacing, shared by the child and the test that checks what a kill left.
namespace crashtest {

enum class Version { A, B };
// 'A' or 'B'.
char Letter(Version version);

// The names of the three files inside the child's folder.
inline constexpr char kDirectoryFile[] = "df.rar";
inline constexpr char kCatalogueFile[] = "b1.db";
inline constexpr char kSettingsFile[] = "tessivar.ini";

// Where the test content server serves a version's packed file, relative to
// the server's root URL.
std::string PackedDirectoryPath(Version version);
std::string PackedCataloguePath(Version version);

// A version of the directory file: a block bar without blocks, followed by
// sections the program skips, of text that packs no better than real
// captions, so that unpacking it takes a noticeable while.
std::string DirectoryText(Version version);

// The settings of a version, in the order the child writes them.
struct Setting {
  std::string key;
  std::string value;
};
inline constexpr char kSettingsSection[] = "Window";
std::vector<Setting> SettingsOf(Version version);

}  // namespace crashtest

}  // namespace tessivar
