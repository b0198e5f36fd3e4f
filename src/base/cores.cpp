/*
 * Counts the processors in the calling thread's affinity mask once and returns that number on
 * every call.
 */
#include "base/cores.h"

#include <sched.h>

#include <thread>

namespace quodra::base {

std::size_t usable_cores() {
  static const std::size_t cores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
      if (const int n = CPU_COUNT(&set); n > 0) return std::size_t(n);
    // hardware_concurrency may answer 0 for an unknown count, hence the floor of 1.
    const unsigned hw = std::thread::hardware_concurrency();
    return std::size_t(hw > 0 ? hw : 1);
  }();
  return cores;
}

}  // namespace quodra::base
