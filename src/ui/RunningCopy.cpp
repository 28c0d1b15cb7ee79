/*
 * A second start of the program reaches the running copy through a local socket: it connects,
 * writes one fixed line and waits until that is sent. The listening side compares what arrives
 * with the same line and runs its callback on a match. No reply goes back.
 */
#include "ui/RunningCopy.h"

#include <QLocalSocket>
#include <QWidget>

#include <utility>

#include "ui/UiLog.h"

namespace tessivar {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
// Leaves out the terminating zero: 7 - 1 = 6 bytes go over the socket.
constexpr qint64 kLongestRequest = sizeof kRaiseRequest - 1;

}  // namespace

RaiseRequests::RaiseRequests(const std::string& socketPath, std::function<void()> raise)
    : raise_(std::move(raise)) {
  const QString path = QString::fromLocal8Bit(socketPath.c_str());
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Only the lock's holder listens, so a socket left there is an ended copy's.
  QLocalServer::removeServer(path);
  if (!server_.listen(path))
    qCWarning(lcUi) << "no socket for a second start:" << server_.errorString();
  connect(&server_, &QLocalServer::newConnection, this, [this] { TakeConnection(); });
}

void RaiseRequests::TakeConnection() {
  while (QLocalSocket* connection = server_.nextPendingConnection()) {
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
      // The line may arrive in pieces; fewer than 6 bytes stay buffered until the next readyRead.
      if (connection->bytesAvailable() < kLongestRequest) return;
      const QByteArray request = connection->read(kLongestRequest);
      connection->disconnectFromServer();
      if (request == kRaiseRequest) {
        qCInfo(lcUi) << "a second start asked for the window";
        raise_();
      }
    });
  }
}

bool AskRunningCopyToRaise(const std::string& socketPath, std::chrono::milliseconds bound) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromLocal8Bit(socketPath.c_str()));
  const int waitMs = static_cast<int>(bound.count());
  if (!socket.waitForConnected(waitMs)) return false;
  socket.write(kRaiseRequest, kLongestRequest);
  // True means the request was written, not that the window came up. Each of the two waits gets
  // the full bound.
  return socket.waitForBytesWritten(waitMs);
}

void RaiseWindow(QWidget& window) {
  // Clears only the minimised flag, so a maximised window comes back maximised.
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace tessivar
