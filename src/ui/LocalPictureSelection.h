#pragma once

#include <QString>
#include <QStringList>

namespace tessivar {

// Local pictures for the strip: which files, the one the viewer starts at,
// the guide row's name for them, and what was asked for but gave nothing.
struct LocalPictureSelection {
  QStringList files;
  int first = 0;
  QString name;
  // One line for each path that does not exist or holds no picture.
  QStringList refused;
};

// The pictures of the folder of `path` (or of the folder itself), from the
// first: what the add button and a drop browse.
LocalPictureSelection FolderOf(const QString& path);

// What paths given to the program open: one picture, its folder from that
// picture on; one folder, that folder; several, exactly the pictures named,
// in their order (a folder among them gives its pictures in its place).
LocalPictureSelection SelectLocalPictures(const QStringList& paths);

}  // namespace tessivar
