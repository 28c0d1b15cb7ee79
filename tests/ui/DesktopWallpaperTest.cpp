/*
 * Checks the way from a picture in the viewer to the desktop's wallpaper, first function by
 * function and then through the pop-up menu. The function tests recognise the desktop, build its
 * setter commands, read a command's output, choose the folder for copies, make a copy and remove
 * the earlier ones. The menu tests join these steps: their fixture records the setter commands in
 * place of running them and sets the environment variables that decide the desktop. Each click is
 * then judged by the commands recorded, the messages shown and the copies left in the folder.
 */
#include "ui/DesktopWallpaper.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ViewerPageTestSupport.h"
#include "app/AppTestSupport.h"
#include "scene/ExifJpegFiles.h"
#include "scene/PictureFiles.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "support/TempFolder.h"

namespace tessivar {

// The test library finds this by the argument's namespace, so it has to stay outside the unnamed
// one below.
void PrintTo(const WallpaperCommand& command, std::ostream* out) {
  *out << command.program;
  // The brackets show where an argument starts and ends, so a path with a space can be told from
  // two arguments.
  for (const std::string& argument : command.arguments) *out << " [" << argument << "]";
  *out << (command.required ? " (required)" : " (optional)");
}

namespace {

using apptest::ScopedEnvironmentVariable;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// This and S convert through UTF-8, so the Chinese characters in the paths come through unchanged.
QString Q(const std::string& path) {
  return QString::fromStdString(path);
}

std::string S(const QString& path) {
  return path.toStdString();
}

TEST(DetectDesktop, FromTheFirstKnownNameOfTheDesktopListElseFromTheSession) {
  // In Custom:KDE:GNOME the first name is unknown and skipped, KDE decides, and neither GNOME nor
  // the session xfce counts. A session may be a whole path, of which the last part is matched.
  // Names are matched regardless of case but not by a part of them: xubuntu is Xfce although it
  // contains ubuntu.
  const struct {
    const char* currentDesktop;
    const char* session;
    Desktop expected;
  } cases[] = {
      {"GNOME", "", Desktop::Gnome},
      {"ubuntu:GNOME", "", Desktop::Gnome},
      {"Unity", "", Desktop::Gnome},
      {"Budgie:GNOME", "", Desktop::Gnome},
      {"Pantheon", "", Desktop::Gnome},
      {"GNOME-Flashback:GNOME", "", Desktop::Gnome},
      {"X-Cinnamon", "", Desktop::Cinnamon},
      {"MATE", "", Desktop::Mate},
      {"KDE", "", Desktop::Kde},
      {"XFCE", "", Desktop::Xfce},
      {"xfce", "", Desktop::Xfce},
      {"LXQt", "", Desktop::Lxqt},
      {"LXDE", "", Desktop::Lxde},
      // The first name we know wins; the session is not asked.
      {"Custom:KDE:GNOME", "xfce", Desktop::Kde},
      // None known in the list: the session decides.
      {"", "plasma", Desktop::Kde},
      {"Hyprland", "mate", Desktop::Mate},
      {"", "/usr/share/xsessions/plasmawayland", Desktop::Kde},
      {"", "gnome-xorg", Desktop::Gnome},
      {"", "ubuntu", Desktop::Gnome},
      {"", "xubuntu", Desktop::Xfce},
      {"", "Lubuntu", Desktop::Lxqt},
      {"", "cinnamon2d", Desktop::Cinnamon},
      // Nothing known anywhere; a known name inside another is no match.
      {"sway", "sway", Desktop::Unknown},
      {"", "", Desktop::Unknown},
      {"::", "/", Desktop::Unknown},
      {"GNOMEish:XFCE4", "mymate", Desktop::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.currentDesktop) + " | " + c.session);
    EXPECT_EQ(DetectDesktop(QString::fromUtf8(c.currentDesktop), QString::fromUtf8(c.session)),
              c.expected);
  }
}

// A path with a quote, a space and Chinese characters: the URI is
// percent-encoded and gsettings gets a quoted GVariant string.
const QString kPicture = QStringLiteral("/home/o'neil/my 壁纸/wallpaper-1.jpg");
const std::string kPicturePath = "/home/o'neil/my 壁纸/wallpaper-1.jpg";
// In the string itself \\' is a backslash and a quote: the URI leaves the apostrophe unencoded, so
// it has to be escaped inside the quoted value. 壁 becomes its three UTF-8 bytes, %E5%A3%81.
const std::string kPictureUri = "'file:///home/o\\'neil/my%20%E5%A3%81%E7%BA%B8/wallpaper-1.jpg'";

// Answers as a command that failed. Outside Xfce the expected commands do not depend on any
// output.
std::optional<QString> NoOutput(const std::string&, const std::vector<std::string>&) {
  return std::nullopt;
}

TEST(WallpaperCommands, EachDesktopGetsItsOwnCommandsWithThePathAsOneArgument) {
  // The order of the commands counts, as does the flag: only the one that sets the picture is
  // required, the dark variant and the scaling are not. MATE takes a plain file name, quoted but
  // not percent-encoded. The last three take the bare path, with no quoting, as an argument of its
  // own.
  const struct {
    Desktop desktop;
    std::vector<WallpaperCommand> expected;
  } cases[] = {
      {Desktop::Gnome,
       {{"gsettings", {"set", "org.gnome.desktop.background", "picture-uri", kPictureUri}, true},
        {"gsettings",
         {"set", "org.gnome.desktop.background", "picture-uri-dark", kPictureUri},
         false},
        {"gsettings",
         {"set", "org.gnome.desktop.background", "picture-options", "'zoom'"},
         false}}},
      {Desktop::Cinnamon,
       {{"gsettings", {"set", "org.cinnamon.desktop.background", "picture-uri", kPictureUri}, true},
        {"gsettings",
         {"set", "org.cinnamon.desktop.background", "picture-options", "'zoom'"},
         false}}},
      {Desktop::Mate,
       {{"gsettings",
         {"set", "org.mate.background", "picture-filename",
          "'/home/o\\'neil/my 壁纸/wallpaper-1.jpg'"},
         true},
        {"gsettings", {"set", "org.mate.background", "picture-options", "'zoom'"}, false}}},
      {Desktop::Kde, {{"plasma-apply-wallpaperimage", {kPicturePath}, true}}},
      {Desktop::Lxqt, {{"pcmanfm-qt", {"--set-wallpaper", kPicturePath}, true}}},
      {Desktop::Lxde, {{"pcmanfm", {"--set-wallpaper", kPicturePath}, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.desktop));
    EXPECT_EQ(WallpaperCommands(c.desktop, kPicture, NoOutput), c.expected);
  }
}

TEST(WallpaperCommands, XfceSetsEveryMonitorAndWorkspaceItLists) {
  std::vector<std::vector<std::string>> asked;
  // Only the two properties that end in last-image are to be set. The others differ by their last
  // part, and one merely has last-image in the middle.
  QString listing = QStringLiteral(
      "/backdrop/screen0/monitorVirtual1/workspace0/color-style\n"
      "/backdrop/screen0/monitorVirtual1/workspace0/last-image\n"
      "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
      "/backdrop/screen0/monitor0/image-path\n"
      "/backdrop/screen0/monitor0/workspace0/last-image/extra\n"
      "/desktop-icons/style\n");
  // Holds the listing by reference, so the new text assigned further down is what the later call
  // reads.
  const auto readOutput = [&](const std::string& program,
                              const std::vector<std::string>& arguments) {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    asked.push_back(command);
    return std::optional<QString>(listing);
  };
  // Each property gets a required command, so there is no optional one among the monitors.
  const auto set = [](const char* property) {
    return WallpaperCommand{
        "xfconf-query", {"-c", "xfce4-desktop", "-p", property, "-s", kPicturePath}, true};
  };
  EXPECT_EQ(
      WallpaperCommands(Desktop::Xfce, kPicture, readOutput),
      (std::vector<WallpaperCommand>{set("/backdrop/screen0/monitorVirtual1/workspace0/last-image"),
                                     set("/backdrop/screen0/monitoreDP-1/workspace1/last-image")}));
  // One listing serves all monitors; it is not asked for again per property.
  EXPECT_EQ(asked,
            (std::vector<std::vector<std::string>>{{"xfconf-query", "-c", "xfce4-desktop", "-l"}}));

  // Nothing listed, or the listing failed: no way is known.
  listing = QStringLiteral("/desktop-icons/style\n");
  EXPECT_TRUE(WallpaperCommands(Desktop::Xfce, kPicture, readOutput).empty());
  EXPECT_TRUE(WallpaperCommands(Desktop::Xfce, kPicture, NoOutput).empty());
}

TEST(WallpaperCommands, AnUnknownDesktopUsesTheGenericSetterOnlyWhenItIsThereAndNotOnWayland) {
  TempFolder withSetter;
  TempFolder withoutSetter;
  // Never run: the file only has to be found.
  WriteFileBytes(withSetter / "feh", "#!/bin/sh\n");
  // A program on PATH needs the execute permission, which a freshly written file lacks.
  std::filesystem::permissions(withSetter / "feh", std::filesystem::perms::owner_all);
  const struct {
    const char* what;
    std::string path;
    const char* wayland;
    std::vector<WallpaperCommand> expected;
  } cases[] = {
      {"on PATH",
       withSetter.Path().string(),
       nullptr,
       {{"feh", {"--bg-fill", kPicturePath}, true}}},
      {"on PATH under Wayland", withSetter.Path().string(), "wayland-0", {}},
      {"not on PATH", withoutSetter.Path().string(), nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the place of the whole PATH, so a feh installed on the machine running the tests
    // cannot change the result.
    ScopedEnvironmentVariable path("PATH", c.path.c_str());
    // A null value stands for a variable that is not set, the case of a session without Wayland.
    ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(WallpaperCommands(Desktop::Unknown, kPicture, NoOutput), c.expected);
  }
}

// In the first call "_" fills $0 and "$@" holds the rest, so printing each with a bar shows that
// "a b" arrived as one argument; the text on standard error stays out of the answer. In the last
// call exec turns the shell into the sleep, so that the kill reaches it and no child keeps the
// output open.
TEST(ReadCommandOutput, AnswersTheOutputOfAProgramThatSucceeds) {
  EXPECT_EQ(
      ReadCommandOutput("sh", {"-c", "printf '%s|' \"$@\"; echo oops >&2", "_", "a b", "壁纸"}),
      QStringLiteral("a b|壁纸|"));
  // Output that came before the failure is dropped, so a caller never works from half a listing.
  EXPECT_EQ(ReadCommandOutput("sh", {"-c", "echo partial; exit 1"}), std::nullopt);
  EXPECT_EQ(ReadCommandOutput("no-such-program-of-tessivar", {}), std::nullopt);
  // Killed at the limit: the call comes back without its output.
  EXPECT_EQ(
      ReadCommandOutput("sh", {"-c", "echo early; exec sleep 5"}, std::chrono::milliseconds(200)),
      std::nullopt);
}

// A portable copy keeps its wallpaper copies beside itself, an installed one
// in the user's data folder.
TEST(WallpaperFolder, IsTheProgramsDataFolder) {
  apptest::SavedEnvironment saved;
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  // Wins over the folder under HOME. Both are set, so the result does not depend on who runs the
  // test.
  ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", "/data/我的 home");
  const std::string appFolder = "/opt/便携 tessivar/";
  AppFolder = appFolder;
  // A writable program folder makes the copy a portable one. The answer below has no slash at its
  // end although appFolder has one.
  UseUserFolders(ChooseUserFolders(appFolder, /*appFolderWritable=*/true, {}));
  EXPECT_EQ(WallpaperFolder(), QStringLiteral("/opt/便携 tessivar"));
  // The same folder, now read-only: the program's own folder under XDG_DATA_HOME takes over.
  UseUserFolders(ChooseUserFolders(appFolder, /*appFolderWritable=*/false, {}));
  EXPECT_EQ(WallpaperFolder(), QStringLiteral("/data/我的 home/tessivar"));
}

class WallpaperCopyTest : public ::testing::Test {
 protected:
  // The picture as the viewer would hold it, to be handed over next to its file.
  QImage Shown(const std::string& file) const {
    QImage picture(Q(file));
    EXPECT_FALSE(picture.isNull()) << file;
    return picture;
  }

  // Declared before copies, whose value is built from it.
  TempFolder folder;
  // Made by the copy, spaces and all.
  const QString copies = Q(folder / "数据 home/tessivar");
};

TEST_F(WallpaperCopyTest, TheShownFileIsCopiedByteForByteUnderANewName) {
  const std::string picture = folder / "shown.jpg";
  scenetest::SavePicture(picture, Qt::blue, {320, 200});
  const QString copy = KeepWallpaperCopy(copies, Q(picture), Shown(picture), 1234);
  // The number is the moment passed in. The ending is .jpeg although the source is called .jpg.
  EXPECT_EQ(copy, copies + "/wallpaper-1234.jpeg");
  EXPECT_EQ(ReadFileBytes(S(copy)), ReadFileBytes(picture));

  // The same moment again never writes over the copy already there.
  const QString second = KeepWallpaperCopy(copies, Q(picture), Shown(picture), 1234);
  // With 1234 taken, the number moves on by one until a name is free, here 1235.
  EXPECT_EQ(second, copies + "/wallpaper-1235.jpeg");
  EXPECT_EQ(ReadFileBytes(S(copy)), ReadFileBytes(picture));
  // Nothing else is left in the folder, such as a half-written file.
  EXPECT_EQ(FolderEntries(S(copies)),
            (std::set<std::string>{"wallpaper-1234.jpeg", "wallpaper-1235.jpeg"}));
}

TEST_F(WallpaperCopyTest, WithoutAFileThatStillHoldsTheShownPictureItIsSavedAsPng) {
  const std::string other = folder / "other.jpg";
  scenetest::SavePicture(other, Qt::red, {100, 100});
  // Has the ending of a picture but not the content, so a check by name alone would copy it.
  WriteFileBytes(folder / "not a picture.jpg", "text");
  QImage shown(320, 200, QImage::Format_RGB32);
  shown.fill(Qt::green);
  // Stored 200 x 320 and tagged to be turned a quarter: shown 320 x 200.
  const std::string turned = folder / "turned.jpg";
  // Turning the pixels a quarter back gives the stored 200 x 320, and the tag turns them forward
  // again. Copied as it is, the file would look right only on a desktop that follows the tag.
  ASSERT_TRUE(exifjpeg::WriteFile(
      turned,
      exifjpeg::JpegWithExif(shown.transformed(QTransform().rotate(-90)), exifjpeg::ExifBlock(6))));
  const struct {
    const char* what;
    std::string sourceFile;
  } cases[] = {
      {"no file", ""},
      {"a file of another size", other},
      {"a file that is no picture", folder / "not a picture.jpg"},
      {"a file that is gone", folder / "gone.jpg"},
      {"a folder", folder.Path().string()},
      {"a file stored turned", turned},
  };
  std::int64_t millis = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The shown picture is passed each time, so it can still be saved when the file cannot be
    // used.
    const QString copy = KeepWallpaperCopy(copies, Q(c.sourceFile), shown, millis);
    // The number is raised after it has gone into the expected name, so the cases run from
    // wallpaper-1.png to wallpaper-6.png without meeting a taken name.
    EXPECT_EQ(copy, copies + "/wallpaper-" + QString::number(millis++) + ".png");
    // PNG loses nothing, so the pixels must match exactly. The reader may pick another pixel
    // format, and images of different formats do not compare equal, hence the conversion.
    EXPECT_EQ(QImage(copy, "PNG").convertToFormat(shown.format()), shown);
  }
}

TEST_F(WallpaperCopyTest, NoPictureOrNoFolderMakesNoCopy) {
  QImage shown(8, 8, QImage::Format_RGB32);
  shown.fill(Qt::white);
  // An empty path is the answer for failure; nothing is thrown.
  EXPECT_EQ(KeepWallpaperCopy(copies, QString(), QImage(), 1), QString());
  // A file stands where the folder would go.
  WriteFileBytes(folder / "blocked", "");
  EXPECT_EQ(KeepWallpaperCopy(Q(folder / "blocked/tessivar"), QString(), shown, 1), QString());
  // The first call has not even made its folder: with no picture there is nothing to make it for.
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"blocked"}));
}

TEST_F(WallpaperCopyTest, RemovingEarlierCopiesKeepsTheNewOneAndEverythingElse) {
  QDir().mkpath(copies);
  for (const char* name : {"wallpaper-1.png", "wallpaper-2.jpeg", "wallpaper-3.png", "notes.txt",
                           "my-wallpaper-1.png"}) {
    WriteFileBytes(S(copies + "/" + name), name);
  }
  // Begins like a copy but is a folder, so it has to stay.
  QDir().mkpath(copies + "/wallpaper-folder");
  // Goes by the start of the name, whatever the ending: wallpaper-1.png and wallpaper-2.jpeg go,
  // while my-wallpaper-1.png, which only contains it, stays.
  RemoveEarlierWallpaperCopies(copies, copies + "/wallpaper-3.png");
  EXPECT_EQ(FolderEntries(S(copies)),
            (std::set<std::string>{"wallpaper-3.png", "notes.txt", "my-wallpaper-1.png",
                                   "wallpaper-folder"}));
}

// The viewer's step through the pop-up menu, with every command recorded.
class SetDesktopTest : public uitest::ViewerPageTest {
 protected:
  SetDesktopTest() {
    // Takes the place of the real runner, so no test changes the desktop of the machine it runs
    // on. It holds this fixture by pointer and must not be called after it is gone.
    CurrentMainFormSystem().runCommand = [this](const std::string& program,
                                                const std::vector<std::string>& arguments) {
      std::vector<std::string> command{program};
      command.insert(command.end(), arguments.begin(), arguments.end());
      runs.push_back(command);
      // True means the command succeeded. The key is compared with whole arguments, so picture-uri
      // does not also fail the command for picture-uri-dark; an empty key fails nothing.
      return failingKey.empty() ||
             std::find(arguments.begin(), arguments.end(), failingKey) == arguments.end();
    };
    QDir().mkpath(Q(copies));
    // Lets a test see whether the copy from last time was removed or kept.
    WriteFileBytes(earlierCopy, "the wallpaper set last time");
  }

  // A picture in the strip, selected and shown.
  std::string SelectStripPicture() {
    std::string picture = folder / "strip picture.jpg";
    scenetest::SavePicture(picture, Qt::darkCyan, {640, 480});
    page.AddStripPicture("", picture, 1);
    // Selecting the item is what brings the picture into the viewer, and it is there when the call
    // returns.
    Strip().SetItemIndex(0);
    EXPECT_FALSE(design.ImageViewer1->Bitmap().isNull());
    return picture;
  }

  // Opens the pop-up menu on the viewer and clicks "设为桌面", as the user does.
  void ClickSetDesktop() {
    QWidget* viewport = design.dxSceneMain->viewport();
    const QPoint at = CentreInView(*design.ImageViewer1);
    // The event goes to the view's viewport, from where it reaches the scene. The press reports
    // the right button as held, the release no longer does.
    scenetest::SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::RightButton);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(design.PopMsgMenu->IsOpen());
    ClickCentre(*design.BtnSetDesktop);
    EXPECT_FALSE(design.PopMsgMenu->IsOpen());
  }

  // The names of the copies kept now (the program's own files lie beside them).
  std::set<std::string> Copies() const {
    std::set<std::string> names;
    for (const std::string& name : FolderEntries(copies))
      if (name.starts_with("wallpaper-")) names.insert(name);
    return names;
  }

  // The one new copy; "" unless there is exactly one.
  std::string NewCopy() const {
    std::set<std::string> names = Copies();
    // The copy laid down by the constructor is not new. After a successful click it is gone
    // already, and erasing it changes nothing.
    names.erase("wallpaper-1.png");
    return names.size() == 1 ? copies + "/" + *names.begin() : std::string();
  }

  // The window runs as a portable copy: the copies go beside the program,
  // never into the user's data folder.
  const std::string dataHome = folder / "数据 home";
  // The same folder also holds the test's own pictures, which is why Copies() picks by name.
  const std::string copies = folder.Path();
  const std::string earlierCopy = copies + "/wallpaper-1.png";
  // Points at a folder that does not exist, so a test can tell that nothing was written there.
  // dataHome has to be declared above it.
  ScopedEnvironmentVariable xdgDataHome{"XDG_DATA_HOME", dataHome.c_str()};
  // Read at the click and not when the page is built, so a test can still set another desktop in
  // its body.
  ScopedEnvironmentVariable currentDesktop{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"};
  // Unset, so the session of the machine running the tests has no say.
  ScopedEnvironmentVariable session{"DESKTOP_SESSION", nullptr};
  // Each entry is the program followed by its arguments, in the order the commands were asked for.
  std::vector<std::vector<std::string>> runs;
  // A command with this argument fails.
  std::string failingKey;
};

// The URI gsettings gets for a copy: the temp folder's path is plain ASCII.
std::string GnomeUri(const std::string& copy) {
  // Does no encoding or escaping, so it would be wrong for a path with a space or a quote.
  return "'file://" + copy + "'";
}

// All three commands in order; compared as a whole, this also catches one too many.
std::vector<std::vector<std::string>> GnomeRuns(const std::string& copy) {
  const char* const schema = "org.gnome.desktop.background";
  return {{"gsettings", "set", schema, "picture-uri", GnomeUri(copy)},
          {"gsettings", "set", schema, "picture-uri-dark", GnomeUri(copy)},
          {"gsettings", "set", schema, "picture-options", "'zoom'"}};
}

TEST_F(SetDesktopTest, OnGnomeTheStripPictureIsCopiedSetAndTheEarlierCopyRemoved) {
  const std::string picture = SelectStripPicture();
  ClickSetDesktop();
  const std::string copy = NewCopy();
  ASSERT_NE(copy, "");
  EXPECT_EQ(runs, GnomeRuns(copy));
  EXPECT_TRUE(shownMessages.empty());
  // The strip's file still holds the picture shown, so its bytes are copied and not encoded again.
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(picture));
  // The earlier copy goes only when the new one has been set; until then the desktop may still be
  // using it.
  EXPECT_FALSE(std::filesystem::exists(earlierCopy));
  EXPECT_FALSE(std::filesystem::exists(dataHome));
}

TEST_F(SetDesktopTest, ThePictureShownWithoutTheStripIsSetAsPng) {
  const std::string picture = folder / "first picture.bmp";
  scenetest::SavePicture(picture, Qt::yellow, {300, 200});
  // Goes to the viewer directly, leaving the strip without an item to take a file from.
  page.ShowPicture(picture, "");
  ClickSetDesktop();
  const std::string copy = NewCopy();
  ASSERT_TRUE(copy.ends_with(".png")) << copy;
  EXPECT_EQ(runs, GnomeRuns(copy));
  // Both sides are brought to one format, since the saved file may be read back in another than
  // the viewer holds.
  EXPECT_EQ(QImage(Q(copy), "PNG").convertToFormat(QImage::Format_RGB32),
            design.ImageViewer1->Bitmap().convertToFormat(QImage::Format_RGB32));
}

TEST_F(SetDesktopTest, AFailedCommandThatMattersTellsTheUserAndKeepsEveryCopy) {
  // A failed required command ends the sequence, so picture-uri stops after 1 run. A failed
  // optional one is passed over and all 3 are run.
  const struct {
    const char* failingKey;
    std::size_t runCount;
    bool fails;
  } cases[] = {
      {"picture-uri", 1, true},
      // Older desktops have no dark key, and an option is only a nicety.
      {"picture-uri-dark", 3, false},
      {"picture-options", 3, false},
  };
  // Selected once; the picture stays in the viewer through all the cases.
  SelectStripPicture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingKey);
    failingKey = c.failingKey;
    // The recordings would otherwise add up from one case to the next.
    runs.clear();
    shownMessages.clear();
    const std::set<std::string> before = Copies();
    ClickSetDesktop();
    EXPECT_EQ(runs.size(), c.runCount);
    const std::set<std::string> after = Copies();
    // The failed case adds a copy to the one already there, giving 2. The next case succeeds and
    // removes both earlier ones, leaving its own 1, and the last replaces that one in turn.
    ASSERT_EQ(after.size(), c.fails ? before.size() + 1 : 1);
    if (!c.fails) continue;
    // The failing case stands first in the table so that NewCopy() finds just one copy beside
    // wallpaper-1.png.
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_TRUE(shownMessages[0].contains(QStringLiteral("设置桌面壁纸失败")))
        << S(shownMessages[0]);
    // Where the copy is, for setting it by hand.
    EXPECT_TRUE(shownMessages[0].contains(Q(NewCopy()))) << S(shownMessages[0]);
  }
}

TEST_F(SetDesktopTest, AnUnknownDesktopGetsAMessageWithTheCopyAndNoCommand) {
  TempFolder emptyPath;
  // With no program on PATH the generic setter cannot be found either, whatever the machine has
  // installed.
  ScopedEnvironmentVariable path("PATH", emptyPath.Path().c_str());
  ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", "sway");
  SelectStripPicture();
  ClickSetDesktop();
  EXPECT_TRUE(runs.empty());
  const std::string copy = NewCopy();
  // The copy is made even though no command can use it, so that the user can set it by hand.
  ASSERT_NE(copy, "");
  ASSERT_EQ(shownMessages.size(), 1u);
  EXPECT_TRUE(shownMessages[0].contains(QStringLiteral("无法识别当前桌面环境")))
      << S(shownMessages[0]);
  EXPECT_TRUE(shownMessages[0].contains(Q(copy))) << S(shownMessages[0]);
  // Nothing was set, so the earlier copy may still be the wallpaper and must stay.
  EXPECT_TRUE(std::filesystem::exists(earlierCopy));
}

TEST_F(SetDesktopTest, AnEmptyViewerDoesNothing) {
  ASSERT_TRUE(design.ImageViewer1->Bitmap().isNull());
  // The menu opens and its button can be clicked without a picture; the click must then leave no
  // trace.
  ClickSetDesktop();
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(shownMessages.empty());
  // The earlier copy survives: an empty viewer must not lead to a clean-up with nothing to replace
  // it.
  EXPECT_EQ(Copies(), (std::set<std::string>{"wallpaper-1.png"}));
}

}  // namespace

}  // namespace tessivar
