#pragma once

#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace tessivar {

// The running copy's ear: a local socket beside the single-instance lock,
// readable by this user only, on which a second start asks for the window.
// Each request is one short line; anything else is dropped.
class RaiseRequests : public QObject {
 public:
  RaiseRequests(const std::string& socketPath, std::function<void()> raise);

  // False when the socket could not be made: a second start then only leaves.
  bool Listening() const { return server_.isListening(); }

 private:
  void TakeConnection();

  QLocalServer server_;
  const std::function<void()> raise_;
};

// The second start's side: asks the copy listening at `socketPath` to show
// its window. False when none answered within `bound`.
bool AskRunningCopyToRaise(const std::string& socketPath, std::chrono::milliseconds bound);

// Brings `window` to the front: restored when minimised, raised and activated
// (as far as the window system lets a program do that).
void RaiseWindow(QWidget& window);

}  // namespace tessivar
