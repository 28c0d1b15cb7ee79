#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <optional>
#include <string>

#include "platform/Log.h"
#include "scene/SceneLog.h"
#include "support/LogCapture.h"
#include "ui/LogRouting.h"
#include "ui/UiLog.h"

namespace tessivar {

namespace {

using platform::LogLevel;
using testsupport::LogCapture;

Q_LOGGING_CATEGORY(lcQtLike, "qt.tessivar.test")

// The routing as the process entry sets it up, for one test: Qt's own
// handler and rules are back afterwards.
class RoutedQtLog {
 public:
  explicit RoutedQtLog(const std::optional<std::string>& level) : log(level) { RouteQtLogging(); }
  ~RoutedQtLog() {
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
  }
  LogCapture log;
};

}  // namespace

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
    EXPECT_EQ(routed.log.Find("ui debug").has_value(), c.debug) << name;
    EXPECT_EQ(routed.log.Find("scene info").has_value(), c.info) << name;
    const auto warning = routed.log.Find("ui warning");
    ASSERT_TRUE(warning.has_value()) << name;
    EXPECT_EQ(warning->level, LogLevel::Warning);
    EXPECT_EQ(warning->category, "ui");
    const auto critical = routed.log.Find("scene critical");
    ASSERT_TRUE(critical.has_value()) << name;
    EXPECT_EQ(critical->level, LogLevel::Error);
    EXPECT_EQ(critical->category, "scene");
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
    EXPECT_EQ(warning->category, "qt.tessivar.test");
  }
}

}  // namespace tessivar
