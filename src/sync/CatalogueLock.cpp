/*
 * Holds the process's single catalogue mutex, made on first call.
 */
#include "sync/CatalogueLock.h"

namespace tessivar {

std::mutex& CatalogueLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace tessivar
