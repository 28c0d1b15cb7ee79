#pragma once

#include <mutex>

namespace tessivar {

// The one process-wide lock around the catalogue statements of the scheduler
// and the picture fetchers. Never held across a synchronised call or a wait.
std::mutex& CatalogueLock();

}  // namespace tessivar
