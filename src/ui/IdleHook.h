#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace tessivar {

// Runs a step each time the main thread's event queue has run empty and the
// loop is about to wait for more. A step that itself runs an event loop (a
// modal box, a waiting animation) does not start the step again from inside.
class IdleHook : public QObject {
  Q_OBJECT

 public:
  IdleHook(std::function<void()> onIdle, QObject* parent);

  // No further idle runs the step.
  void Stop();

 private:
  void Run();

  std::function<void()> FOnIdle;
  QMetaObject::Connection FConnection;
  bool FRunning = false;
};

}  // namespace tessivar
