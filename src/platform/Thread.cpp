#include "platform/Thread.h"

#include <cxxabi.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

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

// The count of ended threads, and the wait for the next one.
struct EndingCount {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t endings = 0;
};

EndingCount& EndingCounter() {
  // Never destroyed: self-freeing threads may still end during exit.
  static auto* count = new EndingCount;
  return *count;
}

void CountEnding() {
  EndingCount& count = EndingCounter();
  {
    std::lock_guard lock(count.mutex);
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
  // A self-freeing thread may be gone before std::thread returns here, so
  // none of its members may be touched once it runs.
  if (freeOnTerminate_)
    std::thread(&Thread::Run, this).detach();
  else
    thread_ = std::thread(&Thread::Run, this);
}

void Thread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

std::uint64_t Thread::Endings() {
  EndingCount& count = EndingCounter();
  std::lock_guard lock(count.mutex);
  return count.endings;
}

void Thread::WaitForEnding(std::uint64_t seen, std::chrono::milliseconds timeout) {
  EndingCount& count = EndingCounter();
  std::unique_lock lock(count.mutex);
  count.changed.wait_for(lock, timeout, [&] { return count.endings != seen; });
}

void Thread::Run() {
  const std::string name = WorkerName(*this);
  LogDebug(logCategory_, name + " started");
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends the worker, never the process.
    LogWarning(logCategory_, name + " failed: " + CurrentExceptionText());
  }
  LogDebug(logCategory_, name + " ended");
  CountEnding();
  if (freeOnTerminate_) delete this;
}

}  // namespace platform
