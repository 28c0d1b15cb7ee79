#include "ui/LogRouting.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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

QtMsgType TypeOf(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Debug:
      return QtDebugMsg;
    case platform::LogLevel::Info:
      return QtInfoMsg;
    case platform::LogLevel::Warning:
      return QtWarningMsg;
    case platform::LogLevel::Error:
      break;
  }
  return QtCriticalMsg;
}

// A logging category for each name the Qt-free code logs under, made at the
// name's first message and kept, so Qt's rules decide for those names as for
// the Qt code's own categories. Never destroyed: a worker may still log while
// the process ends.
class QtFreeCategories {
 public:
  static const QLoggingCategory& Named(std::string_view name) {
    static QtFreeCategories* const categories = new QtFreeCategories;
    return categories->Find(name);
  }

 private:
  const QLoggingCategory& Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto found = byName_.find(name);
    if (found == byName_.end()) {
      found = byName_.emplace(std::string(name), nullptr).first;
      // The category keeps the pointer to its name: the map's key, which
      // never moves.
      found->second = std::make_unique<QLoggingCategory>(found->first.c_str());
    }
    return *found->second;
  }

  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<QLoggingCategory>, std::less<>> byName_;
};

bool QtRulesLetThrough(platform::LogLevel level, std::string_view category) {
  return QtFreeCategories::Named(category).isEnabled(TypeOf(level));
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
  platform::SetLogCategoryFilter(QtRulesLetThrough);
}

}  // namespace tessivar
