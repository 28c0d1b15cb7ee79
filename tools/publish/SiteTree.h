#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// The folder tree a site is made from: top folders are blocks, their
// sub-folders categories, the picture files inside those the pictures. Every
// list is in name order (byte order of the UTF-8 names).

struct SourcePicture {
  std::filesystem::path file;
  std::string fileName;  // the file's own name, extension included
  std::string caption;   // the name without its extension
};

struct SourceCategory {
  std::string name;
  std::filesystem::path folder;
  std::vector<SourcePicture> pictures;  // never empty
};

struct SourceBlock {
  std::string name;
  std::filesystem::path folder;
  std::vector<SourceCategory> categories;  // never empty
};

// The extension of a file name ("" when it has none), in lower case: ".jpg".
std::string LowerCaseExtension(std::string_view name);

// True for the picture file extensions the site takes (jpg, jpeg, png, bmp,
// gif, webp), in any letter case.
bool IsPictureFileName(std::string_view name);

// Reads the tree under `source`. Hidden entries (starting with ".") are not
// looked at; a category without pictures and a block without categories are
// left out with a note on `notes`, as are files directly in a block folder.
// Throws PublishError when the source is not a readable folder or holds no
// block.
std::vector<SourceBlock> ReadSiteTree(const std::filesystem::path& source, std::ostream& notes);

}  // namespace tessivar
