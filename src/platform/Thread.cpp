#include "platform/Thread.h"

namespace platform {

Thread::Thread(bool freeOnTerminate) : freeOnTerminate_(freeOnTerminate) {}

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

void Thread::Run() {
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends the worker, never the process.
  }
  if (freeOnTerminate_) delete this;
}

}  // namespace platform
