#pragma once

#include <string>

namespace tessivar {

// What the message client needs of the window. The client calls it through
// platform::Synchronize, so it runs on the main thread.
class MessageWindowPort {
 public:
  virtual ~MessageWindowPort() = default;

  // News text just fetched from the message server, in the narrow code page.
  virtual void ShowNews(const std::string& text) = 0;
};

}  // namespace tessivar
