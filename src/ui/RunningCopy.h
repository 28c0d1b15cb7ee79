#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>

class QLocalSocket;
class QWidget;

namespace tessivar {

// The running copy's ear: a local socket beside the single-instance lock,
// readable by this user only, on which a second start asks for the window
// and hands over the paths it was given (SecondStartRequest.h). Anything
// else is dropped.
class RaiseRequests : public QObject {
 public:
  // `answer` is called with the paths of each request: none for a plain raise.
  RaiseRequests(const std::string& socketPath, std::function<void(const QStringList&)> answer);

  // False when the socket could not be made: a second start then only leaves.
  bool Listening() const { return server_.isListening(); }

 private:
  void TakeConnection();
  void ReadRequest(QLocalSocket& connection);

  QLocalServer server_;
  const std::function<void(const QStringList&)> answer_;
};

// The second start's side: asks the copy listening at `socketPath` to show
// its window and open `paths` (absolute). False when none answered within `bound`.
bool AskRunningCopyToRaise(const std::string& socketPath, const QStringList& paths,
                           std::chrono::milliseconds bound);

// Brings `window` to the front: restored when minimised, raised and activated
// (as far as the window system lets a program do that).
void RaiseWindow(QWidget& window);

}  // namespace tessivar
