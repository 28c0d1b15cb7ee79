#include "sync/CatalogueLock.h"

std::mutex& CatalogueLock() {
  static std::mutex lock;
  return lock;
}
