#pragma once

#include <QObject>

#include <functional>

#include "platform/Synchronize.h"

namespace tessivar {

// The program's main-thread dispatcher: a worker's synchronised step is
// queued to the GUI thread's event loop and the worker blocks until the step
// has run there. Create it on the GUI thread; it installs itself (taking that
// thread as the main thread) and removes itself when destroyed. While no
// event loop runs, a worker's step waits for the next one; a worker still
// waiting when the dispatcher goes returns without its step having run, so
// the program removes its dispatcher only once no worker runs any more. A
// posted step still queued then is dropped unrun.
class QtMainThreadDispatcher : public platform::MainThreadDispatcher {
 public:
  QtMainThreadDispatcher();
  ~QtMainThreadDispatcher() override;
  QtMainThreadDispatcher(const QtMainThreadDispatcher&) = delete;
  QtMainThreadDispatcher& operator=(const QtMainThreadDispatcher&) = delete;

  void RunOnMainThreadAndWait(const std::function<void()>& step) override;
  void PostToMainThread(std::function<void()> step) override;

 private:
  // Lives on the GUI thread, so the steps queued to it run there.
  QObject FReceiver;
};

}  // namespace tessivar
