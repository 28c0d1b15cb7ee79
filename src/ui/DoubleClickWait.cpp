#include "ui/DoubleClickWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "scene/TvxControl.h"

namespace tessivar {

bool WaitForDoubleClick(TvxControl& control, std::chrono::milliseconds wait) {
  bool doubled = false;
  QEventLoop loop;
  QObject::connect(&control, &TvxControl::DoubleClicked, &loop, [&] {
    doubled = true;
    loop.quit();
  });
  if (wait.count() <= 0) {
    loop.processEvents(QEventLoop::AllEvents);
    return doubled;
  }
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  // A timer may fire a little early; the click must not take effect before the wait is over.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    const qint64 left = wait.count() - elapsed.elapsed();
    if (left > 0) {
      timer.start(static_cast<int>(left));
    } else {
      loop.quit();
    }
  });
  timer.start(static_cast<int>(wait.count()));
  loop.exec();
  return doubled;
}

}  // namespace tessivar
