#include "ui/LocalPictureSelection.h"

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

// Why `path` gives no picture, or nothing when it gives some.
QString RefusalOf(const QFileInfo& path) {
  if (!path.exists()) return path.filePath() + QStringLiteral("：文件不存在");
  if (path.isDir() ? PicturesInFolder(path.absoluteFilePath()).isEmpty()
                   : !path.isFile() || !HasPictureSuffix(path.filePath()))
    return path.filePath() + QStringLiteral("：没有可显示的图片");
  return QString();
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
    if (const QString refusal = RefusalOf(given); !refusal.isEmpty()) {
      selection.refused.append(refusal);
      continue;
    }
    if (selection.name.isEmpty()) selection.name = FolderName(given);
    if (given.isDir()) {
      selection.files.append(PicturesInFolder(given.absoluteFilePath()));
    } else {
      selection.files.append(given.absoluteFilePath());
    }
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
      selection.first = static_cast<int>(at - folder.begin());
    }
  }
  return selection;
}

}  // namespace tessivar
