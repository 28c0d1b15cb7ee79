/*
 * Runs a step on the main thread through the installed dispatcher, or directly when there is none
 * or the caller is already there. Synchronize waits and carries an exception back;
 * SynchronizeLater wraps the step so that an exception ends in the log.
 */
#include "platform/Synchronize.h"

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace platform {
namespace {

std::atomic<MainThreadDispatcher*> installedDispatcher{nullptr};
std::atomic<std::thread::id> mainThreadId{};

}  // namespace

void InstallMainThreadDispatcher(MainThreadDispatcher* dispatcher) {
  // Stored before the dispatcher, so a thread that sees the new dispatcher also sees its main
  // thread.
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
      LogDebug(kThreadLog,
               "a step on the main thread threw, passed back: " + CurrentExceptionText());
      failure = std::current_exception();
    }
  });
  // Rethrown on the calling thread, so that the exception never passes through the dispatcher.
  if (failure) std::rethrow_exception(failure);
}

void SynchronizeLater(std::function<void()> step) {
  std::function<void()> guarded = [step = std::move(step)] {
    try {
      step();
    } catch (...) {
      LogWarning(kThreadLog, "a step queued for the main thread threw: " + CurrentExceptionText());
    }
  };
  // The guarded step is used on both paths, so a step run at once does not throw at the caller
  // either.
  MainThreadDispatcher* dispatcher = installedDispatcher;
  if (dispatcher == nullptr || IsMainThread()) {
    guarded();
    return;
  }
  dispatcher->PostToMainThread(std::move(guarded));
}

}  // namespace platform
