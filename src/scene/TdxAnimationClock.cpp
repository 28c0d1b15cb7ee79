/*
 * Moves float properties of controls linearly over time, driven by one timer that runs while the
 * list of running animations has entries. Start and StartAndWait both go through Begin, which
 * records an entry. Tick then works out the value from the time elapsed, not from a count of
 * frames, so a late frame does not slow an animation. An entry leaves the list through EndAt,
 * which also announces its id; StartAndWait relies on that to return.
 */
#include "scene/TdxAnimationClock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

#include "scene/TvxControl.h"

namespace tessivar {

namespace {
constexpr int kFrameIntervalMs = 16;
constexpr double kImmediateSeconds = 0.001;
}  // namespace

TdxAnimationClock& TdxAnimationClock::Instance() {
  // Owned by the application so that its timer ends with the event loop's thread.
  static QPointer<TdxAnimationClock> clock;
  if (clock.isNull()) clock = new TdxAnimationClock(QCoreApplication::instance());
  return *clock;
}

TdxAnimationClock::TdxAnimationClock(QObject* parent) : QObject(parent) {
  FElapsed.start();
  FNow = [this] { return FElapsed.elapsed(); };
  FTimer.setInterval(kFrameIntervalMs);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, &TdxAnimationClock::Tick);
}

void TdxAnimationClock::SetTimeSource(TimeSource source) {
  FNow = source ? std::move(source) : TimeSource([this] { return FElapsed.elapsed(); });
}

void TdxAnimationClock::Start(TvxControl* object, const QString& property, double target,
                              double duration) {
  Begin(object, property, target, duration);
}

void TdxAnimationClock::StartAndWait(TvxControl* object, const QString& property, double target,
                                     double duration) {
  const quint64 id = Begin(object, property, target, duration);
  // Id 0 means that nothing was started, so no Finished would come for it and the loop below would
  // not end.
  if (id == 0) return;
  QEventLoop loop;
  connect(this, &TdxAnimationClock::Finished, &loop, [&loop, id](quint64 finished) {
    if (finished == id) loop.quit();
  });
  loop.exec();
}

quint64 TdxAnimationClock::Begin(TvxControl* object, const QString& property, double target,
                                 double duration) {
  if (object == nullptr || !object->Visible()) return 0;
  const std::optional<double> current = object->FloatProperty(property);
  if (!current) return 0;
  auto running = std::find_if(FRunning.begin(), FRunning.end(), [&](const Animation& a) {
    return a.object == object && a.property == property;
  });
  if (running != FRunning.end()) EndAt(running, running->to);
  if (duration < kImmediateSeconds) {
    object->SetFloatProperty(property, target);
    return 0;
  }
  const quint64 id = FNextId++;
  // The property is read again because ending the earlier animation may have changed it: if one
  // from 0 to 100 stands at 40, a new one to 50 jumps to 100 and runs down from there.
  FRunning.push_back(Animation{id, object, property, *object->FloatProperty(property), target,
                               FNow(), duration * 1000.0});
  if (!FTimer.isActive()) FTimer.start();
  return id;
}

void TdxAnimationClock::EndAt(std::vector<Animation>::iterator animation, double value) {
  // Copied out first because the erase invalidates the iterator. The entry goes before the value
  // is set, so a handler that animates the same property again does not find it; the timer is
  // checked last, as that handler may have added an entry.
  const quint64 id = animation->id;
  QPointer<TvxControl> object = animation->object;
  const QString property = animation->property;
  FRunning.erase(animation);
  if (!object.isNull()) object->SetFloatProperty(property, value);
  if (FRunning.empty()) FTimer.stop();
  emit Finished(id);
}

bool TdxAnimationClock::IsAnimating(const TvxControl* object, const QString& property) const {
  return std::any_of(FRunning.begin(), FRunning.end(), [&](const Animation& a) {
    return a.object == object && a.property == property;
  });
}

void TdxAnimationClock::Tick() {
  const qint64 now = FNow();
  // Setting a value can start or end animations (a handler reacting to a
  // resize), so work on the ids taken before the pass.
  std::vector<quint64> ids;
  for (const Animation& a : FRunning) ids.push_back(a.id);
  for (quint64 id : ids) {
    auto it = std::find_if(FRunning.begin(), FRunning.end(),
                           [id](const Animation& a) { return a.id == id; });
    if (it == FRunning.end()) continue;
    // With 400 of 1600 ms gone the progress is 0.25, so a run from 10 to 50 sets 20.
    const double progress =
        std::clamp(static_cast<double>(now - it->startMs) / it->durationMs, 0.0, 1.0);
    if (it->object.isNull() || progress >= 1.0) {
      EndAt(it, it->to);
    } else {
      it->object->SetFloatProperty(it->property, it->from + (it->to - it->from) * progress);
    }
  }
}

}  // namespace tessivar
