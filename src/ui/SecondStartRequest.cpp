#include "ui/SecondStartRequest.h"

#include <QFile>

namespace tessivar {

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kOpen = QByteArrayLiteral("open\n");

}  // namespace

QByteArray SecondStartRequest(const QStringList& paths) {
  if (paths.isEmpty()) return kRaise;
  QByteArray request = kOpen;
  for (const QString& path : paths) {
    request.append(QFile::encodeName(path));
    request.append('\0');
  }
  return request;
}

std::optional<QStringList> ReadSecondStartRequest(const QByteArray& request) {
  if (request == kRaise) return QStringList();
  if (!request.startsWith(kOpen) || request.size() > kLongestSecondStartRequest ||
      !request.endsWith('\0') || request.size() == kOpen.size()) {
    return std::nullopt;
  }
  QStringList paths;
  const QByteArray list = request.sliced(kOpen.size(), request.size() - kOpen.size() - 1);
  for (const QByteArray& name : list.split('\0')) {
    // Only an absolute path means the same to both copies.
    if (!name.startsWith('/')) return std::nullopt;
    paths.append(QFile::decodeName(name));
  }
  return paths;
}

}  // namespace tessivar
