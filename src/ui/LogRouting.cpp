/*
 * Passes Qt's messages on to the program's log. RouteQtLogging turns the log's threshold into
 * category filter rules and installs WriteQtMessage as the handler. What the rules let through
 * reaches that handler, which takes the level from LevelOf.
 */
#include "ui/LogRouting.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <string_view>

#include "platform/Log.h"

namespace tessivar {

namespace {

platform::LogLevel LevelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return platform::LogLevel::Debug;
    case QtInfoMsg:
      return platform::LogLevel::Info;
    case QtWarningMsg:
      return platform::LogLevel::Warning;
    // Fatal messages share the error level; Qt itself ends the program once the handler has
    // returned.
    case QtCriticalMsg:
    case QtFatalMsg:
      break;
  }
  return platform::LogLevel::Error;
}

// The categories' rules have let the message through already.
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Named, so that the bytes outlive the string_view made from them below.
  const QByteArray text = message.toUtf8();
  platform::WriteLog(LevelOf(type), context.category ? context.category : "default",
                     std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// The filter rules for the categories that show `threshold` and above.
QString QtLoggingRulesFor(platform::LogLevel threshold) {
  switch (threshold) {
    case platform::LogLevel::Debug:
      // In Qt a later rule wins, so the qt.* lines take back what the wildcards before them
      // switched on.
      return QStringLiteral("*.debug=true\n*.info=true\nqt.*.debug=false\nqt.*.info=false");
    case platform::LogLevel::Info:
      return QStringLiteral("*.debug=false\n*.info=true\nqt.*.info=false");
    case platform::LogLevel::Warning:
    case platform::LogLevel::Error:
      break;
  }
  // Only debug and info are switched off, so warnings reach WriteLog even when the threshold is
  // Error.
  return QStringLiteral("*.debug=false\n*.info=false");
}

}  // namespace

void RouteQtLogging() {
  QLoggingCategory::setFilterRules(QtLoggingRulesFor(platform::LogThreshold()));
  qInstallMessageHandler(WriteQtMessage);
}

}  // namespace tessivar
