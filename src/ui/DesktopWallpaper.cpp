#include "ui/DesktopWallpaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLatin1StringView>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "app/Environment.h"

namespace tessivar {

namespace {

struct DesktopName {
  QLatin1StringView name;
  Desktop desktop;
};

// Names from either variable, as BaseName leaves them. DESKTOP_SESSION holds
// session names ("plasma", "xubuntu", "ubuntu" for GNOME, "lubuntu" for LXQt).
constexpr DesktopName kDesktopNames[] = {
    {QLatin1StringView("gnome"), Desktop::Gnome},
    {QLatin1StringView("ubuntu"), Desktop::Gnome},
    {QLatin1StringView("unity"), Desktop::Gnome},
    {QLatin1StringView("budgie"), Desktop::Gnome},
    {QLatin1StringView("pantheon"), Desktop::Gnome},
    {QLatin1StringView("cinnamon"), Desktop::Cinnamon},
    {QLatin1StringView("cinnamon2d"), Desktop::Cinnamon},
    {QLatin1StringView("mate"), Desktop::Mate},
    {QLatin1StringView("kde"), Desktop::Kde},
    {QLatin1StringView("plasma"), Desktop::Kde},
    {QLatin1StringView("plasmawayland"), Desktop::Kde},
    {QLatin1StringView("xfce"), Desktop::Xfce},
    {QLatin1StringView("xubuntu"), Desktop::Xfce},
    {QLatin1StringView("lxqt"), Desktop::Lxqt},
    {QLatin1StringView("lubuntu"), Desktop::Lxqt},
    {QLatin1StringView("lxde"), Desktop::Lxde},
};

// An entry in lower case, without the "X-" of a vendor's own name
// ("X-Cinnamon") and without a variant after "-" ("GNOME-Flashback",
// "gnome-xorg", "budgie-desktop").
QString BaseName(const QString& entry) {
  // The "x-" has to go before the cut at the first "-", or "X-Cinnamon" would come out as "x"
  // instead of "cinnamon".
  QString name = entry.trimmed().toLower();
  if (name.startsWith(QLatin1StringView("x-"))) name.remove(0, 2);
  return name.section(QLatin1Char('-'), 0, 0);
}

// Whole names are compared, so a variant written without a "-", such as "cinnamon2d", needs a row
// of its own in the table.
Desktop DesktopNamed(const QString& entry) {
  const QString name = BaseName(entry);
  for (const DesktopName& known : kDesktopNames) {
    if (name == known.name) return known.desktop;
  }
  return Desktop::Unknown;
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// Gives the file system's own bytes, for programs that open the argument as a path; values for
// gsettings go through Utf8 instead.
std::string LocalPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// gsettings reads a value as GVariant text; quoted, a path or URI is always
// read as the string it is.
std::string GVariantString(QString text) {
  // Backslashes come first: done second, this would double the one put before each quote, and that
  // quote would then end the string early. A name like it's becomes 'it\'s'.
  text.replace(QLatin1Char('\\'), QLatin1StringView("\\\\"));
  text.replace(QLatin1Char('\''), QLatin1StringView("\\'"));
  return Utf8(QLatin1Char('\'') + text + QLatin1Char('\''));
}

WallpaperCommand GSettingsSet(const char* schema, const char* key, const QString& value,
                              bool required) {
  return {"gsettings", {"set", schema, key, GVariantString(value)}, required};
}

QString FileUri(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A picture option of "none" shows no picture at all, so the picture is
// also set to fill the screen; a desktop without that key still shows it.
WallpaperCommand FillScreen(const char* schema) {
  return GSettingsSet(schema, "picture-options", QStringLiteral("zoom"), false);
}

constexpr const char* kXfceChannel = "xfce4-desktop";

// Every monitor's and workspace's picture property Xfce lists.
std::vector<std::string> XfcePictureProperties(const CommandOutputReader& readOutput) {
  // Takes "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" but not its neighbours, such as
  // "image-style", which hold no picture path.
  static const QRegularExpression property(
      QStringLiteral("^/backdrop/screen\\d+/monitor[^/\\s]+/workspace\\d+/last-image$"));
  const std::optional<QString> listing = readOutput("xfconf-query", {"-c", kXfceChannel, "-l"});
  std::vector<std::string> properties;
  // A listing that failed looks the same to the caller as one without picture properties.
  if (!listing) return properties;
  for (const QString& line : listing->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (property.match(line.trimmed()).hasMatch()) properties.push_back(Utf8(line.trimmed()));
  }
  return properties;
}

// Sets only properties that are already listed. With none, the result is empty, and
// WallpaperCommands returns it as it is, without trying the generic setter.
std::vector<WallpaperCommand> XfceCommands(const QString& picturePath,
                                           const CommandOutputReader& readOutput) {
  std::vector<WallpaperCommand> commands;
  for (const std::string& property : XfcePictureProperties(readOutput)) {
    commands.push_back(
        {"xfconf-query", {"-c", kXfceChannel, "-p", property, "-s", LocalPath(picturePath)}, true});
  }
  return commands;
}

std::vector<WallpaperCommand> GenericCommands(const QString& picturePath) {
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
      QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty()) {
    return {};
  }
  return {{"feh", {"--bg-fill", LocalPath(picturePath)}, true}};
}

// Bounds the memory CopyBytes needs, however large the picture file is.
constexpr qint64 kCopyChunkBytes = 64 * 1024;

// The format of `file` when its bytes are the shown picture as they stand: a
// regular file that reads as a picture of the shown size, stored upright, in
// a format with a plain name to end the copy's name with. Empty otherwise. A
// picture stored turned or mirrored is not copied: some desktops' setters
// ignore its orientation and would show it the way it is stored.
QByteArray SourceFormat(const QString& file, QSize shownSize) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
  QImageReader reader(file);
  static const QRegularExpression plainName(QStringLiteral("^[a-z0-9]{1,8}$"));
  QByteArray format = reader.format();
  if (reader.size() != shownSize ||
      reader.transformation() != QImageIOHandler::TransformationNone ||
      !plainName.match(QString::fromLatin1(format)).hasMatch())
    return {};
  return format;
}

bool CopyBytes(const QString& from, QSaveFile& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  for (QByteArray chunk = source.read(kCopyChunkBytes); !chunk.isEmpty();
       chunk = source.read(kCopyChunkBytes)) {
    if (to.write(chunk) != chunk.size()) return false;
  }
  // An empty chunk means either the end of the file or a failed read; only the error state tells a
  // full copy from a cut one.
  return source.error() == QFileDevice::NoError;
}

// Shared by the naming of new copies and the search for old ones: change it and copies under the
// former prefix are no longer found for removal.
const QString kCopyPrefix = QStringLiteral("wallpaper-");

}  // namespace

Desktop DetectDesktop(const QString& currentDesktop, const QString& session) {
  for (const QString& entry : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (const Desktop desktop = DesktopNamed(entry); desktop != Desktop::Unknown) return desktop;
  }
  // Keeps what follows the last "/", so "/usr/share/xsessions/plasma" is looked up as "plasma". An
  // empty session matches no row and gives Unknown.
  return DesktopNamed(session.section(QLatin1Char('/'), -1));
}

std::optional<QString> ReadCommandOutput(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds limit) {
  QStringList argumentList;
  for (const std::string& argument : arguments) {
    argumentList << QString::fromLocal8Bit(argument.data(),
                                           static_cast<qsizetype>(argument.size()));
  }
  QProcess process;
  // A program that tries to read input meets the end of it at once instead of waiting until the
  // limit.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QString::fromLocal8Bit(program.data(), static_cast<qsizetype>(program.size())),
                argumentList);
  if (!process.waitForStarted()) return std::nullopt;
  // The limit counts from here; the wait for the start above has its own default timeout. Both
  // block the calling thread.
  if (!process.waitForFinished(static_cast<int>(limit.count()))) {
    process.kill();
    // Lets the killed process end before the QProcess object is destroyed, which must not happen
    // while it still runs.
    process.waitForFinished();
    return std::nullopt;
  }
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

std::vector<WallpaperCommand> WallpaperCommands(Desktop desktop, const QString& picturePath,
                                                const CommandOutputReader& readOutput) {
  const char* const gnome = "org.gnome.desktop.background";
  const char* const cinnamon = "org.cinnamon.desktop.background";
  const char* const mate = "org.mate.background";
  switch (desktop) {
    case Desktop::Gnome:
      // Newer GNOME shows the dark key in dark mode; older ones lack it.
      return {GSettingsSet(gnome, "picture-uri", FileUri(picturePath), true),
              GSettingsSet(gnome, "picture-uri-dark", FileUri(picturePath), false),
              FillScreen(gnome)};
    case Desktop::Cinnamon:
      return {GSettingsSet(cinnamon, "picture-uri", FileUri(picturePath), true),
              FillScreen(cinnamon)};
    case Desktop::Mate:
      // This key takes a plain path, unlike the "picture-uri" keys, which take a file URI.
      return {GSettingsSet(mate, "picture-filename", picturePath, true), FillScreen(mate)};
    case Desktop::Kde:
      return {{"plasma-apply-wallpaperimage", {LocalPath(picturePath)}, true}};
    case Desktop::Xfce:
      return XfceCommands(picturePath, readOutput);
    case Desktop::Lxqt:
      return {{"pcmanfm-qt", {"--set-wallpaper", LocalPath(picturePath)}, true}};
    case Desktop::Lxde:
      return {{"pcmanfm", {"--set-wallpaper", LocalPath(picturePath)}, true}};
    // Only this case reaches the generic setter; the others have returned by now, even with an
    // empty list.
    case Desktop::Unknown:
      break;
  }
  return GenericCommands(picturePath);
}

QString WallpaperFolder() {
  // The folder's name holds the file system's own bytes.
  return QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(DataFolder())));
}

QString KeepWallpaperCopy(const QString& folder, const QString& sourceFile, const QImage& shown,
                          std::int64_t millis) {
  if (shown.isNull() || !QDir().mkpath(folder)) return {};
  const QByteArray sourceFormat = SourceFormat(sourceFile, shown.size());
  const QString suffix =
      sourceFormat.isEmpty() ? QStringLiteral("png") : QString::fromLatin1(sourceFormat);
  QString path;
  // Counts up until the name is free: with "wallpaper-1000.png" present and millis at 1000, the
  // next try is "wallpaper-1001.png".
  do {
    path =
        QDir(folder).filePath(kCopyPrefix + QString::number(millis++) + QLatin1Char('.') + suffix);
  } while (QFileInfo::exists(path));
  QSaveFile copy(path);
  if (!copy.open(QIODevice::WriteOnly)) return {};
  const bool written =
      sourceFormat.isEmpty() ? shown.save(&copy, "PNG") : CopyBytes(sourceFile, copy);
  // QSaveFile writes to a temporary file that takes the final name only on commit. After a failed
  // write commit is skipped and the temporary file is discarded.
  return written && copy.commit() ? path : QString();
}

void RemoveEarlierWallpaperCopies(const QString& folder, const QString& kept) {
  // Both sides are compared as absolute paths, so a relative `kept` still matches its entry. An
  // empty `kept` matches none, and then every copy goes.
  const QString keptPath = QFileInfo(kept).absoluteFilePath();
  const QFileInfoList copies =
      QDir(folder).entryInfoList({kCopyPrefix + QLatin1Char('*')}, QDir::Files);
  for (const QFileInfo& copy : copies) {
    if (copy.absoluteFilePath() != keptPath) QFile::remove(copy.absoluteFilePath());
  }
}

}  // namespace tessivar
