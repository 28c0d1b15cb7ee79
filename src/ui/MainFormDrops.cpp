// Local files from outside the window: dropped on it, the viewer browses
// the first local one; given to the program, the viewer shows them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <optional>

#include "scene/TdxScene.h"
#include "ui/LocalPictureSelection.h"
#include "ui/StatusBarPage.h"
#include "ui/UiLog.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

namespace tessivar {

namespace {

// The first dropped URL that names an existing local file or folder.
std::optional<QString> FirstLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && QFileInfo::exists(path)) return path;
  }
  return std::nullopt;
}

// Takes a drop of local files as a copy: the window only reads them, and a
// source told they were moved could remove them. A drag that cannot be a
// copy is refused.
bool AcceptAsCopy(QDropEvent& event) {
  if (!FirstLocalPath(event.mimeData()) || !(event.possibleActions() & Qt::CopyAction)) {
    return false;
  }
  event.setDropAction(Qt::CopyAction);
  event.accept();
  return true;
}

}  // namespace

// The window's content is a graphics view, which takes every drag for its
// scene; no control of the scene takes drops, so the view lets them pass and
// the window itself takes them.
void TFormMain::AcceptDroppedFiles() {
  dxSceneMain->setAcceptDrops(false);
  dxSceneMain->viewport()->setAcceptDrops(false);
  setAcceptDrops(true);
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  AcceptAsCopy(*event);
}

void TFormMain::dropEvent(QDropEvent* event) {
  if (AcceptAsCopy(*event)) FViewerPage->BrowseLocalFolder(*FirstLocalPath(event->mimeData()));
}

void TFormMain::OpenLocalPaths(const QStringList& paths) {
  const LocalPictureSelection pictures = SelectLocalPictures(paths);
  for (const QString& refused : pictures.refused) qCWarning(lcUi).noquote() << refused;
  if (!pictures.refused.isEmpty())
    FStatusBar->ShowStatusOutOfTurn(pictures.refused.join(QStringLiteral("  ")));
  if (pictures.files.isEmpty()) return;
  if (FFirstIdle) {
    FStartPictures = pictures;
    return;
  }
  FViewerPage->BrowseLocalPictures(pictures);
}

}  // namespace tessivar
