#pragma once

#include <string>
#include <vector>

namespace tessivar {

// What the update thread needs of the main window. The thread calls each step
// through platform::Synchronize, so it runs on the main thread.
class UpdateWindowPort {
 public:
  virtual ~UpdateWindowPort() = default;

  // Appends texts, in order, to the status texts the window shows in turn.
  virtual void AppendStatusTexts(const std::vector<std::string>& texts) = 0;

  // Shows a picture file with its caption in the viewer. Nothing is shown
  // while a block is open, or for a path that is not a readable picture.
  virtual void ShowPicture(const std::string& path, const std::string& caption) = 0;
};

}  // namespace tessivar
