// Pictures outside the catalogue: the add button and drops browse a local
// folder in the strip, the pop-up menu saves the shown picture.
#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "ViewerPageTestSupport.h"
#include "scene/PictureFiles.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxText.h"
#include "scene/ViewerPictureDecode.h"
#include "ui/DialogFilter.h"
#include "ui/LocalFolderPictures.h"
#include "ui/LocalPictureSelection.h"
#include "ui/PictureSaving.h"

namespace tessivar {

namespace {

// The open dialog's filter: every type the image readers read, named the
// same in its description as in the patterns it filters by.
QString OpenFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns.append("*." + QString::fromLatin1(format));
  return "All (" + patterns.join(';') + ") (" + patterns.join(' ') + ")";
}
const QString kSaveFailed = QStringLiteral("图片保存失败：");

QString Name(const std::string& path) {
  return QString::fromStdString(path);
}

// A picture of one colour in `folder`.
std::string PictureIn(const testsupport::TempFolder& folder, const std::string& name, QSize size) {
  scenetest::SavePicture(folder / name, Qt::darkCyan, size);
  return folder / name;
}

// The file names in the strip, in its order.
std::vector<std::string> NamesIn(const TvxHorzImageListBox& strip) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(strip.Count()));
  for (int i = 0; i < strip.Count(); ++i)
    names.push_back(QFileInfo(strip.ItemFileName(i)).fileName().toStdString());
  return names;
}

// The window with nothing started and its open dialog recorded, answering
// `openAnswer`.
class LocalPicturesTest : public uitest::OwnClockWindowTest {
 protected:
  LocalPicturesTest() {
    CurrentMainFormSystem().chooseOpenFile = [this](const QString& filter) {
      openFilters.push_back(filter);
      return openAnswer;
    };
  }

  // A picture of one colour in the pictures folder.
  std::string Picture(const std::string& name, QSize size = {64, 48}) const {
    return PictureIn(pictures, name, size);
  }

  TvxHorzImageListBox& Strip() const {
    return *Probe(*window).Viewer().Controls().HorzImageListBox1;
  }
  std::vector<std::string> StripNames() const { return NamesIn(Strip()); }

  QString openAnswer;
  std::vector<QString> openFilters;
  testsupport::TempFolder pictures;
};

// The viewer page alone, with a folder of pictures to browse.
class LocalFolderPageTest : public uitest::ViewerPageTest {
 protected:
  std::string Picture(const std::string& name, QSize size = {64, 48}) const {
    return PictureIn(pictures, name, size);
  }
  std::vector<std::string> StripNames() const { return NamesIn(Strip()); }

  testsupport::TempFolder pictures;
};

TEST_F(LocalPicturesTest, PickingAFileShowsThePicturesOfItsFolderInTheStrip) {
  Picture("a.jpg", {640, 480});
  openAnswer = Name(Picture("b.png", {320, 200}));
  testsupport::WriteFileBytes(pictures / "notes.txt", "not a picture");
  std::filesystem::create_directory(pictures / "sub");
  Picture("sub/c.png");
  // A category was open with a picture in and more loading, with its guide
  // text and way back.
  Probe(*window).ShowPreviewGrid();
  Probe(*window).SetSelectedBlock("Scenery");
  Probe(*window).SetSelectedCategory("Lakes");
  scenetest::SavePicture(folder / "lakes.png", Qt::blue, {64, 48});
  window->ContentPort().AddStripPicture("Lakes", folder / "lakes.png", 0);
  Probe(*window).SetGuideText("Scenery >> Lakes");
  Probe(*window).Design().BtnReturn->SetVisible(true);
  window->ContentPort().ShowLoading();
  const Task category = window->ContentPort().CurrentSelection();

  Probe(*window).ClickCentre(*Probe(*window).Design().BtnAddLocalPic);

  EXPECT_EQ(openFilters, std::vector<QString>{OpenFilter()});
  for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.tif", "*.tiff", "*.webp"})
    EXPECT_TRUE(openFilters.front().contains(pattern)) << pattern;
  EXPECT_FALSE(openFilters.front().contains("*.jpegf"));
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_FALSE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(StripNames(), (std::vector<std::string>{"a.jpg", "b.png"}));
  EXPECT_EQ(Strip().ItemFileName(0), Name(pictures / "a.jpg"));
  EXPECT_EQ(Strip().ItemIndex(), 0);
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
  // Local pictures have no caption and nothing is loading for them.
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageText->Text(), "");
  EXPECT_FALSE(Probe(*window).SpinnerRuns());
  EXPECT_EQ(
      window->ContentPort().CurrentSelection().t1 + window->ContentPort().CurrentSelection().t2,
      "");
  // The guide names the folder shown; the way back stays.
  EXPECT_EQ(Probe(*window).Design().TextGuid->Text(), QFileInfo(Name(pictures.Path())).fileName());
  EXPECT_TRUE(Probe(*window).Design().BtnReturn->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().TextPosition->Text(), "1 / 2  a.jpg");

  // A picture of the category that a fetcher finishes now is left out, as the
  // fetcher offers it only to a window still showing its category.
  const Task shown = window->ContentPort().CurrentSelection();
  if (shown.t1 == category.t1 && shown.t2 == category.t2 && shown.t3 == category.t3)
    window->ContentPort().AddStripPicture("Lakes", Picture("late.png"), 1);
  EXPECT_EQ(Strip().Count(), 2);
}

TEST_F(LocalFolderPageTest, TheFolderIsListedInNaturalOrder) {
  for (const char* name : {"img10.png", "img2.png", "Img3.png"}) Picture(name);
  page.BrowseLocalFolder(Name(pictures / "img10.png"));
  EXPECT_EQ(StripNames(), (std::vector<std::string>{"img2.png", "Img3.png", "img10.png"}));
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(LocalPicturesTest, CancellingTheOpenDialogChangesNothing) {
  Probe(*window).ShowPreviewGrid();
  Probe(*window).SetSelectedBlock("Scenery");
  Probe(*window).Viewer().BtnAddLocalPicClick();
  EXPECT_EQ(openFilters.size(), 1u);
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(Probe(*window).SelectedBlock(), "Scenery");
}

TEST_F(LocalPicturesTest, AFolderWithoutPicturesShowsAnEmptyStripAndKeepsThePicture) {
  window->UpdatePort().ShowPicture(Picture("first.png", {320, 200}), "");
  window->ContentPort().AddStripPicture("", Picture("earlier.png"), 1);
  testsupport::TempFolder empty;
  testsupport::WriteFileBytes(empty / "notes.txt", "not a picture");

  Probe(*window).Viewer().BrowseLocalFolder(Name(empty / "notes.txt"));

  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_TRUE(Probe(*window).Design().GUIObjectThumbnail->Visible());
  EXPECT_EQ(Strip().Count(), 0);
  EXPECT_EQ(Strip().ItemIndex(), -1);
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(320, 200));
}

// Paths given to the program: one picture is seen among its folder's, a
// folder from its first picture, several exactly as named; the rest is named.
TEST(LocalPictureSelectionTest, PathsGiveTheirPicturesInTheirOrder) {
  const testsupport::TempFolder root;
  for (const char* name :
       {"pics/a.jpg", "pics/b10.png", "pics/b2.png", "pics/.hidden.png", "more/x.png"}) {
    std::filesystem::create_directories(std::filesystem::path(root / name).parent_path());
    scenetest::SavePicture(root / name, Qt::darkCyan, {8, 8});
  }
  testsupport::WriteFileBytes(root / "pics/notes.txt", "not a picture");
  std::filesystem::create_directory(root / "empty");
  const auto at = [&](const std::string& name) { return Name(root / name); };
  const struct {
    std::vector<std::string> paths;
    std::vector<std::string> files;
    int first;
    QString name;
    std::vector<std::string> refusedPaths;
  } cases[] = {
      {{"pics/b2.png"}, {"pics/a.jpg", "pics/b2.png", "pics/b10.png"}, 1, "pics", {}},
      {{"pics"}, {"pics/a.jpg", "pics/b2.png", "pics/b10.png"}, 0, "pics", {}},
      {{"pics/b10.png", "pics/a.jpg"}, {"pics/b10.png", "pics/a.jpg"}, 0, "pics", {}},
      {{"more/x.png", "pics/b2.png"}, {"more/x.png", "pics/b2.png"}, 0, "more", {}},
      {{"pics", "more/x.png"},
       {"pics/a.jpg", "pics/b2.png", "pics/b10.png", "more/x.png"},
       0,
       "pics",
       {}},
      // A hidden picture is not among its folder's: it is shown alone.
      {{"pics/.hidden.png"}, {"pics/.hidden.png"}, 0, "pics", {}},
      // What gives nothing is named; the rest is still exactly what was named.
      {{"missing.png", "pics/a.jpg"}, {"pics/a.jpg"}, 0, "pics", {"missing.png"}},
      {{"missing.png"}, {}, 0, "", {"missing.png"}},
      {{"empty"}, {}, 0, "", {"empty"}},
      {{"pics/notes.txt"}, {}, 0, "", {"pics/notes.txt"}},
  };
  for (const auto& c : cases) {
    QStringList paths;
    for (const std::string& path : c.paths) paths.append(at(path));
    SCOPED_TRACE(paths.join(' ').toStdString());
    const LocalPictureSelection selection = SelectLocalPictures(paths);
    QStringList files;
    for (const std::string& file : c.files) files.append(at(file));
    EXPECT_EQ(selection.files, files);
    EXPECT_EQ(selection.first, c.first);
    EXPECT_EQ(selection.name, c.name);
    ASSERT_EQ(selection.refused.size(), static_cast<qsizetype>(c.refusedPaths.size()));
    for (std::size_t i = 0; i < c.refusedPaths.size(); ++i) {
      const QString& refused = selection.refused[static_cast<qsizetype>(i)];
      EXPECT_TRUE(refused.startsWith(at(c.refusedPaths[i]))) << refused.toStdString();
      const QString why = QFileInfo::exists(at(c.refusedPaths[i]))
                              ? QStringLiteral("没有可显示的图片")
                              : QStringLiteral("文件不存在");
      EXPECT_TRUE(refused.endsWith(why)) << refused.toStdString();
    }
  }
}

TEST_F(LocalPicturesTest, PathsGivenToTheProgramShowTheirPictureAndNameWhatGaveNothing) {
  Picture("a.jpg", {640, 480});
  const std::string b = Picture("b.png", {320, 200});
  Picture("c.png");

  window->OpenLocalPaths({Name(b)});

  EXPECT_EQ(StripNames(), (std::vector<std::string>{"a.jpg", "b.png", "c.png"}));
  EXPECT_EQ(Strip().ItemIndex(), 1);
  EXPECT_TRUE(uitest::RunLoopUntil([&] {
    return Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size() == QSize(320, 200);
  }));
  EXPECT_EQ(Probe(*window).Viewer().Controls().TextPosition->Text(), "2 / 3  b.png");

  // Nothing to show leaves the strip as it was and says why in the status bar.
  const QString missing = Name(pictures / "gone.png");
  window->OpenLocalPaths({missing});
  EXPECT_EQ(Probe(*window).StatusBar().Text(), missing + QStringLiteral("：文件不存在"));
  EXPECT_EQ(StripNames(), (std::vector<std::string>{"a.jpg", "b.png", "c.png"}));
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

// Paths given before the window's start-up has run wait for it, and the
// site's first picture does not take their place.
TEST_F(LocalPicturesTest, PathsGivenBeforeTheStartUpAreShownAfterIt) {
  const std::string a = Picture("a.jpg", {640, 480});
  const std::string c = Picture("c.png", {100, 80});
  const std::string firstPicture = folder / "first.png";
  scenetest::SavePicture(firstPicture, Qt::red, {50, 50});
  WriteSettings("[DDF]\nurl=http://127.0.0.1:1/ddf.txt\n[FIRST_PIC]\nFILE=first.png\ntext=First\n");
  const std::unique_ptr<TFormMain> starting = MakeWindow();
  starting->OpenLocalPaths({Name(c), Name(a)});
  starting->show();
  ASSERT_TRUE(uitest::RunIdles());

  EXPECT_EQ(NamesIn(*Probe(*starting).Viewer().Controls().HorzImageListBox1),
            (std::vector<std::string>{"c.png", "a.jpg"}));
  EXPECT_TRUE(uitest::RunLoopUntil([&] {
    return Probe(*starting).Viewer().Controls().ImageViewer1->Bitmap().size() == QSize(100, 80);
  }));
  EXPECT_EQ(Probe(*starting).Viewer().Controls().ImageText->Text(), "");
}

TEST(NaturalNameOrderTest, CountsDigitRunsIgnoresCaseAndIsTotal) {
  // Digit runs compare by value, so x9 comes before x0010. Names that differ only in leading zeros
  // or in case still have a fixed order: img02 before img2, A before a. The run of thirty digits
  // does not fit a 64-bit integer, so the comparison cannot rely on converting it to one.
  const std::vector<QString> expected = {
      "A",     "a",       "b",
      "img02", "img2",    "Img3",
      "img10", "n99",     "n123456789012345678901234567890",
      "photo", "photo 1", "x9",
      "x0010", "图2",     "图10",
  };
  std::vector<QString> names = expected;
  // The fixed seed gives the same shuffle on each run, so a failure can be repeated.
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  std::sort(names.begin(), names.end(), NaturalNameLess);
  EXPECT_EQ(names, expected);
  for (const QString& a : expected) {
    for (const QString& b : expected) {
      SCOPED_TRACE((a + " / " + b).toStdString());
      // The two answers add up as numbers: exactly one direction holds for different names and
      // none for a name against itself. Without ties the sorted order does not depend on the order
      // the names came in.
      EXPECT_EQ(NaturalNameLess(a, b) + NaturalNameLess(b, a), a == b ? 0 : 1);
    }
  }
}

TEST(DialogFilterTest, DesignedFiltersBecomeTheToolkitsForm) {
  struct Case {
    const char* designed;
    const char* toolkit;
  };
  for (const Case& c : {
           Case{"All (*.jpg;*.jpegf;*.png;*.tif;*.tiff)|*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff",
                "All (*.jpg;*.jpegf;*.png;*.tif;*.tiff) (*.jpg *.jpeg *.bmp *.png *.tif *.tiff)"},
           Case{"jpg|*.jpg", "jpg (*.jpg)"},
           Case{"Pictures|*.png; *.gif;|Everything|*", "Pictures (*.png *.gif);;Everything (*)"},
           Case{"|*.png", "(*.png)"},
           Case{"Text|*.txt|Orphan", "Text (*.txt)"},
           Case{"Nothing|;", ""},
           Case{"", ""},
       }) {
    SCOPED_TRACE(c.designed);
    EXPECT_EQ(ToolkitFileFilter(QString::fromUtf8(c.designed)), QString::fromUtf8(c.toolkit));
  }
  // The toolkit's own dialog filters by the patterns after the bar alone.
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(ToolkitFileFilter("All (*.jpg;*.png)|*.jpg;*.png"));
  const auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->nameFilters(), QStringList({"*.jpg", "*.png"}));
}

TEST(PictureSavingTest, ANameWithoutExtensionGetsTheDefaultOne) {
  struct Case {
    const char* typed;
    const char* saved;
  };
  // A trailing dot counts as no extension and is not doubled. Only the file name matters: the dot
  // in the folder "v1.d" does not keep x from getting its suffix.
  for (const Case& c : {Case{"/p/x", "/p/x.jpg"}, Case{"/p/x.", "/p/x.jpg"},
                        Case{"/p/x.png", "/p/x.png"}, Case{"/p/v1.d/x", "/p/v1.d/x.jpg"}}) {
    EXPECT_EQ(WithDefaultSuffix(c.typed, "jpg"), c.saved);
  }
}

// The viewer holds a picture larger than it shows, from a file; the save
// dialog is recorded and answers `saveAnswer`.
class SaveAsTest : public LocalFolderPageTest {
 protected:
  SaveAsTest() {
    CurrentMainFormSystem().chooseSaveFile = [this](const QString& filter, const QString& suffix,
                                                    const QString&) {
      saveRequests.push_back(filter + " / " + suffix);
      return saveAnswer;
    };
    EXPECT_TRUE(Viewer().LoadFromFile(Name(Picture("shown.png", {1600, 1200}))));
  }

  void OpenPopup() {
    page.ImageViewer1MouseDown(Qt::RightButton, {300, 200});
    ASSERT_TRUE(design.PopMsgMenu->IsOpen());
  }

  // The shown picture as the writer encodes it into a file of `format`.
  QByteArray Encoded(const char* format) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(Viewer().Bitmap()));
    return bytes;
  }

  QString saveAnswer;
  std::vector<QString> saveRequests;
  testsupport::TempFolder target;
};

TEST_F(SaveAsTest, WithAnEmptyViewerItOnlyClosesThePopup) {
  Viewer().SetBitmap(QImage());
  OpenPopup();
  page.BtnSaveAsClick();
  EXPECT_FALSE(design.PopMsgMenu->IsOpen());
  EXPECT_TRUE(saveRequests.empty());
}

TEST_F(SaveAsTest, CancellingTheDialogWritesNothing) {
  page.BtnSaveAsClick();
  // A picture that is no file's is offered as JPEG first, other types after it.
  ASSERT_EQ(saveRequests.size(), 1u);
  EXPECT_TRUE(saveRequests[0].startsWith("jpg (*.jpg);;png (*.png);;"))
      << saveRequests[0].toStdString();
  EXPECT_TRUE(saveRequests[0].endsWith(" / jpg"));
  EXPECT_TRUE(testsupport::FolderEntries(target.Path()).empty());
  EXPECT_TRUE(shownMessages.empty());
}

TEST_F(SaveAsTest, ANameWithoutExtensionIsSavedAsJpegAtThePicturesOwnSize) {
  OpenPopup();
  saveAnswer = Name(target / "x");
  ClickCentre(*design.BtnSaveAs);
  EXPECT_FALSE(design.PopMsgMenu->IsOpen());
  EXPECT_EQ(testsupport::FolderEntries(target.Path()), std::set<std::string>{"x.jpg"});
  EXPECT_EQ(QImage(Name(target / "x.jpg")).size(), QSize(1600, 1200));
  EXPECT_TRUE(shownMessages.empty());
}

TEST_F(SaveAsTest, SavingOverAFileReplacesItWhole) {
  // Longer than the picture: nothing of it may be left at the end.
  testsupport::WriteFileBytes(target / "x.png", std::string(4 << 20, 'o'));
  saveAnswer = Name(target / "x.png");
  page.BtnSaveAsClick();
  EXPECT_EQ(QByteArray::fromStdString(testsupport::ReadFileBytes(target / "x.png")),
            Encoded("png"));
  EXPECT_EQ(testsupport::FolderEntries(target.Path()), std::set<std::string>{"x.png"});
  EXPECT_TRUE(shownMessages.empty());
}

TEST_F(SaveAsTest, AFailedSaveSaysWhyAndLeavesEveryFileAsItWas) {
  testsupport::WriteFileBytes(target / "afile", "a plain file");
  testsupport::WriteFileBytes(target / "kept.xyz", "kept");
  for (const char* name : {"afile/x.jpg", "missing/x.jpg", "x.xyz", "kept.xyz"}) {
    SCOPED_TRACE(name);
    shownMessages.clear();
    saveAnswer = Name(target / name);
    page.BtnSaveAsClick();
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_TRUE(shownMessages[0].startsWith(kSaveFailed)) << shownMessages[0].toStdString();
    EXPECT_GT(shownMessages[0].size(), kSaveFailed.size());
    EXPECT_EQ(testsupport::FolderEntries(target.Path()),
              (std::set<std::string>{"afile", "kept.xyz"}));
    EXPECT_EQ(testsupport::ReadFileBytes(target / "afile"), "a plain file");
    EXPECT_EQ(testsupport::ReadFileBytes(target / "kept.xyz"), "kept");
  }
}

// Browsing shows a decode fitted to the screen: a save wants the picture's
// own pixels from its file as it was shown, or says it cannot have them.
TEST_F(SaveAsTest, OnlyThePicturesOwnPixelsAreSavedNeverTheScreenSizedDecode) {
  const std::string shown = Picture("fitted.png", {1600, 1200});
  const auto showFitted = [&] {
    Viewer().ShowDecoded(Name(shown), DecodeViewerPicture(Name(shown), QSize(400, 300)));
  };
  showFitted();
  saveAnswer = Name(target / "whole.png");
  page.BtnSaveAsClick();
  EXPECT_EQ(QImage(Name(target / "whole.png")).size(), QSize(1600, 1200));
  EXPECT_TRUE(shownMessages.empty());

  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"replaced by another picture",
       [&] {
         scenetest::SavePicture(shown, Qt::red, {1600, 1200});
       }},
      {"no picture any more", [&] { testsupport::WriteFileBytes(shown, "not a picture"); }},
      {"gone", [&] { std::filesystem::remove(shown); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    scenetest::SavePicture(shown, Qt::darkCyan, {1600, 1200});
    showFitted();
    c.change();
    shownMessages.clear();
    saveRequests.clear();
    saveAnswer = Name(target / "changed.png");
    page.BtnSaveAsClick();
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_TRUE(shownMessages[0].startsWith(kSaveFailed)) << shownMessages[0].toStdString();
    EXPECT_TRUE(saveRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(target / "changed.png"));
  }
}

// Drags onto the middle of the window the way the platform does: into its
// window, an enter and a move, and the drop only when the move was taken.
class DropTest : public LocalPicturesTest {
 protected:
  // Answers whether the window took the drop.
  bool DragAndDrop(const QList<QUrl>& urls) const {
    QMimeData data;
    data.setUrls(urls);
    // The text comes along in each drag, so a window that accepted mere text would fail the
    // refusal test.
    data.setText(QStringLiteral("dragged"));
    // The events go to the native window's object, so the form must already have one.
    QWindow* handle = window->windowHandle();
    const QPoint at = window->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // Events sent by hand do not carry over what the enter decided, so the move starts from that
    // answer. An enter that was accepted with the ignore action counts as refused.
    move.setAccepted(enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction);
    if (move.isAccepted()) move.setDropAction(enter.dropAction());
    QCoreApplication::sendEvent(handle, &move);
    // A refused drag ends with a leave and never reaches the drop.
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(handle, &leave);
      return false;
    }
    // The window only reads what it is given: the source must not remove it.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
  }

  static QUrl Local(const std::string& path) { return QUrl::fromLocalFile(Name(path)); }
};

TEST_F(DropTest, ADroppedFileOrFolderIsBrowsed) {
  std::filesystem::create_directory(pictures / "inner");
  Picture("outside.png");
  Picture("inner/a.jpg", {640, 480});
  Picture("inner/b.png");
  struct Case {
    const char* what;
    QList<QUrl> urls;
    std::vector<std::string> strip;
    QSize shown;
  };
  // The sub-folder "inner" of the pictures folder is not listed.
  for (const Case& c : {
           Case{"a file", {Local(pictures / "inner/b.png")}, {"a.jpg", "b.png"}, {640, 480}},
           Case{"a folder", {Local(pictures / "inner")}, {"a.jpg", "b.png"}, {640, 480}},
           Case{"the first local file after a web address",
                {QUrl("https://example.com/x.png"), Local(pictures / "outside.png"),
                 Local(pictures / "inner/a.jpg")},
                {"outside.png"},
                {64, 48}},
       }) {
    SCOPED_TRACE(c.what);
    Probe(*window).ShowPreviewGrid();
    Probe(*window).Viewer().Controls().HorzImageListBox1->Clear();
    EXPECT_TRUE(DragAndDrop(c.urls));
    EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
    EXPECT_EQ(StripNames(), c.strip);
    EXPECT_EQ(Strip().ItemIndex(), 0);
    EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), c.shown);
  }
}

TEST_F(DropTest, ADragWithoutLocalFilesIsRefused) {
  Picture("a.png");
  Probe(*window).ShowPreviewGrid();
  for (const QList<QUrl>& urls : {QList<QUrl>{}, QList<QUrl>{QUrl("https://example.com/a.png")},
                                  QList<QUrl>{Local(pictures / "gone.png")}}) {
    EXPECT_FALSE(DragAndDrop(urls));
  }
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Strip().Count(), 0);
}

}  // namespace

}  // namespace tessivar
