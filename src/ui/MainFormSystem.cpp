#include "ui/MainFormSystem.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QWindow>

#include <thread>

#include "platform/CommandRunner.h"
#include "platform/ProcessLauncher.h"
#include "platform/TickCount.h"
#include "ui/CloseTooltip.h"

namespace tessivar {

MainFormSystem MainFormSystem::Real() {
  MainFormSystem real;
  // A dialog takes the pointer away from the control whose tooltip shows:
  // the tooltip would stand over the dialog until it timed out.
  real.ShowUpdateNotice = [] {
    CloseTooltipNow();
    QMessageBox::information(nullptr, QStringLiteral("Tessivar升级提示"),
                             QStringLiteral("Tessivar需要升级才能运行"), QMessageBox::Ok);
  };
  real.LaunchDetached = platform::LaunchDetached;
  real.Sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  real.TickCount = platform::TickCount;
  real.StartWindowMove = [](QWindow& window) { return window.startSystemMove(); };
  real.ChooseOpenFile = [](const QString& filter) {
    CloseTooltipNow();
    // The designed description shows; the patterns it is made from do not.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter,
                                        nullptr, QFileDialog::HideNameFilterDetails);
  };
  real.ChooseSaveFile = [](const QString& filter, const QString& defaultSuffix,
                           const QString& suggested) {
    CloseTooltipNow();
    QFileDialog dialog(QApplication::activeWindow(), QString(), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
  };
  real.ShowMessage = [](const QString& text) {
    CloseTooltipNow();
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Tessivar"), text,
                             QMessageBox::Ok);
  };
  real.RunCommand = [](const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndWait(program, arguments);
  };
  return real;
}

MainFormSystem& CurrentMainFormSystem() {
  static MainFormSystem current = MainFormSystem::Real();
  return current;
}

}  // namespace tessivar
