#include "ui/MainFormSystem.h"

#include <QMessageBox>
#include <QString>

#include <thread>

#include "platform/ProcessLauncher.h"
#include "platform/TickCount.h"

MainFormSystem MainFormSystem::Real() {
  MainFormSystem real;
  real.ShowUpdateNotice = [] {
    QMessageBox::information(nullptr, QStringLiteral("Tessivar升级提示"),
                             QStringLiteral("Tessivar需要升级才能运行"), QMessageBox::Ok);
  };
  real.LaunchDetached = platform::LaunchDetached;
  real.Sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  real.TickCount = platform::TickCount;
  return real;
}

MainFormSystem& CurrentMainFormSystem() {
  static MainFormSystem current = MainFormSystem::Real();
  return current;
}
