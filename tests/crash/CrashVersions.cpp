/*
 * Builds the texts, settings and server paths of versions A and B from fixed seeds and literals
 * alone, so repeated calls agree and a file found after a kill can be compared byte for byte.
 */
#include "crash/CrashVersions.h"

#include <random>

namespace tessivar {

namespace crashtest {

char Letter(Version version) {
  return version == Version::A ? 'A' : 'B';
}

std::string PackedDirectoryPath(Version version) {
  return std::string("ddf/") + Letter(version) + ".pak";
}

std::string PackedCataloguePath(Version version) {
  return std::string("db/") + Letter(version) + ".pak";
}

std::string DirectoryText(Version version) {
  constexpr int kNotes = 60;
  constexpr int kNoteCharacters = 1000;
  // One seed per version keeps the two texts different; 60 notes of 1000 random letters come to
  // about 60 KB.
  std::minstd_rand words(version == Version::A ? 1 : 2);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text = "[BLOCK]\r\nnum=0\r\n";
  for (int n = 0; n < kNotes; ++n) {
    text += "[note" + std::to_string(n) + "]\r\ntext=" + Letter(version);
    for (int i = 0; i < kNoteCharacters; ++i) text += static_cast<char>(letter(words));
    text += "\r\n";
  }
  return text;
}

// Both versions set the same five keys, each to a different value, so writing one in full leaves
// nothing of the other.
std::vector<Setting> SettingsOf(Version version) {
  if (version == Version::A)
    return {{"Left", "40"},
            {"Top", "30"},
            {"Width", "1024"},
            {"Height", "700"},
            {"Folder", "/home/viewer/Pictures"}};
  return {{"Left", "-8"},
          {"Top", "0"},
          {"Width", "1920"},
          {"Height", "1050"},
          {"Folder", "/media/disk/风景"}};
}

}  // namespace crashtest

}  // namespace tessivar
