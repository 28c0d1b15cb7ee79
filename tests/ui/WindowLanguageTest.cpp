// The real windows in each of the program's languages, installed as the
// program installs them: the About box, the viewer's popup, the hints, the
// status messages, the viewer's notices, the message boxes and the update
// notice speak the language, Qt's own dialogs speak it too, and no text runs
// past its box.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "MainFormTestSupport.h"
#include "app/Version.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "sync/CacheSizeReport.h"
#include "sync/MainWindowPort.h"
#include "ui/CacheSizeText.h"
#include "ui/MainFormSystem.h"
#include "ui/ProgramLanguage.h"
#include "ui/UnitAbout.h"

namespace tessivar {

namespace {

using uitest::RunIdles;
using uitest::RunLoopUntil;

// What each language shows where the tests look.
struct LanguageTexts {
  // Goes to SCOPED_TRACE in each test, so a failure inside a loop over the table says which
  // language it came from.
  const char* name;
  ProgramLanguage language;
  // The About box.
  QString aboutTitle, rights, versionLabel, feedback, okButton, cacheMeasuring, cacheLabel;
  // The viewer's popup, the favourites panel, the guide row, the loading text.
  QString saveAs, setDesktop, newFavourite, deleteFavourite, closeFavourites, back, wait;
  // The title buttons' hints.
  QString maximise, restore, minimise, exit, addLocalPictures;
  // The status bar.
  QString retrying, showingEarlier, downloadsFailed, noSuchFile;
  // The viewer and the open dialog's filter.
  QString unreadable, slideshow, saveFailedGone, allPictures;
  // The update notice, and the buttons of Qt's own boxes and dialogs.
  QString noticeCaption, noticeText, boxOk, dialogCancel;
};

// Rows are filled by position, in the order the fields are declared. Nearly all of them are
// QStrings, so two swapped texts still compile and show up only as failed comparisons, and a text
// left off the end becomes an empty string. The expected texts are spelled out here rather than
// asked of the translation, which keeps the check independent of it. Each test loops over the
// whole table, so a new row is covered by all of them.
const LanguageTexts kLanguages[] = {
    {"the designed texts",
     ProgramLanguage::Designed,
     "关于Tessivar",
     "Tessivar 版权所有",
     "版本号：",
     "信息反馈：",
     "OK",
     "缓存：正在统计",
     "缓存：",
     "另存为...",
     "设为桌面",
     "新建收藏",
     "删除收藏",
     "关闭收藏夹",
     "返回",
     "请稍等...",
     "最大化",
     "还原",
     "最小化",
     "退出",
     "添加本地图片",
     "无法连接服务器，正在重试…",
     "无法连接服务器，显示的是上次保存的内容",
     "图片下载失败，请检查网络后重试",
     "%1：文件不存在",
     "无法读取图片",
     "▶ 幻灯片",
     "图片保存失败：图片文件已更改或无法读取",
     "All",
     "Tessivar升级提示",
     "Tessivar需要升级才能运行",
     "确定",
     "取消"},
    {"English",
     ProgramLanguage::English,
     "About Tessivar",
     "© Tessivar",
     "Version: ",
     "Feedback:",
     "OK",
     "Cache: measuring…",
     "Cache: ",
     "Save As...",
     "Wallpaper",
     "New",
     "Delete",
     "Close",
     "Back",
     "Please wait...",
     "Maximise",
     "Restore",
     "Minimise",
     "Exit",
     "Add local pictures",
     "Cannot reach the server, retrying…",
     "Cannot reach the server: showing the content saved last time",
     "The pictures could not be downloaded: check the network and try again",
     "%1: no such file",
     "Cannot read the picture",
     "▶ Slideshow",
     "The picture was not saved: the picture's file has changed or cannot be read",
     "All pictures",
     "Tessivar update",
     "Tessivar needs to be updated before it can run",
     "OK",
     "Cancel"},
};

// A text exactly as wide as its room passes. One of 120 px in a room of 118 fails with a message
// that quotes the text and reads "takes 120 px of 118".
testing::AssertionResult Within(const QString& text, double width, double room) {
  if (width <= room) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << '"' << text.toStdString() << "\" takes " << width << " px of " << room;
}

// Only the width is compared, against the control's own bounding box; the height of the text is
// not looked at.
testing::AssertionResult ShowsWhole(const TvxText& text) {
  return Within(text.Text(), text.TextWidth(), text.boundingRect().width());
}

// The caption is measured in the button's own font, so a change of font counts as much as a longer
// text. A button 60 px wide has room for a caption of 56.
testing::AssertionResult ShowsWhole(const TvxButton& button) {
  // A caption keeps 2 px from either side of its button.
  return Within(button.Text(), QFontMetricsF(button.Font()).horizontalAdvance(button.Text()),
                button.boundingRect().width() - 4);
}

// Runs `whileShown` on the modal box or dialog `open` shows once it is on
// screen, then closes it; a box that never shows fails the test, not hangs it.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget&)>& whileShown) {
  // The timer has to be set before open() is called, because open() does not return while the box
  // is up. The zero timeout fires from the event loop that the box itself runs, and the references
  // captured here stay valid because this function is still waiting in open() at that time.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(scenetest::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* modal = QApplication::activeModalWidget();
    whileShown(*modal);
    // An ASSERT that fails inside `whileShown` leaves only that function, so the box is still
    // closed here and open() can return. The caller therefore can't rely on such an ASSERT to end
    // the test, and keeps a flag of its own to see whether the checks were reached.
    modal->close();
  });
  open();
}

class WindowLanguageTest : public uitest::MainFormTest {
 protected:
  WindowLanguageTest() {
    CurrentMainFormSystem().tickCount = [this] { return now; };
    // No content: nothing is started, the test drives what the window shows.
    WriteSettings("[DDF]\nurl=\n");
  }

  // The caller installs the translation first, since the window is built here and its captions are
  // compared as they stand afterwards. Idle work is run before the window is handed over. It is
  // checked with EXPECT because ASSERT can't be used in a function that returns a value.
  std::unique_ptr<TFormMain> ShownWindow() {
    auto window = MakeWindow();
    window->show();
    EXPECT_TRUE(RunIdles());
    return window;
  }

  // What the window reads as its tick count. No test in this fixture moves it, so that clock
  // stands still at 1000.
  std::uint32_t now = 1000;
};

TEST_F(WindowLanguageTest, TheAboutBoxSpeaksTheLanguageWithinItsBoxes) {
  for (const LanguageTexts& texts : kLanguages) {
    SCOPED_TRACE(texts.name);
    // Declared before the box, so it is in place while the box is built and is destroyed after it.
    // Each pass through the loop gets a translation and a box of its own.
    const ProgramTranslation translation(texts.language);
    TFormAbout about;
    about.show();
    // The widths below are measured only after the scene's view has reached this width; if it
    // never does, the test ends here rather than measuring an unfinished layout.
    ASSERT_TRUE(scenetest::WaitFor([&] { return about.dxScene1->width() == 373; }));
    EXPECT_EQ(about.windowTitle(), texts.aboutTitle);
    EXPECT_EQ(about.Text1->Text(), texts.aboutTitle);
    EXPECT_EQ(about.Text2->Text(), texts.rights);
    EXPECT_EQ(about.Text3->Text(),
              texts.versionLabel + QString::fromStdString(FileVersionText(AppVersionNumber)));
    EXPECT_EQ(about.Text4->Text(), texts.feedback);
    EXPECT_EQ(about.Button1->Text(), texts.okButton);
    for (const TvxText* text : {about.Text1, about.Text2, about.Text3, about.Text4})
      EXPECT_TRUE(ShowsWhole(*text));
    EXPECT_TRUE(ShowsWhole(*about.Button1));
    // The cache line while it is measured, and at its widest.
    constexpr std::uint64_t kWidest = (1023ULL << 30) + (950ULL << 20);
    // The line is set directly, so the check depends on no real cache and no timing. An empty
    // optional stands for a size not known yet.
    about.TextCache->SetText(CacheSizeText(std::nullopt));
    EXPECT_EQ(about.TextCache->Text(), texts.cacheMeasuring);
    EXPECT_TRUE(ShowsWhole(*about.TextCache));
    // 950 MiB is 950 / 1024 = 0.93 GiB, so the value is 1023.93 GiB and shows as 1023.9. Using it
    // for both the size and the limit puts two such long numbers on the line at once.
    about.TextCache->SetText(CacheSizeText(CacheSize{.bytes = kWidest, .limit = kWidest}));
    EXPECT_EQ(about.TextCache->Text(), texts.cacheLabel + "1023.9 GiB / 1023.9 GiB");
    EXPECT_TRUE(ShowsWhole(*about.TextCache));
    about.hide();
  }
}

TEST_F(WindowLanguageTest, TheWindowsCaptionsAndHintsSpeakTheLanguageWithinTheirBoxes) {
  for (const LanguageTexts& texts : kLanguages) {
    SCOPED_TRACE(texts.name);
    const ProgramTranslation translation(texts.language);
    const std::unique_ptr<TFormMain> window = ShownWindow();
    const MainFormDesign& design = Probe(*window).Design();
    const struct {
      const TvxButton* button;
      // A reference into the table row, not a copy; the row outlives this array.
      const QString& text;
    } captions[] = {
        {design.BtnSaveAs, texts.saveAs},        {design.BtnSetDesktop, texts.setDesktop},
        {design.Button1, texts.newFavourite},    {design.Button2, texts.deleteFavourite},
        {design.Button3, texts.closeFavourites}, {design.BtnReturn, texts.back},
    };
    for (const auto& [button, text] : captions) {
      EXPECT_EQ(button->Text(), text);
      EXPECT_TRUE(ShowsWhole(*button));
    }
    EXPECT_EQ(design.LoaddingText->Text(), texts.wait);
    EXPECT_TRUE(ShowsWhole(*design.LoaddingText));
    EXPECT_EQ(design.BtnMaxMin->Hint(), texts.maximise);
    EXPECT_EQ(design.BtnMin->Hint(), texts.minimise);
    EXPECT_EQ(design.BtnExit->Hint(), texts.exit);
    EXPECT_EQ(design.BtnAddLocalPic->Hint(), texts.addLocalPictures);
    EXPECT_EQ(design.BtnReturn->Hint(), texts.back);
    // The hint names what the next click will do, so it reads as "restore" once the window is
    // maximised. The second click checks the way back as well.
    Probe(*window).BtnMaxMinClick();
    EXPECT_EQ(design.BtnMaxMin->Hint(), texts.restore);
    Probe(*window).BtnMaxMinClick();
    EXPECT_EQ(design.BtnMaxMin->Hint(), texts.maximise);
    window->hide();
  }
}

// At the designed size, where the status bar has its designed width.
TEST_F(WindowLanguageTest, TheStatusMessagesSpeakTheLanguageWithinTheBar) {
  for (const LanguageTexts& texts : kLanguages) {
    SCOPED_TRACE(texts.name);
    const ProgramTranslation translation(texts.language);
    const std::unique_ptr<TFormMain> window = ShownWindow();
    // The bar's width follows the window's, so at another size the width checks below would prove
    // nothing about the designed one.
    ASSERT_EQ(window->size(), QSize(1188, 658));
    const TvxText& bar = *Probe(*window).Design().StatusText;
    // Nothing writes this file, which is what makes opening it fail. Its full path replaces %1 in
    // the expected text and so counts towards the width measured.
    const std::string missing = folder / "gone.png";
    const struct {
      const char* what;
      std::function<void()> event;
      QString shown;
    } messages[] = {
        {"no directory file",
         [&] {
           window->ContentPort().DirectoryFileFetched(MainWindowPort::DirectoryFileSource::None);
         },
         texts.retrying},
        {"the earlier directory file",
         [&] {
           window->ContentPort().DirectoryFileFetched(
               MainWindowPort::DirectoryFileSource::EarlierCopy);
         },
         texts.showingEarlier},
        {"every download failed", [&] { window->ContentPort().ShowDownloadsFailed(); },
         texts.downloadsFailed},
        {"a path that is not there",
         [&] { window->OpenLocalPaths({QString::fromStdString(missing)}); },
         texts.noSuchFile.arg(QString::fromStdString(missing))},
    };
    // All the events write to the same bar, so each text is compared right after its own event,
    // before the next one replaces it.
    for (const auto& m : messages) {
      SCOPED_TRACE(m.what);
      m.event();
      EXPECT_EQ(bar.Text(), m.shown);
      EXPECT_TRUE(ShowsWhole(bar));
    }
    window->hide();
  }
}

TEST_F(WindowLanguageTest, TheViewerAndItsMessagesSpeakTheLanguage) {
  for (const LanguageTexts& texts : kLanguages) {
    SCOPED_TRACE(texts.name);
    const ProgramTranslation translation(texts.language);
    const std::unique_ptr<TFormMain> window = ShownWindow();
    ViewerPage& viewer = Probe(*window).Viewer();
    const ViewerPageControls& controls = viewer.Controls();
    Probe(*window).ShowViewer();
    viewer.ArrangeViewer();

    QString openFilter;
    // Stands in for the open dialog: it keeps the filter it was given and returns an empty path,
    // so no file is chosen. It refers to this pass's `openFilter` and is therefore installed again
    // in every pass.
    CurrentMainFormSystem().chooseOpenFile = [&](const QString& filter) {
      openFilter = filter;
      return QString();
    };
    viewer.BtnAddLocalPicClick();
    // Only the translated name in front of the bracket is compared; the list of file patterns
    // after it is left open.
    EXPECT_TRUE(openFilter.startsWith(texts.allPictures + " (")) << openFilter.toStdString();

    const std::string broken = folder / "broken.png";
    testsupport::WriteFileBytes(broken, "not a picture");
    window->ContentPort().AddStripPicture("broken", broken, 1);
    // Nothing is selected here: the first picture added to the strip is taken up by the viewer
    // without it. The notice arrives while the event loop runs, hence the wait.
    ASSERT_TRUE(RunLoopUntil([&] { return controls.ImageViewer1->Notice() == texts.unreadable; }))
        << controls.ImageViewer1->Notice().toStdString();

    const std::string shown = folder / "shown.png";
    // Written again in each pass, because the pass deletes it further down.
    scenetest::SavePicture(shown, Qt::darkCyan, {640, 480});
    window->ContentPort().AddStripPicture("shown", shown, 2);
    // The window is new in each pass, so the broken file has index 0 in the strip and this one
    // index 1.
    controls.HorzImageListBox1->SetItemIndex(1);
    ASSERT_TRUE(RunLoopUntil([&] { return controls.ImageViewer1->HasPicture(); }));
    QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Space);
    // The position comes first in this text, so only its end is compared: two spaces and the
    // slideshow mark.
    EXPECT_TRUE(controls.TextPosition->Text().endsWith("  " + texts.slideshow))
        << controls.TextPosition->Text().toStdString();
    EXPECT_TRUE(ShowsWhole(*controls.TextPosition));
    QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Space);

    // The file shown has gone: saving says why, in a message box.
    std::filesystem::remove(shown);
    viewer.BtnSaveAsClick();
    // Guards back(), which must not be called on an empty list. The list belongs to the fixture
    // and may still hold a message from the pass before; since the languages word it differently,
    // an old one would fail the comparison below.
    ASSERT_FALSE(shownMessages.empty());
    EXPECT_EQ(shownMessages.back(), texts.saveFailedGone);
    window->hide();
  }
}

TEST_F(WindowLanguageTest, TheUpdateNoticeAndQtsDialogsSpeakTheLanguage) {
  // The real functions are taken instead of the current, replaceable ones, so that actual Qt boxes
  // open and their own buttons can be read.
  const MainFormSystem real = MainFormSystem::Real();
  for (const LanguageTexts& texts : kLanguages) {
    SCOPED_TRACE(texts.name);
    const ProgramTranslation translation(texts.language);
    bool noticeShown = false;
    WithModal([&] { real.showUpdateNotice(); },
              [&](QWidget& modal) {
                auto* box = qobject_cast<QMessageBox*>(&modal);
                ASSERT_NE(box, nullptr);
                noticeShown = true;
                EXPECT_EQ(box->windowTitle(), texts.noticeCaption);
                EXPECT_EQ(box->text(), texts.noticeText);
                ASSERT_EQ(box->buttons().size(), 1);
                // This label is separate from the About box's button: in the designed texts that
                // one reads "OK" while this one reads "确定".
                EXPECT_EQ(box->buttons().front()->text(), texts.boxOk);
              });
    EXPECT_TRUE(noticeShown);
    bool dialogShown = false;
    WithModal([&] { real.chooseOpenFile(QStringLiteral("All (*)")); },
              [&](QWidget& modal) {
                auto* dialog = qobject_cast<QFileDialog*>(&modal);
                ASSERT_NE(dialog, nullptr);
                dialogShown = true;
                // Qt's own file dialog holds its buttons in such a child widget, which a
                // platform's native dialog would not offer, so the check needs the Qt one.
                const auto* buttons = dialog->findChild<QDialogButtonBox*>();
                ASSERT_NE(buttons, nullptr);
                ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
                EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), texts.dialogCancel);
              });
    EXPECT_TRUE(dialogShown);
  }
}

}  // namespace

}  // namespace tessivar
