#pragma once

#include <QString>

class QWindow;

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {

// The calls the main window makes to the system that a test cannot let happen
// for real: a modal notice, starting another program, blocking the main
// thread, reading the clock. Each starts as the real call; a test replaces
// what it needs before it creates the window (the update notice is shown
// while the window is being created) and puts the old value back afterwards.
struct MainFormSystem {
  // The update notice: "Tessivar需要升级才能运行", OK only; returns when closed.
  std::function<void()> showUpdateNotice;
  // Starts a program detached; see platform::LaunchDetached.
  std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder)>
      launchDetached;
  // Blocks the main thread.
  std::function<void(std::chrono::milliseconds)> sleep;
  // The system tick count in milliseconds (wraps at 32 bits).
  std::function<std::uint32_t()> tickCount;
  // Hands moving `window` with the pointer to the window system; false where
  // it cannot (offscreen, some compositors).
  std::function<bool(QWindow& window)> startWindowMove;
  // The open and save dialogs: the chosen file, "" when the user cancels.
  // `filter` is in the toolkit's form ("All (*.jpg *.png)").
  std::function<QString(const QString& filter)> chooseOpenFile;
  // The save dialog opens at `suggested` (a folder and a file name in it).
  std::function<QString(const QString& filter, const QString& defaultSuffix,
                        const QString& suggested)>
      chooseSaveFile;
  // A message box with an OK button; returns when closed.
  std::function<void(const QString& text)> showMessage;
  // Runs a program, waits for it (bounded) and answers whether it ended
  // with exit code 0.
  std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>
      runCommand;

  // The real calls.
  static MainFormSystem Real();
};

// The calls the main window makes now.
MainFormSystem& CurrentMainFormSystem();

}  // namespace tessivar
