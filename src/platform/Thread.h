#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/LogCategories.h"

namespace platform {

// A worker thread. Derive from it, implement Execute, construct the object
// and call Start once the constructor has finished (so Execute never sees a
// half-built object).
//
// A self-freeing thread (`freeOnTerminate`) deletes itself when Execute
// returns; nobody may touch it after Start. Any other thread is owned by its
// creator, whose destructor call asks it to stop (Terminate) and joins it.
class Thread {
 public:
  // The worker's start, end and failure are logged under `logCategory`,
  // one of the constants of platform/LogCategories.h.
  explicit Thread(bool freeOnTerminate, std::string_view logCategory = kThreadLog);
  virtual ~Thread();

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Start();

  // Asks Execute to return; Execute polls Terminated().
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Waits for Execute to return. Only for threads that do not free themselves.
  void WaitFor();

  // How many threads have ended in this process so far: their Execute has
  // returned and a self-freeing one is deleted. With WaitForEnding a thread
  // can sleep until some worker ends without watching each one: read
  // Endings, look at the workers, then wait.
  static std::uint64_t Endings();
  // Sleeps until Endings() differs from `seen` or the time-out passes.
  static void WaitForEnding(std::uint64_t seen, std::chrono::milliseconds timeout);
  // The class names of the threads started and not ended yet, oldest first.
  static std::vector<std::string> Running();

 protected:
  virtual void Execute() = 0;

 private:
  // `serial` is the thread's number among those started.
  void Run(std::uint64_t serial);

  const bool freeOnTerminate_;
  const std::string_view logCategory_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

}  // namespace platform
