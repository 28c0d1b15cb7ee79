#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxRectangle.h"
#include "scene/TvxText.h"
#include "scene/TvxTextBox.h"
#include "sync/CacheSizeReport.h"
#include "ui/CacheSizeText.h"
#include "ui/MainFormSystem.h"
#include "ui/MainFormTestSupport.h"
#include "ui/UnitAbout.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

// Opens the box with `open` and runs `whileShown` inside its modal loop once
// it is on screen; answers the code the box closed with. A box still open
// after a generous bound is closed with a code no real close gives, so a
// failure cannot hang the suite.
constexpr int kStillOpen = 99;

int OpenAndRun(TFormAbout& about, const std::function<void()>& open,
               const std::function<void()>& whileShown) {
  QTimer::singleShot(0, &about, [&] {
    ASSERT_TRUE(scenetest::WaitFor([&] { return about.isVisible(); }));
    whileShown();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &about, [&] { about.done(kStillOpen); });
  guard.start(10000);
  open();
  return about.result();
}

int ShowModalAndRun(TFormAbout& about, const std::function<void()>& whileShown) {
  int returned = kStillOpen;
  const int result = OpenAndRun(
      about, [&] { returned = about.ShowModal(); }, whileShown);
  EXPECT_EQ(returned, result) << "ShowModal answers how the box closed";
  return result;
}

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

QPoint CentreOf(const TvxControl* control) {
  return control->mapToScene(control->boundingRect().center()).toPoint();
}

}  // namespace

TEST(AboutBox, DesignedForm) {
  TFormAbout about;
  EXPECT_EQ(about.size(), QSize(373, 184));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Tessivar"));
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(about.isVisible()) << "hidden until shown modally";
  EXPECT_EQ(about.dxScene1->FillColor(), QColor(0x30, 0x30, 0x30));
  EXPECT_EQ(about.dxScene1->AmbientColor(), QColor(0x20, 0x20, 0x20));

  about.show();
  ASSERT_TRUE(scenetest::WaitFor([&] { return about.dxScene1->width() == 373; }));
  EXPECT_EQ(about.dxScene1->size(), QSize(373, 184));
  EXPECT_EQ(about.GUIObjectLayer1->boundingRect(), QRectF(0, 0, 373, 184));
  EXPECT_EQ(about.Root2->boundingRect(), QRectF(0, 0, 373, 184));
  EXPECT_FALSE(about.Rectangle1->HitTest());
  EXPECT_FALSE(about.Text1->HitTest());

  struct Placed {
    const char* name;
    const TvxControl* control;
    QRectF bounds;  // in the form's client coordinates
  };
  const Placed placed[] = {
      {"Rectangle1", about.Rectangle1, {0, 0, 373, 28}},
      {"Text1", about.Text1, {6, 0, 361, 28}},
      {"Text2", about.Text2, {17, 37, 129, 28}},
      {"Text3", about.Text3, {228, 41, 104, 21}},
      {"Text4", about.Text4, {17, 88, 84, 32}},
      {"TextBox1", about.TextBox1, {97, 93, 208, 22}},
      {"Button1", about.Button1, {278, 138, 80, 31}},
      {"TextCache", about.TextCache, {17, 138, 250, 28}},
  };
  for (const auto& [name, control, bounds] : placed) {
    EXPECT_EQ(control->mapRectToScene(control->boundingRect()), bounds) << name;
  }

  EXPECT_EQ(about.Text1->Text(), QStringLiteral("关于Tessivar"));
  EXPECT_TRUE(about.Text2->Text().contains(QStringLiteral("Tessivar")));
  EXPECT_EQ(about.Text2->Font().pixelSize(), 13);
  EXPECT_EQ(about.Text3->Text(), QStringLiteral("版本号：1.0.0.10"));
  EXPECT_EQ(about.Text4->Text(), QStringLiteral("信息反馈："));
  EXPECT_TRUE(about.TextBox1->Text().contains('@'));
  EXPECT_EQ(about.Button1->Text(), QStringLiteral("OK"));
  about.hide();
}

// Fonts differ from machine to machine; each text must still show inside its
// box, and the title must stand clear of its band's frame.
TEST(AboutBox, EveryTextShowsInsideItsBox) {
  TFormAbout about;
  about.show();
  ASSERT_TRUE(scenetest::WaitFor([&] { return about.dxScene1->width() == 373; }));
  PublishCacheSize({std::uint64_t{1023} << 20, std::uint64_t{2047} << 20});
  about.TextCache->SetText(CacheSizeText(LatestCacheSize()));
  for (TvxText* text : {about.Text1, about.Text2, about.Text3, about.Text4, about.TextCache}) {
    SCOPED_TRACE(text->Text().toStdString());
    const QRectF painted = scenetest::PaintedArea(*text);
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(text->boundingRect().contains(painted));
  }
  const QRectF title = about.Text1->mapRectToScene(scenetest::PaintedArea(*about.Text1));
  EXPECT_GE(title.left(), 4);
  about.hide();
}

// The cache line reads what the trim published last, at each showing; the
// window never measures the folder itself.
TEST(AboutBox, ShowsTheCacheSizeTheTrimPublishedLast) {
  TFormAbout about;
  for (const auto& [bytes, text] : {std::pair{std::uint64_t{1288490189}, "缓存：1.2 GiB / 2.0 GiB"},
                                    std::pair{std::uint64_t{0}, "缓存：0 B / 2.0 GiB"}}) {
    PublishCacheSize({bytes, std::uint64_t{2} << 30});
    QString shown;
    ShowModalAndRun(about, [&] {
      shown = about.TextCache->Text();
      about.accept();
    });
    EXPECT_EQ(shown, QString::fromUtf8(text));
  }
}

TEST(CacheSizeText, SizesInTheLargestBinaryUnit) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {(std::uint64_t{1} << 20) - 1, "1.0 MiB"},
      {std::uint64_t{2} << 30, "2.0 GiB"},
      {std::uint64_t{3} << 40, "3.0 TiB"},
      {~std::uint64_t{0}, "16.0 EiB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BinarySizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
  EXPECT_EQ(CacheSizeText(std::nullopt), QStringLiteral("缓存：正在统计"));
}

TEST(AboutBox, OkClosesWithAcceptedAndTheBoxShowsAgain) {
  TFormAbout about;
  for (int round = 0; round < 3; ++round) {
    const int result = ShowModalAndRun(
        about, [&] { scenetest::Click(about.dxScene1->viewport(), CentreOf(about.Button1)); });
    EXPECT_EQ(result, QDialog::Accepted) << "round " << round;
    EXPECT_FALSE(about.isVisible());
  }
}

TEST(AboutBox, EscapeClosesEvenWithTheSceneFocusedAndOtherKeysDoNot) {
  TFormAbout about;
  bool openAfterOtherKeys = false;
  const int result = ShowModalAndRun(about, [&] {
    // The OK button lives in the scene: the scene's view holds the keyboard
    // focus, so keys go there before they could reach the form.
    // Put the scene's own focus on the text box's editor too, which takes keys.
    scenetest::Click(about.dxScene1->viewport(), CentreOf(about.TextBox1));
    about.dxScene1->setFocus();
    QWidget* focused = about.focusWidget();
    ASSERT_EQ(focused, about.dxScene1);
    for (int key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space}) PressKey(focused, key);
    openAfterOtherKeys = about.isVisible();
    PressKey(focused, Qt::Key_Escape);
  });
  EXPECT_TRUE(openAfterOtherKeys);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(about.FormKeyDown(Qt::Key_Enter));
}

// The box belongs to the main window (kept above it by the window system),
// though nothing made it the window's child.
TEST(AboutBox, ShowsCentredOverTheMainWindowAndBlocksIt) {
  QWidget mainWindow;
  mainWindow.setGeometry(200, 150, 900, 600);
  mainWindow.show();
  ASSERT_TRUE(scenetest::WaitFor([&] { return mainWindow.isVisible(); }));

  TFormAbout about;
  QPoint centre;
  bool modal = false;
  const int result = ShowModalAndRun(about, [&] {
    centre = about.frameGeometry().center();
    modal = QApplication::activeModalWidget() == &about;
    about.FormKeyDown(Qt::Key_Escape);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(modal);
  ASSERT_NE(about.windowHandle(), nullptr);
  EXPECT_EQ(about.windowHandle()->transientParent(), mainWindow.windowHandle());
  EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

// The window's logo text and its "..." button both open the box, wired the way
// the process entry wires them.
class AboutFromMainWindow : public uitest::MainFormTest {};

TEST_F(AboutFromMainWindow, TheLogoTextAndTheEllipsisButtonShowTheBoxModally) {
  auto window = MakeWindow();
  TFormAbout about;
  window->showAbout = [&] { about.ShowModal(); };
  window->show();
  ASSERT_TRUE(uitest::RunIdles());

  const std::pair<const char*, TvxControl*> openers[] = {
      {"TextLogo", Probe(*window).Design().TextLogo}, {"Button4", Probe(*window).Design().Button4}};
  for (const auto& [name, opener] : openers) {
    bool modal = false;
    TvxControl* const clicked = opener;
    const int result = OpenAndRun(
        about,
        [&] {
          scenetest::Click(Probe(*window).Design().dxSceneMain->viewport(), CentreOf(clicked));
        },
        [&] {
          modal = QApplication::activeModalWidget() == &about;
          about.FormKeyDown(Qt::Key_Escape);
        });
    EXPECT_TRUE(modal) << name;
    EXPECT_EQ(result, QDialog::Rejected) << name;
    EXPECT_FALSE(about.isVisible()) << name;
  }
  window->hide();
}

// Answers whether a tooltip showed at the moment the first dialog showed.
class TooltipAtDialogShow : public QObject {
 public:
  TooltipAtDialogShow() { qApp->installEventFilter(this); }
  bool Seen() const { return seen_.has_value(); }
  bool TipVisible() const { return seen_.value_or(true); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) != nullptr)
      seen_ = QToolTip::isVisible();
    return false;
  }

 private:
  std::optional<bool> seen_;
};

// A tooltip that shows when a dialog opens is gone before the dialog shows,
// whichever dialog it is: it would stand over the dialog until it timed out.
// (Activating the dialog closes it too, but only where the window system
// activates it, and only after it has shown.)
TEST(Dialogs, CloseTheTooltipThatShowsWhenTheyOpen) {
  const MainFormSystem real = MainFormSystem::Real();
  TFormAbout about;
  const std::pair<const char*, std::function<void()>> dialogs[] = {
      {"the About box", [&] { about.ShowModal(); }},
      {"a message box", [&] { real.showMessage(QStringLiteral("文本")); }},
      {"the update notice", [&] { real.showUpdateNotice(); }},
      {"the open dialog", [&] { real.chooseOpenFile(QStringLiteral("All (*)")); }},
      {"the save dialog",
       [&] { real.chooseSaveFile(QStringLiteral("All (*)"), QString(), QString()); }},
  };
  QWidget host;
  host.setGeometry(200, 150, 400, 300);
  host.show();
  ASSERT_TRUE(scenetest::WaitFor([&] { return host.isVisible(); }));
  for (const auto& [what, open] : dialogs) {
    SCOPED_TRACE(what);
    QToolTip::showText(host.mapToGlobal(QPoint(100, 100)), QStringLiteral("最大化"), &host);
    ASSERT_TRUE(QToolTip::isVisible());
    const TooltipAtDialogShow watch;
    QTimer::singleShot(0, &host, [&] {
      ASSERT_TRUE(scenetest::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
      QApplication::activeModalWidget()->close();
    });
    open();
    ASSERT_TRUE(watch.Seen());
    EXPECT_FALSE(watch.TipVisible());
  }
}

}  // namespace tessivar
