// A movie block's catalogue names the URL the player opens: only a movie on
// the web is played. Anything else is a movie that cannot be played: the
// empty player under the loading text.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QPointer>

#include <string>

#include "MainFormTestSupport.h"
#include "platform/Log.h"
#include "scene/TvxFlashPlayer.h"
#include "scene/TvxText.h"
#include "support/LogCapture.h"
#include "ui/LogRouting.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;

// The Qt categories reach the capture as they reach the program's log.
class MovieSchemeTest : public MainFormTest {
 protected:
  MovieSchemeTest() { RouteQtLogging(); }
  ~MovieSchemeTest() override {
    platform::SetLogCategoryFilter(nullptr);
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
  }

  const testsupport::LogCapture log{std::nullopt};
  std::unique_ptr<TFormMain> window = MakeWindow();
};

TEST_F(MovieSchemeTest, OnlyHttpAndHttpsMoviesReachThePlayer) {
  const struct {
    const char* url;
    bool played;
  } cases[] = {
      {"http://127.0.0.1:1/movies/lakes.swf", true},
      {"HTTPS://127.0.0.1:1/movies/lakes.swf", true},
      {"file:///etc/passwd", false},
      {"FILE:///home/user/private.mp4", false},
      {"v4l2:///dev/video0", false},
      {"smb://fileserver/share/movie.avi", false},
      {"rtsp://127.0.0.1:1/stream", false},
      {"/movies/lakes.swf", false},
      {"movies/lakes.swf", false},
      {"http:/movies/lakes.swf", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Probe(*window).GridHost().PlayMovie(c.url);
    const QPointer<TvxFlashPlayer> player = Probe(*window).FlashPlayer();
    ASSERT_FALSE(player.isNull());
    EXPECT_EQ(player->Movie(), c.played ? QUrl(QString::fromLatin1(c.url)) : QUrl());
    EXPECT_TRUE(player->Visible());
    EXPECT_TRUE(Probe(*window).Design().LoaddingText->Visible());
    // A refused URL is in the log; no URL is none to refuse.
    const std::string shown = QUrl(QString::fromLatin1(c.url)).toDisplayString().toStdString();
    EXPECT_EQ(log.Find("movie " + shown + " refused").has_value(), !c.played && !shown.empty());
    Probe(*window).ShowPreviewGrid();
  }
}

}  // namespace

}  // namespace tessivar
