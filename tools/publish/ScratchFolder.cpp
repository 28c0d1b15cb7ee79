#include "ScratchFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>

#include "PublishError.h"
#include "platform/ErrnoText.h"

namespace tessivar {

ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tessivar-publish-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw PublishError("cannot create a folder in the temp folder: " + platform::ErrnoText(errno));
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;  // a leftover in the temp folder is harmless
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tessivar
