// The process entry: one copy per user, the environment, the two forms, the
// paths given to open, the message loop and the shutdown after it; or, with
// --help or --version, that text and nothing else.

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandLineHelp.h"
#include "app/Environment.h"
#include "app/Version.h"
#include "platform/SingleInstance.h"
#include "ui/LogRouting.h"
#include "ui/ProgramLanguage.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/RealWorkers.h"
#include "ui/RunningCopy.h"
#include "ui/UnitAbout.h"
#include "ui/UnitMain.h"
#include "ui/WorkerShutdown.h"

using namespace tessivar;

namespace {

const char* const kTitle = "Tessivar";
// The single-instance lock's name; the socket beside it takes a second
// start's request for the window.
const char* const kInstanceName = "_korrin_pro_";
// How long a second start waits for the running copy to take its request.
constexpr std::chrono::milliseconds kRaiseAnswerBound{2000};

Q_LOGGING_CATEGORY(lcMain, "tessivar.main")

// The exception box. Before the application object exists there is no
// screen to show it on, so the message goes to the error stream instead.
void ShowException(const QString& message) {
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s: %s\n", kTitle, message.toLocal8Bit().constData());
    return;
  }
  qCWarning(lcMain).noquote() << "exception shown:"
                              << (message.isEmpty() ? "of no standard type" : message);
  QMessageBox::critical(nullptr, QString::fromLatin1(kTitle), message);
}

// An exception thrown by a handler must not unwind through Qt's event loop,
// which cannot pass it on: it is shown in the exception box where it happens
// and the loop goes on with the next event.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
      ShowException(QString());
    }
    return false;
  }
};

// Ends the process without running static destructors or the exit handlers:
// the fallback when a worker is still running at the shutdown's deadline.
// Destroying the globals, the catalogue lock or Qt's statics under it would
// crash or hang the exit. The kernel closes its sockets and files and drops
// the single-instance lock.
[[noreturn]] void EndProcessUnderRunningWorkers(const std::vector<std::string>& running) {
  QStringList names;
  for (const std::string& name : running) names.append(QString::fromStdString(name));
  qCWarning(lcMain).noquote() << "still running at the shutdown's deadline, ending without cleanup:"
                              << names.join(QStringLiteral(", "));
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are answered before any Qt object exists so they work
  // without a display: the updater and the user ask which version this is,
  // the user and the manual page ask for the help text.
  const CommandLine line = ReadCommandLine(argc, argv);
  if (line.help) {
    PrintProgramHelp(std::cout);
    return 0;
  }
  if (line.version) {
    std::printf("%s %s\n", kTitle, VersionText(AppVersionNumber).c_str());
    return 0;
  }
  QStringList paths;
  for (const std::string& path : line.paths) paths.append(QFile::decodeName(path.c_str()));
  RouteQtLogging();
  qCInfo(lcMain).noquote() << kTitle << QString::fromStdString(VersionText(AppVersionNumber))
                           << "starting";
  // Held until everything else has gone.
  std::unique_ptr<platform::SingleInstance> instance;
  std::optional<GuardedApplication> application;
  std::optional<ProgramTranslation> translation;
  // Removed only once no worker runs: one may wait for a synchronised step
  // until it ends.
  std::optional<QtMainThreadDispatcher> dispatcher;
  std::unique_ptr<TFormMain> mainForm;
  std::unique_ptr<TFormAbout> aboutForm;
  std::optional<RaiseRequests> raiseRequests;
  try {
    instance = platform::SingleInstance::Acquire(kInstanceName);
    // Another copy runs: it opens the paths, its window comes to the front
    // and this one leaves quietly, without a window of its own.
    if (instance == nullptr) {
      const QCoreApplication asking(argc, argv);
      const bool raised = AskRunningCopyToRaise(platform::SingleInstance::SocketPath(kInstanceName),
                                                paths, kRaiseAnswerBound);
      qCInfo(lcMain) << "another copy runs:" << (raised ? "its window raised," : "") << "leaving";
      return 0;
    }

    application.emplace(argc, argv);
    if (!InitEnvironment()) return 0;
    QApplication::setApplicationName(QString::fromLatin1(kTitle));
    // The windows take their texts when made, the update notice among them.
    translation.emplace(SystemProgramLanguage());
    dispatcher.emplace();

    mainForm = std::make_unique<TFormMain>();
    FormMain = mainForm.get();
    ConnectRealWorkers(*FormMain, std::filesystem::read_symlink("/proc/self/exe"));
    aboutForm = std::make_unique<TFormAbout>();
    FormAbout = aboutForm.get();
    FormMain->showAbout = [] { FormAbout->ShowModal(); };
    raiseRequests.emplace(platform::SingleInstance::SocketPath(kInstanceName),
                          [](const QStringList& secondStartPaths) {
                            if (!secondStartPaths.isEmpty())
                              FormMain->OpenLocalPaths(secondStartPaths);
                            RaiseWindow(*FormMain);
                          });

    FormMain->show();
    // The content site loads behind them, as after the add button.
    if (!paths.isEmpty()) FormMain->OpenLocalPaths(paths);
    QApplication::exec();
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  // The shutdown: every worker of the window is told to stop, then all are
  // waited for against one deadline. The windows go next; the self-freeing
  // workers find the window's link cut and end on their own, and the process
  // waits for them too, within the same deadline.
  const ShutdownDeadline deadline;
  if (mainForm) {
    mainForm->StopWorkers();
    mainForm->JoinWorkers(deadline);
  }
  raiseRequests.reset();
  aboutForm.reset();
  FormAbout = nullptr;
  mainForm.reset();
  FormMain = nullptr;
  const std::vector<std::string> running = WorkersStillRunning(deadline);
  if (!running.empty()) EndProcessUnderRunningWorkers(running);
  dispatcher.reset();
  translation.reset();
  application.reset();
  qCInfo(lcMain) << "windows closed, every worker joined";
  return 0;
}
