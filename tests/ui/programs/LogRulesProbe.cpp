// Routes Qt's logging as the program's entry does, then writes a message
// "probe" at each level under each category named on its command line through
// the Qt-free log: standard error shows what TESSIVAR_LOG and Qt's logging
// rules, read from the environment this program was started with, let through.
#include <QCoreApplication>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "ui/LogRouting.h"

int main(int argc, char** argv) {
  const std::vector<std::string> categories(argv + 1, argv + argc);
  tessivar::RouteQtLogging();
  const QCoreApplication application(argc, argv);
  for (const std::string& category : categories)
    for (const platform::LogLevel level : {platform::LogLevel::Debug, platform::LogLevel::Info,
                                           platform::LogLevel::Warning, platform::LogLevel::Error})
      platform::Log(level, category, "probe");
  return 0;
}
