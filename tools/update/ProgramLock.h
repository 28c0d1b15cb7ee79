#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/SingleInstance.h"

namespace tessivar {

// The single-instance lock the program holds for as long as it runs.
inline constexpr const char* kProgramLockName = "_korrin_pro_";

// The program's lock, taken as soon as the running program has let it go:
// tries at once, then again after short pauses until `limit` has passed.
// `onBusy` is called once when the first try finds the lock held. Nothing
// when the lock was still held at the end.
std::unique_ptr<platform::SingleInstance> WaitForProgramLock(std::chrono::seconds limit,
                                                             const std::function<void()>& onBusy);

}  // namespace tessivar
