// The pop-up menu's "设为桌面": the picture shown becomes the desktop's
// wallpaper.
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <vector>

#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "ui/DesktopWallpaper.h"
#include "ui/MainFormSystem.h"
#include "ui/ViewerPage.h"

namespace tessivar {

namespace {

// Tells where the copy is, so the user can set it by hand.
QString ByHandNote(const QString& copy) {
  return QCoreApplication::translate("ViewerPage", "请手动设置壁纸，图片已保存在：\n%1").arg(copy);
}

}  // namespace

void ViewerPage::BtnSetDesktopClick() {
  PopMsgMenu->ClosePopup();
  const QImage shown = ImageViewer1->Bitmap();
  if (shown.isNull()) return;
  MainFormSystem& system = CurrentMainFormSystem();
  // The desktop gets a copy of its own: the cache may replace or remove the
  // file shown.
  const QString folder = WallpaperFolder();
  const QString copy =
      KeepWallpaperCopy(folder, HorzImageListBox1->ItemFileName(HorzImageListBox1->ItemIndex()),
                        shown, QDateTime::currentMSecsSinceEpoch());
  if (copy.isEmpty()) {
    system.showMessage(
        QCoreApplication::translate("ViewerPage", "设置桌面壁纸失败：无法把图片保存到 %1")
            .arg(folder));
    return;
  }
  const Desktop desktop = DetectDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                        qEnvironmentVariable("DESKTOP_SESSION"));
  const std::vector<WallpaperCommand> commands = WallpaperCommands(
      desktop, copy, [](const std::string& program, const std::vector<std::string>& arguments) {
        return ReadCommandOutput(program, arguments);
      });
  if (commands.empty()) {
    system.showMessage((desktop == Desktop::Unknown
                            ? QCoreApplication::translate("ViewerPage", "无法识别当前桌面环境，%1")
                            : QCoreApplication::translate(
                                  "ViewerPage", "设置桌面壁纸失败：找不到桌面的壁纸设置。\n%1"))
                           .arg(ByHandNote(copy)));
    return;
  }
  for (const WallpaperCommand& command : commands) {
    if (!system.runCommand(command.program, command.arguments) && command.required) {
      system.showMessage(
          QCoreApplication::translate("ViewerPage", "设置桌面壁纸失败：%1 没有运行成功。\n%2")
              .arg(QString::fromStdString(command.program), ByHandNote(copy)));
      return;
    }
  }
  // Only now: until the desktop shows the new copy it may still show an old one.
  RemoveEarlierWallpaperCopies(folder, copy);
}

}  // namespace tessivar
