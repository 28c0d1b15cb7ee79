/*
 * Reads the source folder into blocks, categories and pictures. ReadSiteTree lists the top
 * folders, ReadCategories the folders inside each, and ReadPictures keeps the files with a known
 * picture extension. ReadFolder does the listing at each level, which gives all of them the same
 * hidden-entry rule and order. Empty categories are dropped before their block is judged, so a
 * block whose categories all fall away is dropped too.
 */
#include "SiteTree.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "PublishError.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

struct FolderEntries {
  std::vector<fs::path> folders;
  std::vector<fs::path> files;
};

// The visible entries of a folder, each list in name order.
FolderEntries ReadFolder(const fs::path& folder) {
  FolderEntries entries;
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with('.')) continue;
      // Entries that are neither folders nor regular files are passed over without a note.
      if (entry.is_directory())
        entries.folders.push_back(entry.path());
      else if (entry.is_regular_file())
        entries.files.push_back(entry.path());
    }
  } catch (const fs::filesystem_error& error) {
    throw PublishError("cannot read the folder " + folder.string() + ": " + error.code().message());
  }
  // Names compare byte by byte, so "10" comes before "2" and "B" before "a".
  const auto byName = [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  };
  // directory_iterator promises no order; sorting keeps block and picture numbering the same from
  // run to run.
  std::ranges::sort(entries.folders, byName);
  std::ranges::sort(entries.files, byName);
  return entries;
}

std::vector<SourcePicture> ReadPictures(const std::vector<fs::path>& files) {
  std::vector<SourcePicture> pictures;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    if (!IsPictureFileName(name)) continue;
    // stem() drops only the last extension: "a.b.jpg" gets the caption "a.b".
    pictures.push_back({file, name, file.stem().string()});
  }
  return pictures;
}

std::vector<SourceCategory> ReadCategories(const fs::path& blockFolder, std::ostream& notes) {
  const FolderEntries entries = ReadFolder(blockFolder);
  if (!ReadPictures(entries.files).empty())
    notes << "note: pictures directly in " << blockFolder.string()
          << " belong to no category and are left out\n";
  std::vector<SourceCategory> categories;
  for (const fs::path& folder : entries.folders) {
    SourceCategory category{folder.filename().string(), folder,
                            ReadPictures(ReadFolder(folder).files)};
    if (category.pictures.empty()) {
      notes << "note: " << folder.string() << " holds no pictures and is left out\n";
      continue;
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

}  // namespace

std::string LowerCaseExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension, so ".jpg" gives "".
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string extension(name.substr(dot));
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF, which UTF-8 bytes can be as plain char.
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool IsPictureFileName(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kExtensions = {".jpg", ".jpeg", ".png",
                                                                  ".bmp", ".gif",  ".webp"};
  return std::ranges::find(kExtensions, LowerCaseExtension(name)) != kExtensions.end();
}

std::vector<SourceBlock> ReadSiteTree(const fs::path& source, std::ostream& notes) {
  // The error_code overload returns false instead of throwing, so a failed lookup also ends in the
  // PublishError below.
  std::error_code error;
  if (!fs::is_directory(source, error))
    throw PublishError("the source folder " + source.string() + " does not exist");
  std::vector<SourceBlock> blocks;
  // Only folders are used here; files directly in the source folder are ignored without a note.
  for (const fs::path& folder : ReadFolder(source).folders) {
    SourceBlock block{folder.filename().string(), folder, ReadCategories(folder, notes)};
    if (block.categories.empty()) {
      notes << "note: " << folder.string() << " has no category with pictures and is left out\n";
      continue;
    }
    blocks.push_back(std::move(block));
  }
  // Also reached when folders exist but each was left out above.
  if (blocks.empty())
    throw PublishError("no blocks found in " + source.string() +
                       ": a block is a folder whose sub-folders (categories) hold pictures");
  return blocks;
}

}  // namespace tessivar
