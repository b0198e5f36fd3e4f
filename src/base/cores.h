// Thread counts sized to the processors this process may run on: on a machine shared
// through an affinity mask (taskset, a container's cpuset), more threads than those
// processors only take turns on them.
#pragma once

#include <cstddef>

namespace quodra::base {

/// The processors this process may run on (its affinity mask), or the machine's where
/// that cannot be told; at least 1. Read once, at the first call.
std::size_t usable_cores();

}  // namespace quodra::base
