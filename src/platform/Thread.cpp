#include "platform/Thread.h"

#include <cxxabi.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace platform {
namespace {

// The worker's class name without its namespaces, as the log names it.
std::string WorkerName(const Thread& worker) {
  const char* mangled = typeid(worker).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  const std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const std::size_t qualified = name.rfind("::");
  return qualified == std::string::npos ? name : name.substr(qualified + 2);
}

// The threads started and not ended yet, and the count of ended ones with
// the wait for the next one.
struct ThreadCount {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t started = 0;
  std::uint64_t endings = 0;
  // By their number among those started.
  std::map<std::uint64_t, std::string> running;
};

ThreadCount& Threads() {
  // Never destroyed: self-freeing threads may still end during exit.
  static auto* count = new ThreadCount;
  return *count;
}

// Answers the thread's number.
std::uint64_t CountStart(std::string name) {
  ThreadCount& count = Threads();
  std::lock_guard lock(count.mutex);
  const std::uint64_t serial = ++count.started;
  count.running.emplace(serial, std::move(name));
  return serial;
}

void CountEnding(std::uint64_t serial) {
  ThreadCount& count = Threads();
  {
    std::lock_guard lock(count.mutex);
    count.running.erase(serial);
    ++count.endings;
  }
  count.changed.notify_all();
}

}  // namespace

Thread::Thread(bool freeOnTerminate, std::string_view logCategory)
    : freeOnTerminate_(freeOnTerminate), logCategory_(logCategory) {}

Thread::~Thread() {
  if (thread_.joinable()) {
    Terminate();
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
}

void Thread::Start() {
  // Counted before it runs, so nobody sees it neither running nor ended.
  const std::uint64_t serial = CountStart(WorkerName(*this));
  // A self-freeing thread may be gone before std::thread returns here, so
  // none of its members may be touched once it runs.
  if (freeOnTerminate_)
    std::thread(&Thread::Run, this, serial).detach();
  else
    thread_ = std::thread(&Thread::Run, this, serial);
}

void Thread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

std::uint64_t Thread::Endings() {
  ThreadCount& count = Threads();
  std::lock_guard lock(count.mutex);
  return count.endings;
}

void Thread::WaitForEnding(std::uint64_t seen, std::chrono::milliseconds timeout) {
  ThreadCount& count = Threads();
  std::unique_lock lock(count.mutex);
  count.changed.wait_for(lock, timeout, [&] { return count.endings != seen; });
}

std::vector<std::string> Thread::Running() {
  ThreadCount& count = Threads();
  std::lock_guard lock(count.mutex);
  std::vector<std::string> names;
  for (const auto& [serial, name] : count.running) names.push_back(name);
  return names;
}

void Thread::Run(std::uint64_t serial) {
  const std::string name = WorkerName(*this);
  LogDebug(logCategory_, name + " started");
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends the worker, never the process.
    LogWarning(logCategory_, name + " failed: " + CurrentExceptionText());
  }
  LogDebug(logCategory_, name + " ended");
  if (freeOnTerminate_) delete this;
  // Last: its end handlers, run as it is deleted, belong to it too.
  CountEnding(serial);
}

}  // namespace platform
