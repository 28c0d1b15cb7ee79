/*
 * Turns paths into a LocalPictureSelection: a file list, a start index and a folder name. FolderOf
 * lists one folder and starts at its first file. SelectLocalPictures checks the paths in turn,
 * gathers what they yield, turns those that yield nothing into refusal lines, and then widens a
 * lone picture to its whole folder.
 */
#include "ui/LocalPictureSelection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "scene/PictureFileTypes.h"
#include "ui/LocalFolderPictures.h"

namespace tessivar {

namespace {

QStringList PicturesInFolder(const QString& folder) {
  QStringList pictures = FilesInFolderByName(folder);
  pictures.removeIf([](const QString& path) { return !HasPictureSuffix(path); });
  return pictures;
}

QString FolderName(const QFileInfo& path) {
  return QDir(path.isDir() ? path.absoluteFilePath() : path.absolutePath()).dirName();
}

// `why` names the path given as %1.
QString Refused(const QFileInfo& path, const char* why) {
  // The literal arrives through a variable, so the callers mark it with QT_TRANSLATE_NOOP under
  // this same context; under another context its translation would not be found.
  return QCoreApplication::translate("LocalPictureSelection", why).arg(path.filePath());
}

}  // namespace

LocalPictureSelection FolderOf(const QString& path) {
  const QFileInfo chosen(path);
  const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
  return {
      .files = FilesInFolderByName(folder), .first = 0, .name = FolderName(chosen), .refused = {}};
}

LocalPictureSelection SelectLocalPictures(const QStringList& paths) {
  LocalPictureSelection selection;
  for (const QString& path : paths) {
    const QFileInfo given(path);
    if (!given.exists()) {
      selection.refused.append(
          Refused(given, QT_TRANSLATE_NOOP("LocalPictureSelection", "%1：文件不存在")));
      continue;
    }
    // A file with another suffix ends as an empty list, like a folder without pictures, and is
    // refused below.
    const QStringList pictures = given.isDir() ? PicturesInFolder(given.absoluteFilePath())
                                 : given.isFile() && HasPictureSuffix(given.filePath())
                                     ? QStringList{given.absoluteFilePath()}
                                     : QStringList();
    if (pictures.isEmpty()) {
      selection.refused.append(
          Refused(given, QT_TRANSLATE_NOOP("LocalPictureSelection", "%1：没有可显示的图片")));
      continue;
    }
    // The first path that yields pictures names the whole selection; a refused one never does.
    if (selection.name.isEmpty()) selection.name = FolderName(given);
    selection.files.append(pictures);
  }
  // A single picture is seen among its folder's, as the add button shows them.
  if (paths.size() == 1 && selection.files.size() == 1 && QFileInfo(paths.front()).isFile()) {
    const QFileInfo picture(selection.files.front());
    const QStringList folder = PicturesInFolder(picture.absolutePath());
    const auto at = std::find_if(folder.begin(), folder.end(), [&](const QString& listed) {
      return QFileInfo(listed).fileName() == picture.fileName();
    });
    // A hidden file is not listed with its folder: it stays alone.
    if (at != folder.end()) {
      selection.files = folder;
      // With a.jpg, b.jpg and c.jpg in the folder, opening c.jpg gives first = 2.
      selection.first = static_cast<int>(at - folder.begin());
    }
  }
  return selection;
}

}  // namespace tessivar
