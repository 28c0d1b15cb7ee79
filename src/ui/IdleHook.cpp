/*
 * Ties a callback to the event dispatcher's aboutToBlock signal, with a flag that turns away
 * nested calls while it runs.
 */
#include "ui/IdleHook.h"

#include <QAbstractEventDispatcher>

namespace tessivar {

IdleHook::IdleHook(std::function<void()> onIdle, QObject* parent)
    : QObject(parent), FOnIdle(std::move(onIdle)) {
  // The thread's dispatcher must exist by now, so the application object has to be created first.
  FConnection = connect(QAbstractEventDispatcher::instance(thread()),
                        &QAbstractEventDispatcher::aboutToBlock, this, &IdleHook::Run);
}

void IdleHook::Stop() {
  disconnect(FConnection);
}

void IdleHook::Run() {
  if (FRunning) return;
  FRunning = true;
  // Resets the guard however the step ends.
  struct Reset {
    bool& running;
    ~Reset() { running = false; }
  } reset{FRunning};
  FOnIdle();
}

}  // namespace tessivar
