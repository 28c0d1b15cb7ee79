#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

QtMainThreadDispatcher::QtMainThreadDispatcher() {
  platform::InstallMainThreadDispatcher(this);
}

QtMainThreadDispatcher::~QtMainThreadDispatcher() {
  platform::InstallMainThreadDispatcher(nullptr);
}

// Synchronize never calls this from the main thread itself, where a blocking
// queued call would wait for its own event loop for ever.
void QtMainThreadDispatcher::RunOnMainThreadAndWait(const std::function<void()>& step) {
  QMetaObject::invokeMethod(
      &FReceiver, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

// The queued call owns the step: the receiver's destruction deletes it unrun.
void QtMainThreadDispatcher::PostToMainThread(std::function<void()> step) {
  QMetaObject::invokeMethod(&FReceiver, std::move(step), Qt::QueuedConnection);
}

}  // namespace tessivar
