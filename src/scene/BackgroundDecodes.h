#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tessivar {

// How long a loader going away waits for the decodes running. A decode stuck
// in a read (a picture on a network folder that stopped answering) must not
// hold the window's close for ever: past the bound its pool is left to its
// threads and kept, never destroyed (AbandonDecodePool).
inline constexpr std::chrono::milliseconds kDecodeJoinBound{3000};

// Keeps a pool whose decodes did not end within the bound for the rest of the
// process, and says so in the log.
void AbandonDecodePool(std::unique_ptr<QThreadPool> pool);

// How many threads one pool of a loader runs, and at what priority.
struct DecodePoolShape {
  int threads = 1;
  QThread::Priority priority = QThread::InheritPriority;
};

// The decoding a picture loader hands to pools of worker threads of its own,
// and the handing back of each result on the loader's thread unless a newer
// request has made it unwanted by then.
//
// `State` is the loader's record of its requests, which the loader and its
// decodes share under one lock. It answers `bool Wanted(const Ticket&) const`
// for the ticket a result carries, and `void ForgetAll()` forgets every
// request made so far. A job taken from it carries its `ticket`.
template <class State, class Ticket, class Result, std::size_t kPools = 1>
class BackgroundDecodes {
 public:
  // Called on the receiver's thread for each result still wanted.
  using Deliver = std::function<void(const Ticket&, const Result&)>;

  BackgroundDecodes(QObject& receiver, Deliver deliver,
                    const std::array<DecodePoolShape, kPools>& pools)
      : shared_(std::make_shared<Shared>(receiver, std::move(deliver))) {
    for (std::size_t n = 0; n < kPools; ++n) {
      pools_[n] = std::make_unique<QThreadPool>();
      pools_[n]->setMaxThreadCount(pools[n].threads);
      pools_[n]->setThreadPriority(pools[n].priority);
    }
  }

  // Every request is forgotten: queued runs are skipped, and running ones
  // end before this returns (or within kDecodeJoinBound, all pools together)
  // and deliver nothing.
  ~BackgroundDecodes() {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->state.ForgetAll();
      shared_->receiver = nullptr;
    }
    for (auto& pool : pools_) pool->clear();
    const auto deadline = std::chrono::steady_clock::now() + kDecodeJoinBound;
    for (auto& pool : pools_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (!pool->waitForDone(static_cast<int>(std::max<std::int64_t>(left.count(), 0))))
        AbandonDecodePool(std::move(pool));
    }
  }

  BackgroundDecodes(const BackgroundDecodes&) = delete;
  BackgroundDecodes& operator=(const BackgroundDecodes&) = delete;

  // Runs `use` with the record under the lock and answers what it answers.
  template <class Use>
  decltype(auto) WithState(Use&& use) {
    const std::lock_guard lock(shared_->mutex);
    return std::forward<Use>(use)(shared_->state);
  }

  // Hands back a result had without decoding, the same way: later, on the
  // receiver's thread, while `ticket` is still wanted.
  void HandBack(const Ticket& ticket, Result result) { Post(shared_, ticket, std::move(result)); }

  // Queues a run on pool number `pool`. The run takes its job with
  // `take(State&)` under the lock (nothing: it just ends), decodes it with
  // `decode(const Job&)` outside the lock, and hands the result back for the
  // job's ticket.
  template <class Take, class Decode>
  void Start(std::size_t pool, Take take, Decode decode) {
    pools_.at(pool)->start([shared = shared_, take = std::move(take), decode = std::move(decode)] {
      auto job = [&] {
        const std::lock_guard lock(shared->mutex);
        return take(shared->state);
      }();
      if (!job) return;
      Post(shared, job->ticket, decode(*job));
    });
  }

 private:
  // What the loader shares with its runs. Queued hand-backs keep it while
  // they wait for the receiver's thread.
  struct Shared {
    Shared(QObject& to, Deliver handOver) : receiver(&to), deliver(std::move(handOver)) {}

    std::mutex mutex;
    State state;
    // Cleared as the loader goes, so no run posts to it afterwards.
    QObject* receiver;
    const Deliver deliver;
  };

  // On a worker thread: queues the result for the receiver's thread while it
  // is still wanted. There a request made since may have made it unwanted.
  static void Post(const std::shared_ptr<Shared>& shared, const Ticket& ticket, Result result) {
    const std::lock_guard lock(shared->mutex);
    if (shared->receiver == nullptr || !shared->state.Wanted(ticket)) return;
    QMetaObject::invokeMethod(
        shared->receiver,
        [shared, ticket, result = std::move(result)] {
          {
            const std::lock_guard handOverLock(shared->mutex);
            if (!shared->state.Wanted(ticket)) return;
          }
          shared->deliver(ticket, result);
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<Shared> shared_;
  std::array<std::unique_ptr<QThreadPool>, kPools> pools_;
};

}  // namespace tessivar
