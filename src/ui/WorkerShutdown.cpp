#include "ui/WorkerShutdown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

void RunWorkerStepsUntil(const std::function<bool()>& finished) {
  while (!finished()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QThread::yieldCurrentThread();
  }
}
