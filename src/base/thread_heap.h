// A thread that builds much of a model allocates it in small pieces. The C library grows
// a thread's heap by just what each allocation lacks, one mprotect call each time, and in
// a process of many threads every such call stalls the page faults of all the others.
#pragma once

#include <cstddef>

namespace quodra::base {

/// Makes the calling thread's heap ready for about `bytes` of allocations in a few large
/// steps, once per thread. No memory is touched beyond a header per step, and the heap
/// gives the unused room back as before; a no-op where the C library is not glibc.
void prepare_thread_heap(std::size_t bytes);

}  // namespace quodra::base
