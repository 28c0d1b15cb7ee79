#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace tessivar {

class TvxControl;

// The one clock that drives every float animation of the process, at about
// 60 frames a second while any animation runs. Rules:
// - the value goes linearly from the property's value at the start to the
//   target over the duration;
// - a new animation of a property that is already animating on the same
//   object first ends the running one at its own target;
// - a duration under 0.001 s sets the target at once;
// - an object that is not visible does not animate: its value stays.
class TdxAnimationClock : public QObject {
  Q_OBJECT

 public:
  // The clock of the running application (created on first use, owned by it).
  static TdxAnimationClock& Instance();

  void Start(TvxControl* object, const QString& property, double target, double duration);
  // Starts, then runs the event loop until that animation is over (also when
  // it is ended early or its object is destroyed).
  void StartAndWait(TvxControl* object, const QString& property, double target, double duration);

  bool IsAnimating(const TvxControl* object, const QString& property) const;
  int RunningCount() const { return static_cast<int>(FRunning.size()); }

  // Milliseconds since some fixed moment; replaced by tests to step time by hand.
  using TimeSource = std::function<qint64()>;
  void SetTimeSource(TimeSource source);
  // Advances every running animation to the current time.
  void Tick();

 signals:
  void Finished(quint64 id);

 private:
  explicit TdxAnimationClock(QObject* parent);

  struct Animation {
    quint64 id;
    QPointer<TvxControl> object;
    QString property;
    double from;
    double to;
    qint64 startMs;
    double durationMs;
  };

  // Returns the id of the started animation, or 0 when none started.
  quint64 Begin(TvxControl* object, const QString& property, double target, double duration);
  void EndAt(std::vector<Animation>::iterator animation, double value);

  std::vector<Animation> FRunning;
  QTimer FTimer;
  QElapsedTimer FElapsed;
  TimeSource FNow;
  quint64 FNextId = 1;
};

}  // namespace tessivar
