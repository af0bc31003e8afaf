/*
 * Counts the cores in the Linux affinity mask, else takes the standard library's count, or 2 when
 * that reports 0 for unknown.
 */
#include "util/Cores.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumi {

int UsableCores() {
#if defined(__linux__)
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int n = CPU_COUNT(&mask);
    if (n > 0) return n;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 2 : static_cast<int>(cores);
}

}  // namespace lumi
