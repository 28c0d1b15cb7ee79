#include "ui/RunningCopy.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

#include "ui/SecondStartRequest.h"
#include "ui/UiLog.h"

namespace tessivar {

namespace {

// How long a second start may take to send its request: a connection held
// open longer is dropped with whatever it sent.
constexpr std::chrono::milliseconds kRequestBound{5000};

}  // namespace

RaiseRequests::RaiseRequests(const std::string& socketPath,
                             std::function<void(const QStringList&)> answer)
    : answer_(std::move(answer)) {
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
    connect(connection, &QLocalSocket::disconnected, this, [this, connection] {
      ReadRequest(*connection);
      connection->deleteLater();
    });
    // More than a request can be is no request: the connection goes.
    connect(connection, &QLocalSocket::readyRead, connection, [connection] {
      if (connection->bytesAvailable() > kLongestSecondStartRequest) connection->abort();
    });
    QTimer::singleShot(kRequestBound, connection, [connection] { connection->abort(); });
  }
}

void RaiseRequests::ReadRequest(QLocalSocket& connection) {
  if (connection.bytesAvailable() > kLongestSecondStartRequest) return;
  const std::optional<QStringList> paths = ReadSecondStartRequest(connection.readAll());
  if (!paths) return;
  qCInfo(lcUi) << "a second start asked for the window, with" << paths->size() << "paths";
  answer_(*paths);
}

bool AskRunningCopyToRaise(const std::string& socketPath, const QStringList& paths,
                           std::chrono::milliseconds bound) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromLocal8Bit(socketPath.c_str()));
  const int waitMs = static_cast<int>(bound.count());
  if (!socket.waitForConnected(waitMs)) return false;
  const QByteArray request = SecondStartRequest(paths);
  socket.write(request);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(waitMs)) return false;
  }
  // The closed connection ends the request.
  socket.disconnectFromServer();
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(waitMs);
}

void RaiseWindow(QWidget& window) {
  // Clears only the minimised flag, so a maximised window comes back maximised.
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace tessivar
