// Large buffers written once from end to end (a file read whole, its pairs, a merged
// display list) are touched page by page on first write, which dominates a cold read of
// a big file; asking for transparent huge pages cuts those faults by a factor of 512.
#pragma once

#include <cstddef>

namespace quodra::base {

/// Marks the whole 2 MiB pages inside [p, p+size) for transparent huge pages; a no-op
/// for small ranges or where the system lacks them.
void advise_huge_pages(void* p, std::size_t size);

/// Gives the memory of the whole 2 MiB pages of [from, to) back to the system, with the
/// whole small pages from `from` up to the first of them: the bytes there must never be
/// read again. Returns the end of what was given back (from when nothing was), so that a
/// caller walking forward can continue from there.
const char* drop_pages_behind(const char* from, const char* to);

}  // namespace quodra::base
