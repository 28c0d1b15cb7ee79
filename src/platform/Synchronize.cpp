#include "platform/Synchronize.h"

#include <atomic>
#include <exception>
#include <thread>

#include "platform/ExceptionText.h"
#include "platform/Log.h"

namespace platform {
namespace {

std::atomic<MainThreadDispatcher*> installedDispatcher{nullptr};
std::atomic<std::thread::id> mainThreadId{};

}  // namespace

void InstallMainThreadDispatcher(MainThreadDispatcher* dispatcher) {
  mainThreadId = std::this_thread::get_id();
  installedDispatcher = dispatcher;
}

bool IsMainThread() {
  return std::this_thread::get_id() == mainThreadId.load();
}

void Synchronize(const std::function<void()>& step) {
  MainThreadDispatcher* dispatcher = installedDispatcher;
  if (dispatcher == nullptr || IsMainThread()) {
    step();
    return;
  }
  std::exception_ptr failure;
  dispatcher->RunOnMainThreadAndWait([&] {
    try {
      step();
    } catch (...) {
      LogDebug("thread", "a step on the main thread threw, passed back: " + CurrentExceptionText());
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
