#pragma once

#include <QString>
#include <QStringList>

namespace tessivar {

// Whether file name `a` comes before `b` the way people count: letters
// compared without case, a run of digits compared by its value ("img2"
// before "img10"). Names that still compare equal ("a01", "A1") fall back to
// their exact characters, so the order is total.
bool NaturalNameLess(const QString& a, const QString& b);

// The paths of the files directly in `folder` (no sub-folders, no hidden
// files), in natural order of their names.
QStringList FilesInFolderByName(const QString& folder);

}  // namespace tessivar
