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
  thread_ = std::thread(&Thread::Run, this);
  if (freeOnTerminate_) thread_.detach();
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
