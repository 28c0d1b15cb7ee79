#include "platform/ProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Tells the parent why the program did not start, then ends this fork. Only
// async-signal-safe calls from here on: the parent may have other threads.
[[noreturn]] void FailStart(int reportTo) {
  int error = errno;
  ssize_t ignored = ::write(reportTo, &error, sizeof error);
  (void)ignored;  // nothing more can be done in a failing child
  ::_exit(127);
}

}  // namespace

bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingFolder) {
  // Everything the children need is built before fork: they may not allocate.
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Closed by a successful exec; otherwise it carries the errno of the failure.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  // Fork twice: the middle process ends at once, so the program is adopted by
  // init (never a zombie of ours) and, in its own session, outlives us.
  pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    pid_t child = ::fork();
    if (child < 0) FailStart(report[1]);
    if (child > 0) ::_exit(0);
    sigset_t none;
    ::sigemptyset(&none);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): a forked child has one thread until exec
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(workingFolder.c_str()) != 0) FailStart(report[1]);
    ::execv(program.c_str(), argv.data());
    FailStart(report[1]);
  }

  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
