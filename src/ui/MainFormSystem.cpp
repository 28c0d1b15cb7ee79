/*
 * Fills a table of replaceable functions with the real system calls: Qt dialogs, the window
 * system's move, the platform's process and clock functions, and a thread sleep. The entries that
 * open a dialog first close any tooltip, then block until the user answers. One shared table is
 * built from these at the first request and handed out by reference, so an entry replaced there
 * serves every later call made through it until it is put back.
 */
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
  real.showUpdateNotice = [] {
    CloseTooltipNow();
    QMessageBox::information(
        nullptr, QCoreApplication::translate("MainFormSystem", "Tessivar升级提示"),
        QCoreApplication::translate("MainFormSystem", "Tessivar需要升级才能运行"), QMessageBox::Ok);
  };
  real.launchDetached = platform::LaunchDetached;
  real.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  real.tickCount = platform::TickCount;
  real.startWindowMove = [](QWindow& window) { return window.startSystemMove(); };
  real.chooseOpenFile = [](const QString& filter) {
    CloseTooltipNow();
    // The designed description shows; the patterns it is made from do not.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter,
                                        nullptr, QFileDialog::HideNameFilterDetails);
  };
  real.chooseSaveFile = [](const QString& filter, const QString& defaultSuffix,
                           const QString& suggested) {
    CloseTooltipNow();
    QFileDialog dialog(QApplication::activeWindow(), QString(), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a typed name without an extension: "sunset" with "jpg" comes back as
    // "sunset.jpg".
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling gives an empty string, as the open dialog does; the empty check keeps front() off
    // an empty list.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
  };
  real.showMessage = [](const QString& text) {
    CloseTooltipNow();
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Tessivar"), text,
                             QMessageBox::Ok);
  };
  real.runCommand = [](const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndWait(program, arguments);
  };
  return real;
}

MainFormSystem& CurrentMainFormSystem() {
  // Must stay a reference to the one static: a copy would miss later replacements.
  static MainFormSystem current = MainFormSystem::Real();
  return current;
}

}  // namespace tessivar
