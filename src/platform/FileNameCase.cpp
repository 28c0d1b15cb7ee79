/*
 * Lists a folder, compares each entry's name with ASCII letters lowered, and puts the matches in a
 * fixed order from which the file lookup takes the first regular file.
 */
#include "platform/FileNameCase.h"

#include <algorithm>
#include <filesystem>

#include "platform/FileExists.h"

namespace platform {

namespace {

// Bytes outside A to Z pass unchanged, whatever the locale, so accented letters must match
// exactly.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // With both ends given, names of different length are unequal: "ab" does not match "abc".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::vector<std::string> SpellingsOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> others;
  bool exact = false;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string entryName = entry->path().filename().string();
    if (entryName == name)
      exact = true;
    else if (EqualIgnoringCase(entryName, name))
      others.push_back(entryName);
  }
  // A directory is listed in no particular order; sorting makes the choice between several
  // spellings repeatable.
  std::sort(others.begin(), others.end());
  if (exact) others.insert(others.begin(), name);
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (std::string& spelling : others) spelling = base + spelling;
  return others;
}

std::optional<std::string> FindFileAnyCase(const std::string& folder, const std::string& name) {
  // A folder with the exact spelling is passed over, and a file in another spelling can still be
  // found.
  for (const std::string& path : SpellingsOf(folder, name))
    if (FileExists(path)) return path;
  return std::nullopt;
}

}  // namespace platform
