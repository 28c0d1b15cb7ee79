#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "scene/SceneLog.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "ui/LogRouting.h"
#include "ui/UiLog.h"

namespace tessivar {

namespace {

using namespace std::chrono_literals;
using platform::LogLevel;
using testsupport::ChildProcess;
using testsupport::LogCapture;
using testsupport::TempFolder;

// The "qt." prefix makes the routing treat this category as one of Qt's own.
Q_LOGGING_CATEGORY(lcQtLike, "qt.tessivar.test")

// The routing as the process entry sets it up, for one test: Qt's own
// handler and rules, and the threshold for the Qt-free code, are back
// afterwards.
class RoutedQtLog {
 public:
  explicit RoutedQtLog(const std::optional<std::string>& level) : log(level) { RouteQtLogging(); }
  ~RoutedQtLog() {
    platform::SetLogCategoryFilter(nullptr);
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
  }
  LogCapture log;
};

// The levels of the probe's messages under `category` that its log shows, by
// their initials in the order debug, info, warning, error: "DIWE" for all.
std::string LevelsShown(const std::string& log, std::string_view category) {
  std::string shown;
  for (const LogLevel level :
       {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    const std::string_view name = platform::LogLevelName(level);
    const std::string line = " " + std::string(name) + " " + std::string(category) + ": probe\n";
    if (log.find(line) != std::string::npos) shown += name.front();
  }
  return shown;
}

}  // namespace

// The Qt code's categories and the Qt-free code's names alike.
TEST(QtLogRouting, CategoriesReachTheProgramsLogAtTheLevelTessivarLogSets) {
  const struct {
    std::optional<std::string> setting;
    bool debug, info;
  } cases[] = {
      {std::nullopt, false, false},
      {"info", false, true},
      {"debug", true, true},
  };
  for (const auto& c : cases) {
    const std::string name = c.setting.value_or("(unset)");
    RoutedQtLog routed(c.setting);
    qCDebug(lcUi) << "ui debug";
    qCInfo(lcScene) << "scene info";
    qCWarning(lcUi) << "ui warning";
    qCCritical(lcScene) << "scene critical";
    platform::LogDebug(platform::kSyncLog, "sync debug");
    platform::LogInfo(platform::kNetLog, "net info");
    platform::LogWarning(platform::kSyncLog, "sync warning");
    EXPECT_EQ(routed.log.Find("ui debug").has_value(), c.debug) << name;
    EXPECT_EQ(routed.log.Find("scene info").has_value(), c.info) << name;
    EXPECT_EQ(routed.log.Find("sync debug").has_value(), c.debug) << name;
    EXPECT_EQ(routed.log.Find("net info").has_value(), c.info) << name;
    EXPECT_TRUE(routed.log.Find("sync warning").has_value()) << name;
    const auto warning = routed.log.Find("ui warning");
    ASSERT_TRUE(warning.has_value()) << name;
    EXPECT_EQ(warning->level, LogLevel::Warning);
    EXPECT_EQ(warning->category, "tessivar.ui");
    const auto critical = routed.log.Find("scene critical");
    ASSERT_TRUE(critical.has_value()) << name;
    EXPECT_EQ(critical->level, LogLevel::Error);
    EXPECT_EQ(critical->category, "tessivar.scene");
  }
}

// Qt's own categories say much at debug and info (every repaint): only
// their warnings join the log.
TEST(QtLogRouting, QtsOwnDebugAndInfoMessagesStayOutAtEveryLevel) {
  for (const char* level : {"info", "debug"}) {
    RoutedQtLog routed{std::string(level)};
    qCDebug(lcQtLike) << "qt debug";
    qCInfo(lcQtLike) << "qt info";
    qCWarning(lcQtLike) << "qt warning";
    EXPECT_FALSE(routed.log.Find("qt debug").has_value()) << level;
    EXPECT_FALSE(routed.log.Find("qt info").has_value()) << level;
    const auto warning = routed.log.Find("qt warning");
    ASSERT_TRUE(warning.has_value()) << level;
    // The category keeps its full name, prefix included.
    EXPECT_EQ(warning->category, "qt.tessivar.test");
  }
}

// Qt reads QT_LOGGING_RULES and its logging files once, at the start: each
// case starts a probe that routes Qt's logging as the entry does and writes
// one message of each level under the sync and net names of the Qt-free code.
TEST(QtLogRouting, QtsLoggingRulesDecideForTheQtFreeCategoriesAheadOfTessivarLog) {
  TempFolder folder;
  const std::string rulesFile = folder / "qtlogging.ini";
  testsupport::WriteFileBytes(rulesFile, "[Rules]\ntessivar.sync.info=true\n");
  const struct {
    const char* tessivarLog;
    const char* qtLoggingRules;
    bool rulesFile;
    const char* syncShown;
    const char* netShown;
  } cases[] = {
      {"", "", false, "WE", "WE"},
      {"info", "", false, "IWE", "IWE"},
      {"debug", "", false, "DIWE", "DIWE"},
      {"", "tessivar.sync.debug=true", false, "DWE", "WE"},
      {"debug", "tessivar.net.debug=false", false, "DIWE", "IWE"},
      {"info", "tessivar.net.warning=false;tessivar.sync.info=false", false, "WE", "IE"},
      {"", "", true, "IWE", "WE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TESSIVAR_LOG=") + c.tessivarLog + " QT_LOGGING_RULES=" +
                 c.qtLoggingRules + (c.rulesFile ? " with a logging file" : ""));
    ChildProcess probe(
        LOG_RULES_PROBE_PROGRAM,
        {.arguments = {std::string(platform::kSyncLog), std::string(platform::kNetLog)},
         .environment = {std::string("TESSIVAR_LOG=") + c.tessivarLog,
                         "TESSIVAR_LOG_FILE=", std::string("QT_LOGGING_RULES=") + c.qtLoggingRules,
                         "QT_LOGGING_CONF=" + (c.rulesFile ? rulesFile : std::string()),
                         "XDG_CONFIG_HOME=" + folder.Path().string()}});
    const auto ended = probe.Finish(60s);
    ASSERT_TRUE(ended.has_value());
    ASSERT_EQ(ended->exitCode, 0) << ended->errors;
    EXPECT_EQ(LevelsShown(ended->errors, platform::kSyncLog), c.syncShown) << ended->errors;
    EXPECT_EQ(LevelsShown(ended->errors, platform::kNetLog), c.netShown) << ended->errors;
  }
}

}  // namespace tessivar
