#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tessivar {

// What a second start sends the running copy over its local socket: "raise\n"
// for the window alone, or "open\n" followed by each path (absolute, in the
// file system's own bytes) ended by a zero byte, for pictures to open too.
// The request ends where the second start closes the connection.
QByteArray SecondStartRequest(const QStringList& paths);

// The longest request the running copy reads; the rest is dropped.
constexpr qsizetype kLongestSecondStartRequest = 256 * 1024;

// The paths a request asks to open (none for a plain raise); nothing for
// anything that is not a request: then nothing happens.
std::optional<QStringList> ReadSecondStartRequest(const QByteArray& request);

}  // namespace tessivar
